#pragma once
// The two CSV tables of the Export page: the burn data of the standard
// simulation, one row a step, and the core profile, one row an axial station
// of every grain (about one a millimetre) with its largest and smallest core
// diameter. Plain ASCII, a header line, every line ended by a line feed,
// numbers in fixed point with a set count of decimals.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ballistics/sim_result.hpp"
#include "design/grain.hpp"

namespace ketterly {

// Appends `value` in fixed point with exactly `decimals` digits after the
// point, correctly rounded.
void append_fixed(std::string& out, double value, int decimals);

// The burn-data table of the steps, in their order.
std::string burn_data_csv(const std::vector<SimStep>& steps);

// The most rows a core profile is written with: a hundred metres of grain.
inline constexpr double kMaxCoreProfileRows = 100000;

// An upper bound on the rows of the grains' core profile, worked out without
// building it; grows with the grains' lengths and section counts.
double core_profile_row_bound(const std::vector<Grain>& grains);

// The refusal of a core profile too long to write, or none.
std::optional<std::string> core_profile_too_long(const std::vector<Grain>& grains);

// The core-profile table of validated grains, head end first. A grain without
// sections gives no rows; a grain longer than the row limit is cut there.
std::string core_profile_csv(const std::vector<Grain>& grains);

}  // namespace ketterly
