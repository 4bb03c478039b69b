#pragma once
// The order of file names in the library's listings: case-blind, by the
// lower-cased texts compared byte by byte.
#include <string>
#include <string_view>

namespace ketterly {

// The text with every letter lower-cased (Unicode simple case mapping); bytes
// that are not valid UTF-8 stay as they are.
std::string lower_case_text(std::string_view text);

// True when `a` sorts before `b` without regard to letter case.
bool case_blind_less(std::string_view a, std::string_view b);

}  // namespace ketterly
