#include "prediction/liner_command.hpp"

#include "ballistics/run_motor.hpp"
#include "liner/liner_json.hpp"

namespace ketterly {

CommandAnswer liner_exposure_command(const CommandCall& call) {
    const Motor& motor = call.args.motor();
    // The page asks for the liner of the design it has just simulated, whose
    // burn map is kept.
    RunRequest request;
    request.from.maps = burn_maps_of(call.app);
    auto run = run_motor(motor, request);
    if (!run) return CommandAnswer::error(run.error());
    // Every station burns the one web history of the standard simulation.
    std::vector<std::pair<double, double>> curve;
    curve.reserve(run->result.steps.size());
    for (const SimStep& step : run->result.steps) curve.emplace_back(step.t, step.web);
    const LinerExposure liner =
        liner_exposure_times(motor, run->map->slices, curve, run->result.summary.burn_time);
    std::string out;
    append_liner_exposure(out, liner);
    return CommandAnswer::written(std::move(out));
}

}  // namespace ketterly
