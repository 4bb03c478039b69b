#include "startup/memory_reuse.hpp"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ketterly::platform {

void keep_memory_between_requests() {
#if defined(__GLIBC__)
    // One arena: the pools' threads take turns on it, and a request finds it
    // warm whichever thread serves it. Small blocks stay on each thread's
    // own cache, so the threads seldom wait for each other.
    mallopt(M_ARENA_MAX, 1);
    // The largest block the heap may serve; larger ones are rare (the fine
    // burn maps) and still get a mapping of their own.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptMemoryBytes));
    mallopt(M_TOP_PAD, 4 << 20);
    // Fault the heap in once: the first request then runs as fast as the tenth.
    if (void* block = malloc(kWarmedMemoryBytes)) {
        // A write to every page, through a volatile pointer: a plain memset
        // of zeros would be turned into calloc, which leaves fresh pages alone.
        volatile char* bytes = static_cast<char*>(block);
        for (std::size_t at = 0; at < kWarmedMemoryBytes; at += 4096) bytes[at] = 1;
        free(block);
    }
#endif
}

}  // namespace ketterly::platform
