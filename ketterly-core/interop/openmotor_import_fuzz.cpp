// Feeds arbitrary bytes to the openMotor motor reader: it must answer (a
// motor or a refusal sentence) without crashing, and a motor it accepts must
// save as a Ketterly design that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "design/design_file.hpp"
#include "interop/openmotor_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto motor = import_openmotor_motor(text);
    if (!motor) {
        if (motor.error().empty()) std::abort();  // a refusal always says why
        return 0;
    }
    auto written = write_design_file(*motor, std::nullopt);
    if (!written) return 0;  // a number that cannot be written back as a number
    auto again = read_design_file(*written);
    if (!again || !(again->motor == *motor)) std::abort();
    return 0;
}
