#include "ballistics/simulate_command.hpp"

#include "ballistics/standard_simulation.hpp"
#include "ballistics/throat_sizing.hpp"
#include "burn_map/burn_map.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

Result<StandardRun> run_standard_motor(const Motor& motor) {
    if (auto problem = validate_motor(motor)) return fail(*problem);
    auto map = build_burn_map(motor.grains, motor.limits.resolution);
    if (!map) return std::move(map).take_error();
    auto d0 = usable_throat_diameter(motor, *map);
    if (!d0) return std::move(d0).take_error();
    const ThroatGrowth growth = resolve_throat_erosion(motor, *map, *d0);
    SimResult result = run_standard_simulation(motor, *map, growth);
    return StandardRun{std::move(*map), std::move(result)};
}

Result<SimResult> simulate_motor(const Motor& motor) {
    auto run = run_standard_motor(motor);
    if (!run) return std::move(run).take_error();
    return std::move(run->result);
}

Result<std::string> simulate_command(const Motor& motor) {
    auto result = simulate_motor(motor);
    if (!result) return std::move(result).take_error();
    return sim_result_json_text(*result);
}

}  // namespace ketterly
