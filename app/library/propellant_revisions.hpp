#pragma once
// What the propellant library holds of each published propellant: its newest
// revision, for marking designs whose propellant has fallen behind.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "library/design_listing.hpp"

namespace ketterly {

// The largest revision of each propellant id among the readable propellant
// files (.bkprop) directly in `folder`; empty when it cannot be listed.
std::map<std::string, std::uint32_t> newest_propellant_revisions(const std::filesystem::path& folder);

// Sets `propellant_behind` on each entry whose propellant id the library holds
// at a higher revision than the design's (a design without a revision counts 0).
void mark_propellants_behind(DesignListing& listing, const std::map<std::string, std::uint32_t>& newest);

}  // namespace ketterly
