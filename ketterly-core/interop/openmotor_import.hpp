#pragma once
// An openMotor motor (.ric) as a Ketterly design. Strict where openMotor
// describes something Ketterly cannot model (a refusal sentence, no partial
// design), lenient where a value is only approximate (imported, with a line in
// the design's notes).
#include <string_view>

#include "design/motor.hpp"
#include "support/result.hpp"

namespace ketterly {

Result<Motor> import_openmotor_motor(std::string_view file_bytes);

}  // namespace ketterly
