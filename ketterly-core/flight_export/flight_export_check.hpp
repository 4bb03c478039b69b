#pragma once
// What the Export page's typed settings must be before a flight motor or a
// thrust curve is written from them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/flight_export.hpp"
#include "support/result.hpp"

namespace ketterly {

// The ejection delays in seconds, in the order typed: numbers separated by
// "-", "," or blanks ("6-8-10", "6, 8"). Empty, "0", "P" and "p" mean a
// plugged motor and give no delays. A dash before the first number would
// read as a minus sign to the user, so it is refused rather than skipped.
Result<std::vector<double>> parse_delays(std::string_view text);

// The first fault of the typed diameter, length, loaded mass, curve choice
// and delays, in that order, as a sentence for the user; none when all pass.
std::optional<std::string> check_flight_export_inputs(const FlightExport& settings);

}  // namespace ketterly
