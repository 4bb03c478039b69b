#include "json/write.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ketterly {
namespace {

// Shortest round-trip digits and the power of ten of the first digit.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros, at least one digit
    int exponent = 0;    // value = 0.d1d2d3... * 10^(exponent + 1)
};

template <class F>
Decimal shortest(F v) {
    Decimal d;
    d.negative = std::signbit(v);
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    (void)ec;
    std::string_view s(buf, end - buf);  // like "1.2345e+02"
    auto e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.') d.digits += c;
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), d.exponent);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

template <class F>
std::string layout(F v, bool plus_in_exponent) {
    if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
    Decimal d = shortest(v);
    std::string out = d.negative ? "-" : "";
    const int e = d.exponent;
    const int n = static_cast<int>(d.digits.size());
    if (e >= -5 && e <= 15) {
        if (e < 0) {
            out += "0.";
            out.append(static_cast<size_t>(-e - 1), '0');
            out += d.digits;
        } else if (n > e + 1) {
            out += d.digits.substr(0, e + 1);
            out += '.';
            out += d.digits.substr(e + 1);
        } else {
            out += d.digits;
            out.append(static_cast<size_t>(e + 1 - n), '0');
            out += ".0";
        }
        return out;
    }
    out += d.digits[0];
    if (n > 1) {
        out += '.';
        out += d.digits.substr(1);
    }
    out += 'e';
    if (e < 0) out += '-';
    else if (plus_in_exponent) out += '+';
    out += std::to_string(std::abs(e));
    return out;
}

template <class J>
void write_compact(std::string& out, const J& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: out += "null"; break;
        case nlohmann::json::value_t::boolean: out += v.template get<bool>() ? "true" : "false"; break;
        case nlohmann::json::value_t::number_unsigned: out += std::to_string(v.template get<uint64_t>()); break;
        case nlohmann::json::value_t::number_integer: out += std::to_string(v.template get<int64_t>()); break;
        case nlohmann::json::value_t::number_float: out += format_json_number(v.template get<double>()); break;
        case nlohmann::json::value_t::string: append_json_string(out, v.template get_ref<const std::string&>()); break;
        case nlohmann::json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ',';
                first = false;
                write_compact(out, e);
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
                write_compact(out, it.value());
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

std::string format_json_number_f32(float value) {
    if (!std::isfinite(value)) return "null";
    return layout(value, true);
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
