#pragma once
// The whole standard prediction of one design in a single call, and the body
// of the page's `simulate` command.
#include <memory>
#include <string>

#include "ballistics/sim_result.hpp"
#include "burn_map/burn_map.hpp"
#include "burn_map/burn_map_memo.hpp"
#include "design/motor.hpp"
#include "support/result.hpp"

namespace ketterly {

// The standard simulation with the burn map it ran on, for the callers that
// also need the stations' geometry.
struct StandardRun {
    BurnMap map;
    SimResult result;
};

// Validates the design, builds its burn map at the resolution of its limits,
// sizes the throat, resolves throat erosion and runs the standard simulation.
// Fails with the validation message (or the burn map's or the sizing's
// refusal) and computes nothing further.
Result<StandardRun> run_standard_motor(const Motor& motor);
Result<SimResult> simulate_motor(const Motor& motor);

// The first half of simulate_motor, for callers that run more than one
// prediction on the same map: the design validated and its burn map built at
// the resolution of its limits.
Result<BurnMap> validated_burn_map(const Motor& motor);

// The same, the map taken from `maps` when it keeps this design's (and kept
// there when built); without `maps`, built as validated_burn_map builds it.
Result<std::shared_ptr<const BurnMap>> validated_shared_map(const Motor& motor, BurnMapMemo* maps);

// The second half: the throat sized on the map, its erosion resolved and the
// standard simulation run.
Result<SimResult> simulate_on_map(const Motor& motor, const BurnMap& map);

// The `simulate` answer for a design the router has read from the `motor`
// argument: the result as compact JSON text (summary, steps, stations,
// snapshots, warnings), or the failure's sentence. `maps` as for
// validated_shared_map.
Result<std::string> simulate_command(const Motor& motor, BurnMapMemo* maps = nullptr);

}  // namespace ketterly
