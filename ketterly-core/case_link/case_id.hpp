#pragma once
// The case program's identifiers, recognised by form alone.
#include <string_view>

namespace ketterly {

// "wcc_" and 24 lower-case hexadecimal digits (0-9, a-f): 28 bytes in all.
bool is_case_id(std::string_view text);
// "wnd_" and up to 96 further bytes, each an ASCII letter, digit, '-' or '_'.
bool is_suggestion_id(std::string_view text);

}  // namespace ketterly
