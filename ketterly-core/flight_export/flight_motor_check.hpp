#pragma once
// A finished flight-motor document held against the rules by which the
// flight program reads a motor, before anything is written.
#include <optional>
#include <string>

#include "json/json.hpp"

namespace ketterly {

// None when the flight program would read the document; otherwise the first
// rule that fails, as a lower-case phrase without a full stop, to stand in
// "Skarrow would not read this motor: {}. Nothing was written."
std::optional<std::string> check_flight_motor(const Json& document);

}  // namespace ketterly
