#pragma once
// What the thrust coefficient's cut at flow separation does over a run. Where
// the exit overexpands far enough the flow leaves the nozzle wall, and the
// thrust is that of the nozzle cut back to where it leaves; a model without
// the cut takes the whole exit against the air outside, and comes out lower.
#include <span>

#include "ballistics/sim_result.hpp"
#include "design/motor.hpp"

namespace ketterly {

struct SeparationEffect {
    double impulse = 0.0;            // N s, the run's own, the nozzle cut back
    double full_exit_impulse = 0.0;  // N s, the same chamber history, the whole exit against the air outside
    double separated_seconds = 0.0;  // s of the run with the flow separated
    // Pa: below this chamber pressure the flow separates, at the throat of
    // the run's first step; 0 without air outside.
    double separates_below = 0.0;
};

// The effect over `steps`, a run of `motor`: each step's thrust as run, and
// the same scaled by the whole exit's thrust coefficient over its own.
SeparationEffect separation_effect(const Motor& motor, std::span<const SimStep> steps);

}  // namespace ketterly
