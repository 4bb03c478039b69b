// Feeds arbitrary bit patterns to the number writers: the text of every
// finite double and float reads back to the same bits, a double's digits are
// std::to_chars' shortest digits, and what is not finite is written as null.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "json/shortest_double.hpp"
#include "json/to_chars_digits.hpp"
#include "json/write.hpp"

namespace {

using namespace ketterly;

template <class F>
void check_reads_back(F v, const std::string& text) {
    if (!std::isfinite(v)) {
        if (text != "null") std::abort();
        return;
    }
    F back{};
    const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) std::abort();
    if (std::memcmp(&back, &v, sizeof v) != 0) std::abort();
}

void check_digits(double v) {
    if (!std::isfinite(v) || v == 0) return;
    const ShortestDecimal64 want = digits_from_to_chars(std::fabs(v));
    const ShortestDecimal64 d = shortest_decimal(std::fabs(v));
    if (d.digits != want.digits || d.exponent != want.exponent) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t bits = 0;
    std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
    const double v = std::bit_cast<double>(bits);
    check_reads_back(v, format_json_number(v));
    check_digits(v);
    const float f = std::bit_cast<float>(static_cast<uint32_t>(bits));
    check_reads_back(f, format_json_number_f32(f));
    return 0;
}
