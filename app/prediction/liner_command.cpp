#include "prediction/liner_command.hpp"

#include "ballistics/run_memo.hpp"
#include "liner/liner_json.hpp"

namespace ketterly {

CommandAnswer liner_exposure_command(const CommandCall& call) {
    const Motor& motor = call.args.motor();
    // The page asks for the liner of the design it has just simulated, whose
    // standard run is kept.
    auto run = standard_run(motor, {.memo = runs_of(call.app)});
    if (!run) return CommandAnswer::error(run.error());
    std::string out;
    append_liner_exposure(out, standard_liner_exposure(motor, **run));
    return CommandAnswer::written(std::move(out));
}

}  // namespace ketterly
