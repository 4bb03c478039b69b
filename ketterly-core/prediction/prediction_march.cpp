/*
 * Runs a motor at an erosive method's burn rates and gathers what a prediction needs from the run.
 * predict_design gets a baseline run first, then gives its map and throat to erosive_record, whose
 * callback collects station values during the march, and hands both runs to assemble_prediction.
 * march_erosive_burn uses erosive_record alone. If an entered c* differs from the propellant's,
 * both call themselves again with a changed copy of the motor, so that baseline and method burn at
 * one c*.
 */
#include "prediction/prediction_march.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "propellant/gas_properties.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

constexpr double kGasConstant = 8314.462618;  // J/(kmol K)

// The momentum pressure drop from head to aft end at aft flux `g_aft`; none
// when the gas density cannot be worked out.
std::optional<double> head_to_aft_drop(const Propellant& prop, double pressure, double g_aft) {
    // Zero is a known drop, while nullopt below means unknown; only a known drop gives a step its
    // aft pressure.
    if (pressure <= 0.0 || g_aft <= 0.0) return 0.0;
    const GasStation* chamber = chamber_station(prop);
    double molar_mass = prop.molar_mass;
    if (chamber && chamber->gas_molar_mass > 0.0 && std::isfinite(chamber->gas_molar_mass))
        molar_mass = chamber->gas_molar_mass;
    if (!(molar_mass > 0.0 && std::isfinite(molar_mass))) return std::nullopt;
    if (!(prop.chamber_t > 0.0 && std::isfinite(prop.chamber_t))) return std::nullopt;
    // Ideal gas law. At 4 MPa, 40 kg/kmol and 1600 K the density is about 12.03 kg/m3; an aft flux
    // of 300 kg/(m2 s) then gives 90000 / 12.03, about 7480 Pa, or three quarters of that with a
    // condensed fraction of 0.25.
    const double density = pressure / (kGasConstant / molar_mass * prop.chamber_t);
    // A NaN pressure gets past the first test, because NaN <= 0 is false, and is stopped by this
    // negated comparison.
    if (!(density > 0.0)) return std::nullopt;
    // Stays zero, which leaves the full drop, unless the chamber station has a fraction from 0 up
    // to but not including 1.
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


// The result points at the model and at parts of the settings instead of copying them, so both
// must outlive the run.
MarchRates erosive_rates(const Motor& motor, const ErosiveModel& model, const PredictionSettings& settings) {
    MarchRates rates;
    rates.model = &model;
    rates.inputs = &settings.inputs;
    rates.params = &settings.params;
    // A length of zero, below zero or not finite counts as not given: 0.0 with two grains of 0.1 m
    // yields 0.2 m.
    if (settings.port_length && *settings.port_length > 0.0 && std::isfinite(*settings.port_length)) {
        rates.port_length = *settings.port_length;
    } else {
        for (const auto& g : motor.grains) rates.port_length += g.length;
    }
    rates.settle_tolerance = settings.settle_tolerance;
    rates.pass_limit = settings.pass_limit;
    rates.stop = settings.stop;
    return rates;
}

// The run at the method's rates from `throat` (sized by the run itself when
// none), with what a prediction keeps of each step's stations.
Result<MarchRecord> erosive_record(const Motor& motor, const BurnMap& map, const ErosiveModel& model,
                                   const PredictionSettings& settings, std::optional<SizedThroat> throat) {
    const Propellant& prop = motor.propellant;
    MarchRecord record;
    // One flag for each slice of the map, indexed by station in the callback.
    record.caution.assign(map.slices.size(), 0);
    std::vector<std::optional<double>> drops;
    RunRequest request;
    request.rates = erosive_rates(motor, model, settings);
    request.flux_snapshots = false;
    request.from.map = &map;
    request.throat = throat;
    // Runs inside run_motor and captures locals by reference. The loop after the run pairs
    // drops[i] with steps[i], so it relies on one call per step, in step order.
    request.observe = [&](const MarchStep& m, const MarchStations& at) {
        const double g_aft = at.profile.flux.empty() ? 0.0 : at.profile.flux.back();
        drops.push_back(head_to_aft_drop(prop, m.pressure, g_aft));
        // Flags are never cleared: a single step at or above the limit marks the station for the
        // whole burn.
        for (size_t j = 0; j < at.profile.flux.size(); ++j)
            if (at.profile.flux[j] >= settings.caution_flux) record.caution[j] = 1;
        record.snapshots.push_back({m.t, to_floats(at.profile.flux), to_floats(at.eps), to_floats(at.profile.d_h),
                                    to_floats(at.profile.port_d), to_floats(at.rate), to_floats(at.start_web)});
    };
    auto run = run_motor(motor, request);
    if (!run) return std::move(run).take_error();
    record.steps = std::move(run->result.steps);
    // A run can succeed without taking a step. Refusing it here means that a returned record has
    // at least one step.
    if (record.steps.empty()) return fail("the motor does not burn, so there is nothing to predict");
    for (size_t i = 0; i < record.steps.size() && i < drops.size(); ++i) {
        PredictionStep& step = record.steps[i];
        step.dp_head_to_aft = drops[i];
        // Held at zero: a pressure of 5 kPa with a drop of 7 kPa gives 0, not -2 kPa.
        if (step.dp_head_to_aft) step.p_aft = std::max(step.pressure - *step.dp_head_to_aft, 0.0);
    }
    const MarchOutcome& marched = run->march;
    record.max_passes = marched.max_passes;
    record.throat_d = run->throat.diameter;
    record.throat_d_end = marched.throat_d_end;
    record.end = marched.end;
    record.end_t = marched.end_t;
    record.end_pressure = marched.end_pressure;
    record.step_limit = marched.step_limit;
    record.exit_capped = marched.exit_capped;
    return record;
}

// The design as the prediction burns it: at the entered c* when one is set.
Motor at_entered_cstar(const Motor& motor, const PredictionSettings& settings) {
    // Works on a copy, so the caller's motor keeps its own c*. The entered value is dereferenced
    // without a test; call this only after cstar_entered has returned true.
    Motor entered = motor;
    entered.propellant.cstar = *settings.chamber_cstar;
    return entered;
}

// The comparison is exact. The repeated calls below end because the copied motor's c* compares
// equal to the entered one.
bool cstar_entered(const Motor& motor, const PredictionSettings& settings) {
    return settings.chamber_cstar && motor.propellant.cstar != settings.chamber_cstar;
}

}  // namespace

