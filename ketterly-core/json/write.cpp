#include "json/write.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "json/shortest_double.hpp"
#include "json/shortest_float.hpp"

namespace ketterly {
namespace {

// "00" to "99": the digits of a number are turned into text two at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight digits of `v` (below 10^8), leading zeros included: v / 10^6 in
// 32.32 fixed point, its whole part two digits, then the fraction times 100
// for each next two (the rounding of the factor up keeps every v exact).
void write_eight_digits(char* p, uint32_t v) {
    uint64_t y = (static_cast<uint64_t>(v) * 281474977u >> 16) + 1;
    std::memcpy(p, kDigitPairs + 2 * (y >> 32), 2);
    y = (y & 0xffffffffu) * 100;
    std::memcpy(p + 2, kDigitPairs + 2 * (y >> 32), 2);
    y = (y & 0xffffffffu) * 100;
    std::memcpy(p + 4, kDigitPairs + 2 * (y >> 32), 2);
    y = (y & 0xffffffffu) * 100;
    std::memcpy(p + 6, kDigitPairs + 2 * (y >> 32), 2);
}

// The number of digits of 0 < v < 10^8.
int digit_count(uint32_t v) {
    static constexpr uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    const int t = (static_cast<int>(std::bit_width(v)) * 1233) >> 12;  // floor(log10 v) or one more
    return t + (v >= kPowers[t] ? 1 : 0);
}

// Writes digits × 10^exponent (at most 17 digits, no trailing zero) at `p`
// by the writer's rules: plain notation for powers of ten -5..15 with at
// least one digit after the point, else exponent form. Returns the end of
// the text. The simulation answer writes hundreds of thousands of numbers, so
// the text goes into place by copies of a fixed size: the callers' room of
// kMaxJsonNumberText bytes holds every such copy (the longest text is 24
// bytes), and what lands past the end of the text is written over later.
char* write_decimal(char* p, uint64_t digits, int exponent, bool plus_in_exponent) {
    // The digits end at text + 24, written eight at a time with leading
    // zeros, and are followed by zeros that fill out a whole number's places;
    // every copy below reads inside the 48 bytes.
    char text[48];
    std::memset(text + 24, '0', 24);
    int n = 0;
    if (digits < 100000000) {
        write_eight_digits(text + 16, static_cast<uint32_t>(digits));
        n = digit_count(static_cast<uint32_t>(digits));
    } else {
        const uint64_t high = digits / 100000000;
        write_eight_digits(text + 16, static_cast<uint32_t>(digits - high * 100000000));
        if (high < 100000000) {
            write_eight_digits(text + 8, static_cast<uint32_t>(high));
            n = 8 + digit_count(static_cast<uint32_t>(high));
        } else {  // 17 digits
            const uint64_t top = high / 100000000;
            write_eight_digits(text + 8, static_cast<uint32_t>(high - top * 100000000));
            text[7] = static_cast<char>('0' + top);
            n = 17;
        }
    }
    const char* first = text + 24 - n;
    const int point = exponent + n - 1;  // the power of ten of the first digit
    const int nf = n - 1;
    if (point < -5 || point > 15) {
        *p++ = first[0];
        if (nf > 0) {
            *p++ = '.';
            std::memcpy(p, first + 1, 16);
            p += nf;
        }
        *p++ = 'e';
        if (point < 0) *p++ = '-';
        else if (plus_in_exponent) *p++ = '+';
        const int magnitude = point < 0 ? -point : point;  // 6..324
        if (magnitude >= 100) {
            *p++ = static_cast<char>('0' + magnitude / 100);
            std::memcpy(p, kDigitPairs + 2 * (magnitude % 100), 2);
            return p + 2;
        }
        if (magnitude >= 10) {
            std::memcpy(p, kDigitPairs + 2 * magnitude, 2);
            return p + 2;
        }
        *p = static_cast<char>('0' + magnitude);
        return p + 1;
    }
    if (point < 0) {
        std::memcpy(p, "0.00000", 8);
        p += 1 - point;
        std::memcpy(p, first, 24);
        return p + n;
    }
    if (nf > point) {  // the point falls among the digits
        std::memcpy(p, first, 16);
        p[point + 1] = '.';
        // At most 16 - point digits follow it; from 14 on that is two.
        if (point < 14) std::memcpy(p + point + 2, first + point + 1, 16);
        else std::memcpy(p + point + 2, first + point + 1, 2);
        return p + n + 1;
    }
    std::memcpy(p, first, 16);  // the digits, then zeros up to the point
    p += point + 1;
    std::memcpy(p, ".0", 2);
    return p + 2;
}

// The digits of 0 < v < 10^8 as eight bytes of 0..9, the first digit in the
// lowest byte (memory order): the two halves of four digits are split into
// pairs and the pairs into single digits, all lanes of the word at once.
// (a × 10486) >> 20 is a / 100 for a < 10^4 and (a × 103) >> 10 is a / 10 for
// a < 100, and no product spills into the next lane.
uint64_t digit_bytes(uint32_t v) {
    const uint32_t high = v / 10000;
    uint64_t x = high | (static_cast<uint64_t>(v - high * 10000) << 32);
    const uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Fu;
    x = hundreds | ((x - hundreds * 100) << 16);
    const uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Fu;
    return tens | ((x - tens * 10) << 8);
}

constexpr uint64_t kEightZeros = 0x3030303030303030u;  // "00000000"

// The rarer forms of a float's text: nine digits, or the exponent form.
[[gnu::noinline]] char* write_f32_other(char* p, ShortestDecimal d) {
    while (d.digits % 10 == 0) {
        d.digits /= 10;
        ++d.exponent;
    }
    return write_decimal(p, d.digits, d.exponent, true);
}

// A float's text at `p` (room of kMaxJsonNumberText bytes): the same forms as
// write_decimal gives its shortest digits. The usual values, at most eight
// digits in plain notation, are laid out from the digits' bytes in one word,
// whose zero bytes at either end count the leading and trailing zeros.
[[gnu::always_inline]] inline char* write_f32_text(char* p, float v) {
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    if ((bits & 0x7f800000u) == 0x7f800000u) {  // NaN and the infinities
        std::memcpy(p, "null", 4);
        return p + 4;
    }
    if ((bits >> 31) != 0) *p++ = '-';
    if ((bits & 0x7fffffffu) == 0) {
        std::memcpy(p, "0.0", 3);
        return p + 3;
    }
    const ShortestDecimal d = shortest_decimal_with_zeros(std::bit_cast<float>(bits & 0x7fffffffu));
    if (d.digits >= 100000000) return write_f32_other(p, d);
    const uint64_t raw = digit_bytes(d.digits);
    // Zeros ahead of the first digit, and the digits less the trailing zeros.
    const int lead = static_cast<int>(static_cast<unsigned>(std::countr_zero(raw)) / 8);
    const int n = 8 - lead - static_cast<int>(static_cast<unsigned>(std::countl_zero(raw)) / 8);
    const int point = d.exponent + 7 - lead;  // the power of ten of the first digit
    // The digits from byte 0, trailing zeros included, then zero bytes.
    const uint64_t text = (raw | kEightZeros) >> (8 * lead);
    if (point >= 0 && point < n - 1) {  // the point falls among the digits
        const int whole = point + 1;  // 1..7
        const uint64_t fraction = text >> (8 * whole);
        std::memcpy(p, &text, 8);
        std::memcpy(p + whole + 1, &fraction, 8);
        p[whole] = '.';
        return p + n + 1;
    }
    if (point >= n - 1 && point <= 15) {  // the digits, zeros up to the point, ".0"
        const uint64_t first = text | ((kEightZeros << (56 - 8 * lead)) << 8);
        std::memcpy(p, &first, 8);
        std::memcpy(p + 8, &kEightZeros, 8);
        std::memcpy(p + point + 1, ".0", 2);
        return p + point + 3;
    }
    if (point < 0 && point >= -5) {
        std::memcpy(p, "0.00000", 8);
        p += 1 - point;
        std::memcpy(p, &text, 8);
        return p + n;
    }
    return write_f32_other(p, d);
}

// The shortest decimal that reads back to `v`, laid out by write_decimal;
// zero keeps its sign ("-0.0").
template <class F>
char* write_layout(char* p, F v, bool plus_in_exponent) {
    if (std::signbit(v)) *p++ = '-';
    if (v == 0) {
        std::memcpy(p, "0.0", 3);
        return p + 3;
    }
    const auto d = shortest_decimal(std::fabs(v));
    return write_decimal(p, d.digits, d.exponent, plus_in_exponent);
}

template <class F>
void append_layout(std::string& out, F v, bool plus_in_exponent) {
    char text[kMaxJsonNumberText];
    out.append(text, static_cast<size_t>(write_layout(text, v, plus_in_exponent) - text));
}

template <class F>
std::string layout(F v, bool plus_in_exponent) {
    std::string out;
    append_layout(out, v, plus_in_exponent);
    return out;
}

template <class J>
void write_compact(std::string& out, const J& v, bool plus_in_exponent = true) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: out += "null"; break;
        case nlohmann::json::value_t::boolean: out += v.template get<bool>() ? "true" : "false"; break;
        case nlohmann::json::value_t::number_unsigned: out += std::to_string(v.template get<uint64_t>()); break;
        case nlohmann::json::value_t::number_integer: out += std::to_string(v.template get<int64_t>()); break;
        case nlohmann::json::value_t::number_float: {
            const double x = v.template get<double>();
            if (!std::isfinite(x)) out += "null";
            else append_layout(out, x, plus_in_exponent);
            break;
        }
        case nlohmann::json::value_t::string: append_json_string(out, v.template get_ref<const std::string&>()); break;
        case nlohmann::json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ',';
                first = false;
                write_compact(out, e, plus_in_exponent);
            }
            out += ']';
            break;
        }
        case nlohmann::json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                append_json_string(out, it.key());
                out += ':';
                write_compact(out, it.value(), plus_in_exponent);
            }
            out += '}';
            break;
        }
        default: out += "null"; break;  // binary and discarded values never occur
    }
}

