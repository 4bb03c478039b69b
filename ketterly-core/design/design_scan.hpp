#pragma once
// Finding the saved copies of one design, by its id, among the design files
// of a folder. Files are read leniently: only their `motor` member counts.
#include <filesystem>
#include <optional>
#include <string_view>

#include "design/motor.hpp"

namespace ketterly {

// Advances `listing` to the next design file (.kty, any letter case) whose
// motor reads and carries exactly `wanted_id`, and returns that motor; none
// when the listing ends. Entries that cannot be listed, read, parsed or read
// as a motor are passed over. Call again to continue after the last match.
std::optional<Motor> find_design_by_id(std::filesystem::directory_iterator& listing, std::string_view wanted_id);

}  // namespace ketterly
