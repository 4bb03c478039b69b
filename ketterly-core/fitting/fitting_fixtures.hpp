#pragma once
// Firings made from a prediction, for the tests of fits and validations: the
// trace is the predicted head-end pressure sampled as a logger would, with
// ambient samples before ignition and after burnout.
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>

#include "ballistics/run_motor.hpp"
#include "ballistics/test_motors.hpp"
#include "erosive/erosive_model.hpp"
#include "fitting/selected_firing.hpp"
#include "fitting/trace_window.hpp"
#include "prediction/prediction_march.hpp"

namespace ketterly::fitting_fixtures {

// KNSB with the gas and solid properties Lenoir-Robillard needs.
inline ModelInputs knsb_inputs() {
    return ModelInputs{.cp_gas = 1700, .mu_gas = 6.5e-5, .Pr = 0.75, .T_flame = 1600, .T_surface = 700,
                       .T_initial = 293.15, .c_solid = 1300, .surface_roughness_m = 0.0, .rho_p = 1841};
}

// Four narrow-cored BATES grains whose port flux is high enough to erode.
inline Motor erosive_motor(double throat_d) {
    Motor m;
    m.name = "Narrow BATES";
    for (int i = 0; i < 4; ++i) m.grains.push_back(test_motors::bates_grain(0.054, 0.1, 0.016));
    m.nozzle.throat_d = throat_d;
    m.nozzle.exit_d = 0.03;
    m.propellant = test_motors::knsb();
    m.limits.resolution = Resolution::draft;
    return m;
}

inline std::vector<double> sampled_trace(const std::vector<PredictionStep>& steps, double dt, double p_amb) {
    const PredictedCurve curve(steps, p_amb);
    std::vector<double> samples(20, p_amb);
    for (size_t i = 0; static_cast<double>(i) * dt <= curve.total(); ++i)
        samples.push_back(curve.at(static_cast<double>(i) * dt));
    samples.insert(samples.end(), 20, p_amb);
    return samples;
}

// `inner` counting the stations it computes, and asking `stop_at_first` to
// stop at the first when given one.
struct CountingModel final : ErosiveModel {
    explicit CountingModel(const ErosiveModel& counted = lenoir_robillard_model(), const CancelToken* stop = nullptr)
        : inner(counted), stop_at_first(stop) {}
    const ErosiveModel& inner;
    const CancelToken* stop_at_first;
    mutable std::atomic<int> ratios{0};
    const MethodDescriptor& descriptor() const override { return inner.descriptor(); }
    RatioResult erosive_ratio(const StationInputs& in) const override {
        ++ratios;
        if (stop_at_first) stop_at_first->cancel();
        return inner.erosive_ratio(in);
    }
};

// The firing of `motor` as the model predicts it with these parameters.
inline SelectedFiring predicted_firing(const Motor& motor, const ErosiveModel& model, const ParamValues& params,
                                       std::string id, double dt = 0.001,
                                       const ModelInputs& inputs = knsb_inputs()) {
    const PredictionSettings settings = prediction_settings_for_fit(model.descriptor().code, params, inputs);
    auto map = motor_burn_map(motor);
    if (!map) throw std::runtime_error(map.error());
    auto marched = march_erosive_burn(motor, **map, model, settings);
    if (!marched) throw std::runtime_error(marched.error());
    SelectedFiring f;
    f.motor = motor;
    f.id = std::move(id);
    f.dt = dt;
    f.p_amb = motor.limits.ambient_pressure;
    f.p_head = sampled_trace(marched->steps, dt, f.p_amb);
    f.provenance = ProvenanceKind::synthetic;
    return f;
}

}  // namespace ketterly::fitting_fixtures
