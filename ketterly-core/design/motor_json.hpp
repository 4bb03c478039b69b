#pragma once
// Reading and writing the motor design record.
//
// One reader serves every place a design comes from: a command's `motor`
// argument, the `motor` member of a design file, and a design the library
// holds as a JSON value. One writer builds the record's members in order;
// the indented form (design files), the compact form (command answers) and
// the in-memory value are made from it.
#include <string>

#include "design/motor.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// An object, or an array of the fifteen members in declaration order.
Result<Motor> read_motor(const Json& v);

// The members in declaration order with their omissions: id, revision,
// content_sha256, case, research (when empty), erosive_inputs, erosive_run,
// case_limits and flight_export are left out when absent.
OrderedJson write_motor(const Motor& motor);
// Indented text of the motor object standing at `depth` (its members at depth + 1).
std::string write_motor_pretty(const Motor& motor, int depth = 0);
std::string write_motor_compact(const Motor& motor);
// Compact text of a value that holds designs (a study's answer, say): every
// design's research results keep their own number form ("1e16") inside it.
std::string to_compact_keeping_research_form(const OrderedJson& value);

}  // namespace ketterly
