#pragma once
// The page's view of the Cases folder: every case the listing took, with its
// interface in the form the case check reads back, the files it set aside and
// the files shadowed by a preferred copy of the same case.
#include <string>
#include <vector>

#include "case_link/case_design.hpp"

namespace ketterly {

// {"folder","cases","unreadable","shadowed"} as compact JSON.
std::string write_cases_list(const CaseDesignListing& listing);

// `"unreadable":[{file,reason[,id][,name]},…]` into an object being written.
void write_unreadable_field(std::string& out, const std::vector<UnreadableFile>& files);

}  // namespace ketterly
