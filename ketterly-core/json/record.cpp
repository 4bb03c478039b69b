/*
 * Reads single Json values into C++ types and words the refusals for those that do not fit. The
 * read functions test the value's kind, then its range or length, and return either the value or
 * an Error built by the invalid_ functions, which describe what was found through
 * describe_unexpected. The record templates combine these readers, add members to written objects
 * with append_member and collect the ReadNotes queried here.
 */
#include "json/record.hpp"

#include <cstdio>

#include "json/write.hpp"

namespace ketterly {

// Numbers are named by how they are stored, so 1 is an integer and 1.0 a floating point.
std::string describe_unexpected(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
        case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<int64_t>()) + "`";
        case Json::value_t::number_float: return "floating point `" + describe_float(v.get<double>()) + "`";
        case Json::value_t::string: {
            std::string out = "string \"";
            for (char ch : v.get_ref<const std::string&>()) {
                auto c = static_cast<unsigned char>(ch);
                switch (c) {
                    case '"': out += "\\\""; break;
                    case '\\': out += "\\\\"; break;
                    case '\n': out += "\\n"; break;
                    case '\r': out += "\\r"; break;
                    case '\t': out += "\\t"; break;
                    case '\0': out += "\\0"; break;
                    default:
                        if (c < 0x20 || c == 0x7f) {
                            char buf[12];
                            std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                            out += buf;
                        } else {
                            out += ch;
                        }
                }
            }
            return out + "\"";
        }
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "null";
    }
}

Error missing_field(std::string_view key) { return fail("missing field `" + std::string(key) + "`"); }

Error invalid_type(const Json& found, std::string_view expected) {
    return fail("invalid type: " + describe_unexpected(found) + ", expected " + std::string(expected));
}

Error invalid_value(const std::string& found, std::string_view expected) {
    return fail("invalid value: " + found + ", expected " + std::string(expected));
}

Error invalid_length(size_t number, std::string_view expected) {
    return fail("invalid length " + std::to_string(number) + ", expected " + std::string(expected));
}

// Two texts are joined by "or" without a comma; an empty list gives "unknown variant `x`, there
// are no variants".
Error unknown_variant(std::string_view text, const std::vector<std::string_view>& accepted) {
    std::string out = "unknown variant `" + std::string(text) + "`, ";
    auto quoted = [](std::string_view s) {
        std::string q = "`";
        q += s;
        q += '`';
        return q;
    };
    if (accepted.empty()) {
        out += "there are no variants";
    } else if (accepted.size() == 1) {
        out += "expected " + quoted(accepted[0]);
    } else if (accepted.size() == 2) {
        out += "expected " + quoted(accepted[0]) + " or " + quoted(accepted[1]);
    } else {
        out += "expected one of ";
        for (size_t i = 0; i < accepted.size(); ++i) {
            if (i > 0) out += ", ";
            out += quoted(accepted[i]);
        }
    }
    return fail(std::move(out));
}

// Goes to the object's underlying container to skip the search for the key, so a key added twice
// would stand twice. `object` must already be a JSON object.
void append_member(OrderedJson& object, std::string_view key, OrderedJson value) {
    auto& members = static_cast<OrderedJson::object_t::Container&>(object.get_ref<OrderedJson::object_t&>());
    members.emplace_back(std::string(key), std::move(value));
}

// Matches the whole pointer only: a note for "/motor/diameter_m" does not make "/motor" read.
bool ReadNotes::was_read(std::string_view pointer) const {
    for (const auto& p : read)
        if (p == pointer) return true;
    return false;
}

bool ReadNotes::was_refused(std::string_view pointer) const {
    for (const auto& p : refused)
        if (p == pointer) return true;
    return false;
}

// The '/' test keeps the match on whole tokens: "/motor" covers "/motor/diameter_m" but not
// "/motor2". Reading p[pointer.size()] is in range because p starts with the pointer and is
// longer.
bool ReadNotes::refused_within(std::string_view pointer) const {
    for (const std::string_view p : refused)
        if (p.starts_with(pointer) && (p.size() == pointer.size() || p[pointer.size()] == '/')) return true;
    return false;
}

std::string struct_with_elements(std::string_view name, size_t n) {
    return "struct " + std::string(name) + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

// Takes integers too; beyond 2^53 they may round, as 9007199254740993 becomes 9007199254740992.
Result<double> read_f64(const Json& v) {
    if (v.is_number_float()) return v.get<double>();
    // Tested before is_number_integer, which is also true for unsigned values; a large one read as
    // int64_t would turn negative.
    if (v.is_number_unsigned()) return static_cast<double>(v.get<uint64_t>());
    if (v.is_number_integer()) return static_cast<double>(v.get<int64_t>());
    return invalid_type(v, "f64");
}

// A JSON value built in memory may hold a non-negative integer as signed;
// it reads as the parsed unsigned integer would.
static bool holds_non_negative_integer(const Json& v) {
    // The signed read happens only for values not stored as unsigned, so large unsigned ones are
    // not misread as negative.
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0);
}

Result<uint32_t> read_u32(const Json& v) {
    if (holds_non_negative_integer(v)) {
        auto x = v.get<uint64_t>();
        if (x > 4294967295ull) return invalid_value("integer `" + std::to_string(x) + "`", "u32");
        return static_cast<uint32_t>(x);
    }
    // Only negative integers get this far.
    if (v.is_number_integer()) return invalid_value("integer `" + std::to_string(v.get<int64_t>()) + "`", "u32");
    return invalid_type(v, "u32");
}

Result<uint64_t> read_usize(const Json& v) {
    if (holds_non_negative_integer(v)) return v.get<uint64_t>();
    if (v.is_number_integer()) return invalid_value("integer `" + std::to_string(v.get<int64_t>()) + "`", "usize");
    return invalid_type(v, "usize");
}

Result<std::string> read_text(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return invalid_type(v, "a string");
}

Result<bool> read_bool(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    return invalid_type(v, "a boolean");
}

// Accepts null like any other value and returns a copy.
Result<Json> read_any(const Json& v) { return Json(v); }

Result<Json> read_json_object(const Json& v) {
    if (!v.is_object()) return invalid_type(v, "a map");
    return Json(v);
}

// Elements are read before the length is judged, so ["x"] is refused for its text and [1] for its
// length of 1. A longer list is refused only after its first two elements have read.
Result<std::array<double, 2>> read_number_pair(const Json& v) {
    if (!v.is_array()) return invalid_type(v, "an array of length 2");
    std::array<double, 2> out{};
    for (size_t i = 0; i < 2; ++i) {
        if (i >= v.size()) return invalid_length(v.size(), "an array of length 2");
        auto x = read_f64(v[i]);
        if (!x) return std::move(x).take_error();
        out[i] = *x;
    }
    if (v.size() > 2) return invalid_length(v.size(), "fewer elements in array");
    return out;
}

}  // namespace ketterly