void newline(std::string& out, std::string_view indent, int depth) {
    out += '\n';
    for (int i = 0; i < depth; ++i) out += indent;
}

template <class J>
void write_pretty(std::string& out, const J& v, std::string_view indent, int depth) {
    if (v.is_array()) {
        if (v.empty()) { out += "[]"; return; }
        out += '[';
        bool first = true;
        for (const auto& e : v) {
            if (!first) out += ',';
            first = false;
            newline(out, indent, depth + 1);
            write_pretty(out, e, indent, depth + 1);
        }
        newline(out, indent, depth);
        out += ']';
    } else if (v.is_object()) {
        if (v.empty()) { out += "{}"; return; }
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out += ',';
            first = false;
            newline(out, indent, depth + 1);
            append_json_string(out, it.key());
            out += ": ";
            write_pretty(out, it.value(), indent, depth + 1);
        }
        newline(out, indent, depth);
        out += '}';
    } else {
        write_compact(out, v);
    }
}

template <class J>
bool finite_walk(const J& v) {
    if (v.is_number_float()) return std::isfinite(v.template get<double>());
    if (v.is_structured()) {
        for (const auto& e : v)
            if (!finite_walk(e)) return false;
    }
    return true;
}

template <class To, class From>
To convert(const From& v) {
    if (v.is_object()) {
        To out = To::object();
        for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = convert<To>(it.value());
        return out;
    }
    if (v.is_array()) {
        To out = To::array();
        for (const auto& e : v) out.push_back(convert<To>(e));
        return out;
    }
    switch (v.type()) {
        case nlohmann::json::value_t::boolean: return To(v.template get<bool>());
        case nlohmann::json::value_t::number_unsigned: return To(v.template get<uint64_t>());
        case nlohmann::json::value_t::number_integer: return To(v.template get<int64_t>());
        case nlohmann::json::value_t::number_float: return To(v.template get<double>());
        case nlohmann::json::value_t::string: return To(v.template get<std::string>());
        default: return To(nullptr);
    }
}

}  // namespace

