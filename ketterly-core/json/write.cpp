#include "json/write.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "json/shortest_float.hpp"

namespace ketterly {
namespace {

// Writes the shortest decimal that reads back to `v` at `p`, laid out by the
// writer's rules: plain notation for powers of ten -5..15 with at least one
// digit after the point, else exponent form. Returns the end of the text,
// never more than kMaxJsonNumberText bytes on. The simulation answer writes
// hundreds of thousands of numbers, so the digits go straight into place.
template <class F>
char* write_layout(char* p, F v, bool plus_in_exponent) {
    if (v == 0) {
        if (std::signbit(v)) *p++ = '-';
        std::memcpy(p, "0.0", 3);
        return p + 3;
    }
    // Shortest round-trip digits in scientific form: "D", "D.DDD", then
    // "e+XX" or "e-XXX".
    char sci[48];
    const char* end = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific).ptr;
    const char* e = end - 4;
    if (*e != 'e') --e;
    const char* frac = sci + 2;
    int nf = sci[1] == '.' ? static_cast<int>(e - frac) : 0;
    while (nf > 0 && frac[nf - 1] == '0') --nf;
    int exponent = 0;
    for (const char* q = e + 2; q < end; ++q) exponent = exponent * 10 + (*q - '0');
    if (e[1] == '-') exponent = -exponent;

    if (std::signbit(v)) *p++ = '-';
    if (exponent < -5 || exponent > 15) {
        *p++ = sci[0];
        if (nf > 0) {
            *p++ = '.';
            std::memcpy(p, frac, static_cast<size_t>(nf));
            p += nf;
        }
        *p++ = 'e';
        if (exponent < 0) *p++ = '-';
        else if (plus_in_exponent) *p++ = '+';
        return std::to_chars(p, p + 8, exponent < 0 ? -exponent : exponent).ptr;
    }
    if (exponent < 0) {
        const int zeros = -exponent - 1;
        std::memcpy(p, "0.00000", static_cast<size_t>(2 + zeros));
        p += 2 + zeros;
        *p++ = sci[0];
        std::memcpy(p, frac, static_cast<size_t>(nf));
        return p + nf;
    }
    *p++ = sci[0];
    if (nf > exponent) {  // the point falls among the digits
        std::memcpy(p, frac, static_cast<size_t>(exponent));
        p += exponent;
        *p++ = '.';
        std::memcpy(p, frac + exponent, static_cast<size_t>(nf - exponent));
        return p + (nf - exponent);
    }
    std::memcpy(p, frac, static_cast<size_t>(nf));
    p += nf;
    std::memset(p, '0', static_cast<size_t>(exponent - nf));
    p += exponent - nf;
    std::memcpy(p, ".0", 2);
    return p + 2;
}

// "00" to "99": the digits of a float are turned into text two at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The single-precision form of write_layout, from digits worked out without
// std::to_chars (about a third of its time; the same text for every float).
// The text goes into place by copies of a fixed 16 bytes: the callers' room of
// kMaxJsonNumberText bytes holds the longest text (19 bytes) with such a copy
// started anywhere in it, and what lands past the end is written over later.
char* write_layout_f32(char* p, float v, bool plus_in_exponent) {
    if (v == 0) return write_layout(p, v, plus_in_exponent);
    if (std::signbit(v)) *p++ = '-';
    const ShortestDecimal d = shortest_decimal(std::fabs(v));
    // At most 9 digits, ending at digits + 16, with 16 bytes readable after
    // any of them.
    char digits[32] = {};
    char* first = digits + 16;
    uint32_t rest = d.digits;
    while (rest >= 100) {
        first -= 2;
        std::memcpy(first, kDigitPairs + 2 * (rest % 100), 2);
        rest /= 100;
    }
    if (rest >= 10) {
        first -= 2;
        std::memcpy(first, kDigitPairs + 2 * rest, 2);
    } else {
        *--first = static_cast<char>('0' + rest);
    }
    const int n = static_cast<int>(digits + 16 - first);
    const int exponent = d.exponent + n - 1;
    const int nf = n - 1;
    if (exponent < -5 || exponent > 15) {
        *p++ = first[0];
        if (nf > 0) {
            *p++ = '.';
            std::memcpy(p, first + 1, 16);
            p += nf;
        }
        *p++ = 'e';
        if (exponent < 0) *p++ = '-';
        else if (plus_in_exponent) *p++ = '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;  // 6..45
        if (magnitude >= 10) {
            std::memcpy(p, kDigitPairs + 2 * magnitude, 2);
            return p + 2;
        }
        *p = static_cast<char>('0' + magnitude);
        return p + 1;
    }
    if (exponent < 0) {
        std::memcpy(p, "0.00000", 8);
        p += 1 - exponent;
        std::memcpy(p, first, 16);
        return p + n;
    }
    if (nf > exponent) {  // the point falls among the digits
        std::memcpy(p, first, 16);
        p[exponent + 1] = '.';
        std::memcpy(p + exponent + 2, first + exponent + 1, 16);
        return p + n + 1;
    }
    std::memcpy(p, first, 16);
    p += n;
    std::memset(p, '0', 16);
    p += exponent - nf;
    std::memcpy(p, ".0", 2);
    return p + 2;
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
    if (!std::isfinite(value)) out += "null";
    else append_layout(out, value, true);
}

void append_json_number_f32(std::string& out, float value) {
    char text[kMaxJsonNumberText];
    out.append(text, static_cast<size_t>(write_json_number_f32(text, value) - text));
}

char* write_json_number_f32(char* out, float value) {
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    return write_layout_f32(out, value, true);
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
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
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
