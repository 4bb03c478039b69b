/*
 * Turns a design's standard run into JSON text, or passes on its error.
 */
#include "ballistics/simulate_command.hpp"

#include "ballistics/run_memo.hpp"

namespace ketterly {

Result<std::string> simulate_command(const Motor& motor, RunMemo* memo) {
    auto run = standard_run(motor, {.memo = memo});
    // Must come before the dereference below: a failed run holds no result.
    if (!run) return std::move(run).take_error();
    return sim_result_json_text((*run)->result);
}

}  // namespace ketterly
