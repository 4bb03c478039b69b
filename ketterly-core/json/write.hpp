#pragma once
// The one JSON writer of Ketterly: numbers, texts and the indented, compact
// and in-memory forms of a written record.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// A float as the shortest decimal that reads back to the same value: plain
// notation with at least one digit after the point for powers of ten -5..15
// (25 -> "25.0", 0.00001 -> "0.00001"), else exponent form with its sign
// ("1e-6", "2.5e-7", "1e+16"). NaN and the infinities give "null".
std::string format_json_number(double value);

// The same for a single-precision value: the shortest decimal that reads back
// to the same float (0.1f -> "0.1", not the digits of its double).
std::string format_json_number_f32(float value);

// The same two forms appended to `out` without allocating.
void append_json_number(std::string& out, double value);
void append_json_number_f32(std::string& out, float value);

// The longest text a number takes in these forms ("-0.0000" and 17 digits).
inline constexpr size_t kMaxJsonNumberText = 32;

// The two forms written at `out`, which has room for kMaxJsonNumberText
// bytes (the bytes past the text may be written too); returns the end of the
// text.
char* write_json_number(char* out, double value);
char* write_json_number_f32(char* out, float value);

// Elements of a list of floats, each as write_json_number_f32 writes it,
// separated by commas (none before the first), written at `out` from the
// first of `values` on for as long as the room before `limit` holds one more
// (each takes at most kMaxJsonNumberText + 1 bytes of it): the end of the
// text and how many were written, at least one when there is room for one.
struct F32Items {
    char* end = nullptr;
    size_t count = 0;
};
F32Items write_json_numbers_f32(char* out, const char* limit, const float* values, size_t count);

// A float as refusals describe it: the same digits and thresholds, but an
// exponent written without a plus sign ("1.5e-7", "1e16").
std::string describe_float(double value);

// Appends `text` as a JSON string: quote and backslash escaped, \b \t \n \f \r,
// other control characters as \u00xx, everything else as its UTF-8 bytes.
void append_json_string(std::string& out, std::string_view text);

// Indented text: `indent` repeated once per depth; the value starts at `depth`
// (members of a top-level object stand at depth + 1). No trailing line break.
std::string to_pretty(const OrderedJson& value, std::string_view indent = "  ", int depth = 0);
std::string to_pretty(const Json& value, std::string_view indent = "  ", int depth = 0);

// Compact text: no white space between tokens.
std::string to_compact(const OrderedJson& value);
std::string to_compact(const Json& value);
// The same with exponents written without a plus sign ("1e16"), as the
// research result's text has them.
std::string to_compact_bare_exponent(const OrderedJson& value);

// The in-memory form: the same members, objects keyed in byte order.
Json to_value(const OrderedJson& value);
OrderedJson to_ordered(const Json& value);

// True when every number in the value is finite. Writers of files refuse a
// record holding NaN or an infinity, since it would be written as null and the
// file could never be read again.
bool all_numbers_finite(const OrderedJson& value);
bool all_numbers_finite(const Json& value);

// Appends the kept unknown members of a record after its own members. A kept
// member that bears the name of an own member is left out: the own value wins.
void append_extra(OrderedJson& object, const Json& extra);

// An optional member as a writer puts it: its value, or null when absent.
template <class T>
OrderedJson or_null(const std::optional<T>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

}  // namespace ketterly
