/*
 * Splits a name at its last dot, returning views into the caller's text that must not outlive it:
 * "a.tar.gz" gives "gz" and "a.tar".
 */
#include "support/file_name_parts.hpp"

#include "support/text.hpp"

namespace ketterly {

std::string_view file_extension(std::string_view file_name) {
    if (file_name == "..") return {};
    auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return file_name.substr(dot + 1);
}

std::string_view file_stem(std::string_view file_name) {
    // The last dot of ".." is at index 1, so without this test the stem would be ".".
    if (file_name == "..") return file_name;
    auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return file_name;
    return file_name.substr(0, dot);
}

bool has_extension(std::string_view file_name, std::string_view ext) {
    return equals_ignoring_ascii_case(file_extension(file_name), ext);
}

}  // namespace ketterly
