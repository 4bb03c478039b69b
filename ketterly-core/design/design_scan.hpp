#pragma once
// Finding the saved copies of one design, by its id, among the design files
// of a folder. Files are read leniently: only their `motor` member counts.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "design/motor.hpp"

namespace ketterly {

// The motors of the design files (.kty, any letter case) of `folder` whose
// motor reads and carries exactly one of `wanted_ids`, in file name order, in
// one pass over the folder. Entries that cannot be listed, read, parsed or
// read as a motor are passed over; a folder that cannot be listed holds none.
std::vector<Motor> designs_with_ids(const std::filesystem::path& folder, const std::vector<std::string>& wanted_ids);
// The same for one id among the folder's own files only, links passed over:
// for a folder from outside, such as a firing's, where a link could lead to
// any file.
std::vector<Motor> own_designs_with_id(const std::filesystem::path& folder, std::string_view wanted_id);

}  // namespace ketterly
