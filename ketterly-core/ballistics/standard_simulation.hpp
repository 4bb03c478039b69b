#pragma once
// The standard internal-ballistics simulation: a lumped chamber advanced
// through the burn map's web steps at the plain burn-rate law, without
// erosive burning.
#include "ballistics/sim_result.hpp"
#include "ballistics/throat_sizing.hpp"
#include "burn_map/burn_map.hpp"
#include "design/motor.hpp"

namespace ketterly {

// The burn as a motor is certified: from when the thrust first rises above
// this share of its peak to when it last falls below it.
inline constexpr double kActionThrustShare = 0.05;

struct ActionWindow {
    double start = 0.0;              // s
    double end = 0.0;                // s
    double impulse = 0.0;            // N*s delivered between start and end
    double pressure_integral = 0.0;  // Pa*s between start and end
};

// The window of the steps' thrust curve above 5 % of `peak_thrust`, the
// crossings placed by straight lines between step middles. Empty (all 0)
// without positive thrust.
ActionWindow action_window(const std::vector<SimStep>& steps, double peak_thrust);

// Steps, summary, stations, thinned flux snapshots and nozzle warnings of a
// validated motor on its burn map, with the throat growing by `growth`. Never
// fails: a map without burning steps gives an empty result.
SimResult run_standard_simulation(const Motor& motor, const BurnMap& map, ThroatGrowth growth);

}  // namespace ketterly
