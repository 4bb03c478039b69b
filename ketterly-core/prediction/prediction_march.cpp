#include "prediction/prediction_march.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "ballistics/simulate_command.hpp"
#include "ballistics/throat_sizing.hpp"
#include "propellant/gas_properties.hpp"

namespace ketterly {

namespace {

constexpr double kGasConstant = 8314.462618;  // J/(kmol K)

// The momentum pressure drop from head to aft end at aft flux `g_aft`; none
// when the gas density cannot be worked out.
std::optional<double> head_to_aft_drop(const Propellant& prop, double pressure, double g_aft) {
    if (pressure <= 0.0 || g_aft <= 0.0) return 0.0;
    const GasStation* chamber = chamber_station(prop);
    double molar_mass = prop.molar_mass;
    if (chamber && chamber->gas_molar_mass > 0.0 && std::isfinite(chamber->gas_molar_mass))
        molar_mass = chamber->gas_molar_mass;
    if (!(molar_mass > 0.0 && std::isfinite(molar_mass))) return std::nullopt;
    if (!(prop.chamber_t > 0.0 && std::isfinite(prop.chamber_t))) return std::nullopt;
    const double density = pressure / (kGasConstant / molar_mass * prop.chamber_t);
    if (!(density > 0.0)) return std::nullopt;
    double condensed = 0.0;
    if (chamber && std::isfinite(chamber->condensed_mass_fraction) && chamber->condensed_mass_fraction >= 0.0 &&
        chamber->condensed_mass_fraction < 1.0)
        condensed = chamber->condensed_mass_fraction;
    return g_aft * g_aft * (1.0 - condensed) / density;
}

template <class T>
std::vector<float> to_floats(const std::vector<T>& values) {
    return std::vector<float>(values.begin(), values.end());
}

}  // namespace

Result<MarchRecord> march_erosive_burn(const Motor& motor, const BurnMap& map, const ErosiveModel& model,
                                       const PredictionSettings& settings) {
    if (settings.chamber_cstar && motor.propellant.cstar != settings.chamber_cstar) {
        Motor entered = motor;
        entered.propellant.cstar = settings.chamber_cstar;
        return march_erosive_burn(entered, map, model, settings);
    }
    const Propellant& prop = motor.propellant;
    // Refused before the throat is sized, which needs both.
    if (auto refusal = unmarchable(motor, map)) return fail(std::move(*refusal));
    Result<double> sized = usable_throat_diameter(motor, map);
    if (!sized) return std::move(sized).take_error();
    const ThroatGrowth growth = resolve_throat_erosion(motor, map, *sized);

    MarchRates rates;
    rates.model = &model;
    rates.inputs = &settings.inputs;
    rates.params = &settings.params;
    if (settings.port_length && *settings.port_length > 0.0 && std::isfinite(*settings.port_length)) {
        rates.port_length = *settings.port_length;
    } else {
        for (const auto& g : motor.grains) rates.port_length += g.length;
    }
    rates.settle_tolerance = settings.settle_tolerance;
    rates.pass_limit = settings.pass_limit;
    rates.stop = settings.stop;

    MarchRecord record;
    record.caution.assign(map.slices.size(), 0);
    auto marched = march_motor(motor, map, *sized, growth, rates, [&](const MarchStep& m, const MarchStations& at) {
        PredictionStep step;
        step.t = m.t;
        step.dt = m.dt;
        step.pressure = m.pressure;
        step.thrust = m.thrust;
        step.kn = m.kn;
        step.burn_area = m.burn_area;
        step.throat_d = m.throat_d;
        step.mass_flow = m.mass_flow;
        step.max_flux = m.max_flux;
        step.max_flux_z = m.max_flux_z;
        step.max_eps = m.max_eps;
        step.max_eps_z = m.max_eps_z;
        step.prop_mass = m.prop_mass;
        step.passes = m.passes;
        const double g_aft = at.profile.flux.empty() ? 0.0 : at.profile.flux.back();
        step.dp_head_to_aft = head_to_aft_drop(prop, m.pressure, g_aft);
        if (step.dp_head_to_aft) step.p_aft = std::max(m.pressure - *step.dp_head_to_aft, 0.0);
        for (size_t j = 0; j < at.profile.flux.size(); ++j)
            if (at.profile.flux[j] >= settings.caution_flux) record.caution[j] = 1;
        record.steps.push_back(step);
        record.snapshots.push_back({m.t, to_floats(at.profile.flux), to_floats(at.eps), to_floats(at.profile.d_h),
                                    to_floats(at.profile.port_d), to_floats(at.rate), to_floats(at.start_web)});
    });
    if (!marched) return std::move(marched).take_error();
    if (record.steps.empty()) return fail("the motor does not burn, so there is nothing to predict");
    record.max_passes = marched->max_passes;
    record.throat_d_end = marched->throat_d_end;
    record.end = marched->end;
    record.end_t = marched->end_t;
    record.end_pressure = marched->end_pressure;
    record.step_limit = marched->step_limit;
    record.exit_capped = marched->exit_capped;
    return record;
}

Result<PredictionResult> predict_erosive_burn(const Motor& motor, const BurnMap& map, const ErosiveModel& model,
                                              const PredictionSettings& settings) {
    if (settings.chamber_cstar && motor.propellant.cstar != settings.chamber_cstar) {
        // The whole prediction, baseline included, burns at the entered c*.
        Motor entered = motor;
        entered.propellant.cstar = settings.chamber_cstar;
        return predict_erosive_burn(entered, map, model, settings);
    }
    auto record = march_erosive_burn(motor, map, model, settings);
    if (!record) return std::move(record).take_error();
    return assemble_prediction(motor, map, model.descriptor(), settings, std::move(*record));
}

Result<PredictionResult> predict_design(const Motor& motor, const ErosiveModel& model,
                                        const PredictionSettings& settings, BurnMapMemo* maps) {
    auto map = validated_shared_map(motor, maps);
    if (!map) return std::move(map).take_error();
    return predict_erosive_burn(motor, **map, model, settings);
}

PredictionSettings prediction_settings_for_fit(std::string_view method, ParamValues params, ModelInputs inputs) {
    PredictionSettings settings;
    settings.inputs = std::move(inputs);
    settings.method = std::string(method);
    settings.params = std::move(params);
    return settings;
}

}  // namespace ketterly
