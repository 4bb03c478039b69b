#pragma once
// The standard internal-ballistics simulation: the motor's march at the plain
// burn-rate law, without erosive burning, as the simulation result.
#include "ballistics/motor_march.hpp"
#include "ballistics/sim_result.hpp"
#include "ballistics/throat_sizing.hpp"
#include "burn_map/burn_map.hpp"
#include "design/motor.hpp"

namespace ketterly {

// Steps, summary, stations, thinned flux snapshots and nozzle warnings of a
// validated motor on its burn map, with the throat growing by `growth`. Never
// fails: a map without burning steps gives an empty result.
SimResult run_standard_simulation(const Motor& motor, const BurnMap& map, ThroatGrowth growth);

}  // namespace ketterly
