#include "ballistics/simulate_command.hpp"

#include "ballistics/standard_simulation.hpp"
#include "ballistics/throat_sizing.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

Result<BurnMap> validated_burn_map(const Motor& motor) {
    if (auto problem = validate_motor(motor)) return fail(std::move(*problem));
    return build_burn_map(motor.grains, motor.limits.resolution);
}

Result<std::shared_ptr<const BurnMap>> validated_shared_map(const Motor& motor, BurnMapMemo* maps) {
    if (!maps) {
        auto map = validated_burn_map(motor);
        if (!map) return std::move(map).take_error();
        return std::make_shared<const BurnMap>(std::move(*map));
    }
    if (auto problem = validate_motor(motor)) return fail(std::move(*problem));
    return maps->map_for(motor.grains, motor.limits.resolution);
}

Result<SimResult> simulate_on_map(const Motor& motor, const BurnMap& map) {
    auto d0 = usable_throat_diameter(motor, map);
    if (!d0) return std::move(d0).take_error();
    const ThroatGrowth growth = resolve_throat_erosion(motor, map, *d0);
    return run_standard_simulation(motor, map, growth);
}

Result<StandardRun> run_standard_motor(const Motor& motor) {
    auto map = validated_burn_map(motor);
    if (!map) return std::move(map).take_error();
    auto result = simulate_on_map(motor, *map);
    if (!result) return std::move(result).take_error();
    return StandardRun{std::move(*map), std::move(*result)};
}

Result<SimResult> simulate_motor(const Motor& motor) {
    auto map = validated_burn_map(motor);
    if (!map) return std::move(map).take_error();
    return simulate_on_map(motor, *map);
}

Result<std::string> simulate_command(const Motor& motor, BurnMapMemo* maps) {
    auto map = validated_shared_map(motor, maps);
    if (!map) return std::move(map).take_error();
    auto result = simulate_on_map(motor, **map);
    if (!result) return std::move(result).take_error();
    return sim_result_json_text(*result);
}

}  // namespace ketterly
