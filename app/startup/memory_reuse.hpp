#pragma once
// How the program keeps the memory of one request for the next.
//
// A simulation allocates a few megabytes of steps, snapshots and answer text
// and frees them at its end. With the C library's default settings that
// memory goes back to the system after every request and is faulted in again
// by the next one, and every new pool thread starts an allocator arena of its
// own, so the first requests after start each warm a cold arena.
#include <cstddef>

namespace ketterly::platform {

// Called once at the very start of main, before any thread exists: large
// blocks come from the heap rather than from a mapping of their own, freed
// memory up to kKeptMemoryBytes stays with the process, all threads share one
// arena, and that arena is faulted in once now rather than by the first
// request. Does nothing where the allocator is not the C library's (the
// sanitizers bring their own).
void keep_memory_between_requests();

inline constexpr std::size_t kKeptMemoryBytes = 64u << 20;
inline constexpr std::size_t kWarmedMemoryBytes = 16u << 20;

}  // namespace ketterly::platform
