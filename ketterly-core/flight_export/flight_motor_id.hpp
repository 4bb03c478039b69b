#pragma once
// The identifiers a flight motor carries: the motor's stable id, which the
// flight program keys its motor list by, and the digest of what it flies,
// which tells whether a copy already handed over is current.
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace ketterly {

// A UUID-shaped text (8-4-4-4-12 lower-case hex, version digit 8, variant
// bits 10) from the SHA-256 of "brennock.flight-motor:" and the design id:
// one id per design, whatever its revision; a copy of a design gets another.
std::string flight_motor_uuid(std::string_view design_id);

// Compact JSON without white space, object members in byte order of their
// keys, numbers in the writer's shortest form: the same value always gives
// the same text.
std::string canonical_json_text(const Json& value);

// 64 lower-case hexadecimal digits: SHA-256 of the canonical text.
std::string canonical_sha256_hex(const Json& value);

}  // namespace ketterly
