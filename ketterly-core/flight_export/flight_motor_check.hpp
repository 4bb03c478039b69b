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

// None when the flight program would read the document; otherwise the first
// rule that fails, as a lower-case phrase without a full stop, to stand in
// "Skarrow would not read this motor: {}. Nothing was written."
std::optional<std::string> check_flight_motor(const Json& document);

}  // namespace ketterly
