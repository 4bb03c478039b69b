#pragma once
// Propellants out of BurnSim's XML files: its propellant lists (.xml) and its
// motor files (.bsx), whose grains each carry a copy of the propellant.
#include <string_view>
#include <vector>

#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr const char* kNotBurnSimFile = "This is not a BurnSim propellant list or motor file.";

// Every distinct propellant (names compared without regard to ASCII case) in
// document order, converted to SI units; never an empty list.
Result<std::vector<Propellant>> read_burnsim_file(std::string_view text);

}  // namespace ketterly