Result<MarchRecord> march_erosive_burn(const Motor& motor, const BurnMap& map, const ErosiveModel& model,
                                       const PredictionSettings& settings) {
    if (cstar_entered(motor, settings)) return march_erosive_burn(at_entered_cstar(motor, settings), map, model, settings);
    return erosive_record(motor, map, model, settings, std::nullopt);
}

Result<PredictionResult> predict_design(const Motor& motor, const ErosiveModel& model,
                                        const PredictionSettings& settings, const MapSource& from,
                                        const StandardRunSource& standard) {
    const bool standard_named = standard.run || standard.memo;
    // The whole prediction, baseline included, burns at the entered c*.
    if (cstar_entered(motor, settings)) {
        const Motor entered = at_entered_cstar(motor, settings);
        // Leaves out the standard source, so the inner call runs a baseline of its own, with its
        // map still taken as `from` says.
        if (!standard_named) return predict_design(entered, model, settings, from);
        // A lent map skips the validation a map of its own would have had.
        if (standard.run)
            if (auto problem = validate_motor(entered)) return fail(std::move(*problem));
        // Passes a map source and no standard run: a run made at another c* cannot serve as this
        // baseline.
        return predict_design(entered, model, settings, map_source_of(standard));
    }
    // Shared ownership covers both a kept run and a new one, and holds the run whose map and
    // throat are used below until the prediction is assembled.
    std::shared_ptr<const MotorRun> baseline;
    if (standard_named) {
        auto kept = standard_run(motor, standard);
        if (!kept) return std::move(kept).take_error();
        baseline = std::move(*kept);
    } else {
        // The stop reaches the baseline's march as well as the method's.
        auto run = run_motor(motor, {.rates = {.stop = settings.stop}, .from = from});
        if (!run) return std::move(run).take_error();
        baseline = std::make_shared<const MotorRun>(std::move(*run));
    }
    // The method's run starts from the baseline's throat: sized and its
    // erosion resolved once for both.
    auto record = erosive_record(motor, *baseline->map, model, settings, baseline->throat);
    if (!record) return std::move(record).take_error();
    // The record is moved in and must not be used afterwards; the baseline is only lent.
    return assemble_prediction(motor, *baseline, model.descriptor(), settings, std::move(*record));
}

// Settings not assigned here keep their defaults. The method name is merely stored: the rates come
// from the model object passed to the march, so the caller has to keep the two in step.
PredictionSettings prediction_settings_for_fit(std::string_view method, ParamValues params, ModelInputs inputs) {
    PredictionSettings settings;
    settings.inputs = std::move(inputs);
    settings.method = std::string(method);
    settings.params = std::move(params);
    return settings;
}

}  // namespace ketterly
