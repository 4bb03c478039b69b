#pragma once
// Small text helpers shared by the record modules.
#include <string_view>

namespace ketterly {

// Strips Unicode white space (the White_Space property: tab to carriage
// return, space, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000) from both ends of UTF-8 text. Bytes that are not
// valid UTF-8 are never white space.
std::string_view trim_unicode_space(std::string_view text);

// True when the text is empty or made of Unicode white space only.
inline bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

}  // namespace ketterly
