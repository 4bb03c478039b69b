#pragma once
// A finished flight-motor document held against the rules by which the
// flight program reads a motor, before anything is written.
#include <optional>
#include <string>
#include <string_view>

#include "flight_export/flight_motor_document.hpp"
#include "json/json.hpp"

namespace ketterly {

// The flight program's bounds on a motor's numbers, held by the check below
// and by the build, which refuses or leaves out what the check would turn away.
// False for what is not a number.
inline bool larger_than_flight_reads(double diameter_m, double length_m) { return diameter_m > 1.0 || length_m > 20.0; }
inline bool readable_ambient(double pa) { return pa >= 1000.0 && pa <= 200000.0; }
inline bool exit_wider_than_motor(double exit_m, double diameter_m) { return exit_m > 1.2 * diameter_m; }
inline bool readable_efficiency(double efficiency) { return efficiency > 0.0 && efficiency <= 1.0; }
inline bool readable_half_angle(double degrees) { return degrees >= 0.0 && degrees < 90.0; }

// None when the flight program would read the document; otherwise the first
// rule that fails, as a lower-case phrase without a full stop, to stand in
// "Skarrow would not read this motor: {}. Nothing was written." The document
// is read leniently by its declaration, which says which members are given
// and of their kind; the rules are then held in the flight program's order.
std::optional<std::string> check_flight_motor(const Json& document);

}  // namespace ketterly
