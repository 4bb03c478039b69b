// Feeds arbitrary bytes to the reader of the stored hardware profile: it
// never fails outright, a profile it uses is the user's own and blocks
// nothing, and one it does not use is the placeholder with the reason why.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reference/hardware.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const StoredHardware stored = hardware_from_document(bytes);
    if (stored.unused_because) {
        if (!stored.hardware.placeholder || stored.unused_because->empty()) std::abort();
        return 0;
    }
    if (stored.hardware.placeholder || !hardware_blockers(stored.hardware).empty()) std::abort();
    if (newer_hardware_document_version(bytes)) std::abort();
    return 0;
}
