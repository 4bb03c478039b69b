// Feeds arbitrary bytes to the reader of the design library's index: it never
// fails on them, and names no design with an empty name.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "design/library_index.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& entry : library_index_names(text))
        if (entry.second.empty()) std::abort();
    return 0;
}
