#pragma once
// Short ways into run_motor for the tests that read one part of a run.
#include <utility>

#include "ballistics/run_motor.hpp"

namespace ketterly {

// The standard run's result alone.
inline Result<SimResult> standard_result(const Motor& motor) {
    auto run = run_motor(motor);
    if (!run) return std::move(run).take_error();
    return std::move(run->result);
}

// The standard run on `map` from the sized throat growing by `growth`, as a
// run takes it once the throat is known: never refused.
inline SimResult standard_result_on(const Motor& motor, const BurnMap& map, ThroatGrowth growth = {}) {
    auto run = run_motor(motor, {.from = {.map = &map}, .throat = SizedThroat{sized_throat_diameter(motor, map), growth}});
    return run ? std::move(run->result) : SimResult{};
}

// The validated design's burn map, as a run builds it.
inline Result<BurnMap> validated_map(const Motor& motor) {
    auto map = motor_burn_map(motor);
    if (!map) return std::move(map).take_error();
    return **map;
}

}  // namespace ketterly
