#include "prediction/liner_command.hpp"

#include "ballistics/simulate_command.hpp"
#include "liner/liner_json.hpp"

namespace ketterly {

CommandAnswer liner_exposure_command(const CommandCall& call) {
    const Motor& motor = call.args.motor();
    // The page asks for the liner of the design it has just simulated, whose
    // burn map is kept.
    auto map = validated_shared_map(motor, burn_maps_of(call.app));
    if (!map) return CommandAnswer::error(map.error());
    auto result = simulate_on_map(motor, **map);
    if (!result) return CommandAnswer::error(result.error());
    // Every station burns the one web history of the standard simulation.
    std::vector<std::pair<double, double>> curve;
    curve.reserve(result->steps.size());
    for (const SimStep& step : result->steps) curve.emplace_back(step.t, step.web);
    const LinerExposure liner = liner_exposure_times(motor, (*map)->slices, curve, result->summary.burn_time);
    std::string out;
    append_liner_exposure(out, liner);
    return CommandAnswer::written(std::move(out));
}

}  // namespace ketterly
