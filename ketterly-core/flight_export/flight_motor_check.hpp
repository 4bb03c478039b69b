#pragma once
// A finished flight-motor document held against the rules by which the
// flight program reads a motor, before anything is written.
#include <optional>
#include <string>
#include <string_view>

#include "json/document_envelope.hpp"
#include "json/json.hpp"

namespace ketterly {

inline constexpr std::string_view kFlightMotorFormat = "brennock.flight-motor";

// The flight program reads version 1 and nothing else.
inline constexpr EnvelopeRules kFlightMotorEnvelope{
    .format = kFlightMotorFormat,
    .highest = 1,
    .lowest = 1,
    .other_kind = "it is not a Brennock flight motor",
    .no_version = "its format version is one Skarrow does not read",
    .newer = "its format version is one Skarrow does not read",
};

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
// "Skarrow would not read this motor: {}. Nothing was written."
std::optional<std::string> check_flight_motor(const Json& document);

}  // namespace ketterly
