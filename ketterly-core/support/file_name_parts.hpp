#pragma once
// The parts of a file name: its extension and its stem.
#include <string_view>

namespace ketterly {

// The text after the last "." of a file name, or empty when it has none (no
// dot, only a leading dot, or the name "..").
std::string_view file_extension(std::string_view file_name);

// The file name without its extension.
std::string_view file_stem(std::string_view file_name);

// True when the file name's extension equals `ext` (lower case) in any ASCII letter case.
bool has_extension(std::string_view file_name, std::string_view ext);

}  // namespace ketterly
