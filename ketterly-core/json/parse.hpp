#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// Lists and objects nested this many levels deep are refused rather than
// walked (one level less is read), so hostile files cannot exhaust the stack.
inline constexpr int max_json_depth = 128;

// Parses one JSON value; only white space (space, tab, line feed, carriage
// return) may follow it. Byte-order marks at the very start are skipped, as
// spreadsheets and editors of the family's files write them; one after white
// space is a fault. A repeated key keeps its last value. Integers without
// fraction or exponent stay integers (unsigned when not negative) while they
// fit in 64 bits. The error says what is wrong in a reader's words, as a
// clause about the text ("it ends before its JSON does"), with the place after
// it as " (line L, column C)"; callers put it in their own sentence after a
// colon.
Result<Json> parse_json(std::string_view text);
// Where repeated keys are looked for: in every object, or in the outermost
// one alone (a document's envelope), which costs the parser nothing.
enum class RepeatsNoted { everywhere, outermost };

// The same, also noting each repeated key as the JSON pointer of the member
// ("/case/id", "/values/1/unit"), in the order the repeats occur, for readers
// whose formats refuse a member given twice.
Result<Json> parse_json(std::string_view text, std::vector<std::string>& repeated_keys,
                        RepeatsNoted where = RepeatsNoted::everywhere);

// The JSON pointer `at` followed by `key` as one more token ('~' and '/'
// escaped): how repeated keys and leniently read members are named.
std::string pointer_within(std::string_view at, std::string_view key);

// The text without the UTF-8 byte-order marks it starts with, if any.
std::string_view without_byte_order_marks(std::string_view text);

// " (line L, column C)" for the byte at `at` of `text`, as the parser's
// refusals end: lines from 1, the column the byte's own (from 1), 0 at the
// start of an empty line such as the end of a text ending in a line break.
std::string json_text_position(std::string_view text, size_t at);

}  // namespace ketterly
