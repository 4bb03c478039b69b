// Feeds arbitrary bytes to the reader of a sibling program's presence file:
// it never both takes a record and calls it newer, a record it takes is of
// version 1, and a newer version is above 1.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "family/presence.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly::platform;
    const SiblingPresence read = sibling_presence_of(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read.record && read.newer_version) std::abort();
    if (read.record && (read.record->version != 1 || read.record->format != "brennock.app")) std::abort();
    if (read.newer_version && *read.newer_version <= 1) std::abort();
    return 0;
}