std::string format_json_number(double value) {
    if (!std::isfinite(value)) return "null";
    return layout(value, true);
}

void append_json_number(std::string& out, double value) {
    char text[kMaxJsonNumberText];
    out.append(text, static_cast<size_t>(write_json_number(text, value) - text));
}

void append_json_number_f32(std::string& out, float value) {
    char text[kMaxJsonNumberText];
    out.append(text, static_cast<size_t>(write_json_number_f32(text, value) - text));
}

char* write_json_number(char* out, double value) {
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    return write_layout(out, value, true);
}

char* write_json_number_f32(char* out, float value) { return write_f32_text(out, value); }

F32Items write_json_numbers_f32(char* out, const char* limit, const float* values, size_t count) {
    const char* const last_start = limit - (kMaxJsonNumberText + 1);  // where one more still fits
    if (count == 0 || out > last_start) return {out, 0};
    char* p = write_f32_text(out, values[0]);
    const char* last = out;
    auto last_size = static_cast<size_t>(p - out);
    uint32_t last_bits = std::bit_cast<uint32_t>(values[0]);
    size_t i = 1;
    while (i < count && p <= last_start) {
        const uint32_t bits = std::bit_cast<uint32_t>(values[i]);
        if (bits == last_bits) {
            // A run of the value before (the stations of an untapered grain
            // share their port) copies its text, comma first: at most 20
            // bytes, moved as 24.
            char piece[24];
            piece[0] = ',';
            std::memcpy(piece + 1, last, sizeof piece - 1);
            const size_t size = last_size + 1;
            do {
                std::memcpy(p, piece, sizeof piece);
                p += size;
                ++i;
            } while (i < count && p <= last_start && std::bit_cast<uint32_t>(values[i]) == bits);
            continue;
        }
        *p++ = ',';
        char* const end = write_f32_text(p, values[i]);
        last = p;
        last_size = static_cast<size_t>(end - p);
        last_bits = bits;
        p = end;
        ++i;
    }
    return {p, i};
}

