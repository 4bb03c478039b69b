#pragma once
// Reading and writing the flight-motor export settings kept with a design.
#include "design/flight_export.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// An object only (refusals name the record "struct Saved"); nothing is
// required; members it does not name are kept and written back.
Result<FlightExport> read_flight_export(const Json& v);
// Empty texts and absent members are left out; the kept members follow.
OrderedJson write_flight_export(const FlightExport& settings);

}  // namespace ketterly
