#pragma once
// The design content hash and the in-memory value forms of the design records.
//
// The hash identifies what a design computes with: its grains, nozzle,
// propellant and effective limits. Name, notes, identity, research, erosive
// inputs and runs, flight-export settings and a case link leave it unchanged.
// The value forms are fixed once chosen: every stored hash depends on them.
#include <string>
#include <string_view>
#include <vector>

#include "design/motor.hpp"
#include "json/json.hpp"
#include "support/sha256.hpp"

namespace ketterly {

// 64 lower-case hexadecimal digits: SHA-256 of the compact, key-sorted JSON
// of {grains, limits, nozzle, propellant}.
std::string compute_design_id(const Motor& motor);

// The limits the hash sees: with case limits present the maximum stack length
// is left out and the case's own maximum pressure, when finite and above
// zero, replaces the design's.
Limits effective_hash_limits(const Motor& motor);

// The object that is hashed, and its compact text.
Json design_hash_value(const Motor& motor);
std::string design_hash_text(const Motor& motor);

// Value forms: keys in byte order, floats that are not finite as null.
Json grain_to_value(const std::vector<Grain>& grains);
Json nozzle_to_value(const Nozzle& nozzle);
Json throat_sizing_to_value(const ThroatSizing& sizing);
Json throat_erosion_to_value(const ThroatErosion& erosion);
Json limits_to_value(const Limits& limits);
Json resolution_to_value(Resolution resolution);
Json propellant_to_value(const Propellant& propellant);
// The whole design; reads back through read_motor to the same design.
Json motor_to_value(const Motor& motor);

}  // namespace ketterly
