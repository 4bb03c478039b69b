// Feeds arbitrary bytes to the design-file reader; whatever it opens must
// write and read back to the same design and summary, with the same content hash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "design/design_file.hpp"
#include "design/design_id.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto file = read_design_file(text);
    if (!file) return 0;
    auto written = write_design_file(file->motor, file->summary);
    if (!written) return 0;  // a number the file held that cannot be written back as a number
    auto again = read_design_file(*written);
    if (!again) std::abort();
    if (!(again->motor == file->motor) || again->summary != file->summary) std::abort();
    if (compute_design_id(again->motor) != compute_design_id(file->motor)) std::abort();
    return 0;
}
