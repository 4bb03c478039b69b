#include "ballistics/simulate_command.hpp"

#include "ballistics/run_motor.hpp"

namespace ketterly {

Result<std::string> simulate_command(const Motor& motor, BurnMapMemo* maps) {
    auto run = run_motor(motor, {.from = {.maps = maps}});
    if (!run) return std::move(run).take_error();
    return sim_result_json_text(run->result);
}

}  // namespace ketterly
