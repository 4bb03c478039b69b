#pragma once
// Turning texts into file names, and telling whether two paths are one file.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_name_parts.hpp"

namespace ketterly {

// The nine characters Windows forbids in file names: \ / : * ? " < > |
// (kept out on every system, since the family shares its folders).
bool is_reserved_file_char(char32_t c);

// Format characters (Unicode category Cf): zero-width spaces and joiners,
// the bidirectional marks, embeddings, overrides and isolates, the byte-order
// mark and the rest. Invisible in a name, and the overrides show a name
// other than the file's (a right-to-left override turns "gpj.exe" around).
bool is_format_char(char32_t c);

// The text without its format characters; bytes that are not UTF-8 stay.
std::string without_format_chars(std::string_view text);

// Each text trimmed of white space, with reserved and control characters
// (U+0000..U+001F, U+007F..U+009F) made "_"; texts that trim to nothing are
// skipped.
std::vector<std::string> sanitize_file_name(const std::vector<std::string>& texts);

// The stem a save dialog suggests: trimmed of white space, reserved and
// control characters made "_"; `default_word` when nothing is left.
std::string dialog_file_stem(std::string_view name, std::string_view default_word);

// Both paths resolved to their canonical form (links followed) and compared
// component by component; when either cannot be resolved, the same file only
// when the two path texts are identical.
bool is_same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace ketterly
