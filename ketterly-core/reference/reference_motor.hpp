#pragma once
// A sized reference motor as an ordinary motor design, so that the test motor
// can be simulated, drawn, exported and saved like any other.
#include "design/motor.hpp"
#include "reference/sizing.hpp"

namespace ketterly {

// One grain per segment, no face inhibited, the nozzle's drilled throat with
// an exit of sqrt(max(exit_ratio, 1)) times it, limits at the instance's
// allowable pressure. The gaps between segments have no place in a grain
// stack and are left out.
Motor instance_as_motor(const ReferenceInstance& instance, const Propellant& propellant,
                        const ReferenceNozzle& nozzle, double exit_ratio);

}  // namespace ketterly