std::string format_json_number_f32(float value) {
    std::string out;
    append_json_number_f32(out, value);
    return out;
}

std::string describe_float(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return layout(value, false);
}

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    // Runs of characters that need no escape go in whole.
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            }
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

std::string to_pretty(const OrderedJson& value, std::string_view indent, int depth) {
    std::string out;
    write_pretty(out, value, indent, depth);
    return out;
}

std::string to_pretty(const Json& value, std::string_view indent, int depth) {
    std::string out;
    write_pretty(out, value, indent, depth);
    return out;
}

std::string to_compact(const OrderedJson& value) {
    std::string out;
    write_compact(out, value);
    return out;
}

std::string to_compact(const Json& value) {
    std::string out;
    write_compact(out, value);
    return out;
}

std::string to_compact_bare_exponent(const OrderedJson& value) {
    std::string out;
    write_compact(out, value, false);
    return out;
}

Json to_value(const OrderedJson& value) { return convert<Json>(value); }
OrderedJson to_ordered(const Json& value) { return convert<OrderedJson>(value); }

bool all_numbers_finite(const OrderedJson& value) { return finite_walk(value); }
bool all_numbers_finite(const Json& value) { return finite_walk(value); }

void append_extra(OrderedJson& object, const Json& extra) {
    if (!extra.is_object()) return;
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (object.contains(it.key())) continue;
        object[it.key()] = to_ordered(it.value());
    }
}

}  // namespace ketterly
