#pragma once
// Small text helpers shared by the record modules.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ketterly {

// Strips Unicode white space (the White_Space property: tab to carriage
// return, space, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000) from both ends of UTF-8 text. Bytes that are not
// valid UTF-8 are never white space.
std::string_view trim_unicode_space(std::string_view text);

// The pieces of the text between runs of that white space, none of them
// empty: " H  128 " gives "H" and "128".
std::vector<std::string_view> split_at_unicode_space(std::string_view text);

// The length of the well-formed UTF-8 sequence at byte `i` (no overlong form,
// no surrogate, nothing above U+10FFFF) with its code point in `code`; 0 when
// the bytes there are not one.
std::size_t utf8_sequence_at(std::string_view text, std::size_t i, char32_t& code);

// True when the whole text is well-formed UTF-8.
bool is_utf8(std::string_view text);

// The text with each byte that is not part of well-formed UTF-8 made U+FFFD,
// for texts from files that promise UTF-8 and may not keep the promise.
std::string well_formed_utf8(std::string_view text);

// At most `max_chars` characters of the text made well-formed, with `mark`
// in place of the rest, for quoting what a file holds in a sentence.
std::string text_excerpt(std::string_view text, std::size_t max_chars, std::string_view mark = "…");

// ASCII letters lower-cased; every other byte, UTF-8 included, as it is. File
// extensions, header names and the like compare this way, never by locale.
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ascii_lowercase(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// The number with exactly `decimals` digits after the point, as printf's
// "%.*f" writes it ("12.346" for 12.3456 and 3).
std::string fixed_decimals(double value, int decimals);

// The text ending in one full stop: one is added unless it already ends in a
// full stop, a question mark or an exclamation mark, so that a sentence
// joined after another never reads "1..".
std::string with_full_stop(std::string text);

// The items as English lists them in a sentence: "HI", "HI and LO",
// "HI, LO and MID"; empty for none.
std::string english_list(const std::vector<std::string>& items);

// True when the text is empty or made of Unicode white space only.
inline bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

// Percent-encodes every byte but the unreserved ones (ASCII letters, digits,
// "-", ".", "_", "~"), so that a name or an id put into a link cannot change
// the link's shape.
std::string percent_encode(std::string_view text);

}  // namespace ketterly
