#pragma once
// Every erosive method that computes, run on one design side by side against
// the same no-erosion baseline: how far the methods agree at ignition and at
// the peak, and which of them could not predict and why.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "ballistics/run_memo.hpp"
#include "design/motor.hpp"
#include "erosive/model_inputs.hpp"
#include "prediction/prediction_settings.hpp"
#include "support/result.hpp"

namespace ketterly {

using TimePressure = std::array<double, 2>;  // s, Pa

struct ComparedModel {
    std::string method;
    std::string method_name;
    double p_ignition_pa = 0.0;
    double p_ignition_ratio = 0.0;
    double peak_pressure_pa = 0.0;
    double peak_pressure_ratio = 0.0;
    double peak_eps = 0.0;
    double peak_eps_z = 0.0;
    double burn_time_s = 0.0;
    double total_impulse_n_s = 0.0;
    std::vector<TimePressure> curve;
    std::vector<float> eps_along;
    std::vector<std::string> cautions;
};

struct ModelComparison {
    double baseline_p_ignition_pa = 0.0;
    double baseline_peak_pressure_pa = 0.0;
    std::vector<TimePressure> baseline_curve;
    std::vector<double> stations;
    std::vector<ComparedModel> models;                       // in registry order
    std::vector<std::pair<std::string, std::string>> refused;  // failed predictions, then methods that compute nothing
    double spread_pc = 0.0;
};

// The design is validated first and its burn map and baseline built once
// (or taken from `memo`, which keeps this design's); each computing method but
// M-SRV then runs from that baseline with the first erosive set of the
// propellant for its code and the inputs gathered once by the caller. A
// method that fails goes into `refused`; only a design that cannot be
// simulated at all fails the comparison. `field_facts` names the inputs in
// each row's notes as a single prediction names them.
Result<ModelComparison> compare_models_body(const Motor& motor, const ModelInputs& inputs,
                                            InputFieldLookup field_facts = nullptr, RunMemo* memo = nullptr);

// Largest minus smallest of the ratios above 0, in percentage points; 0 with
// fewer than two.
double ignition_spread_pc(const std::vector<ComparedModel>& rows);

std::string model_comparison_json_text(const ModelComparison& comparison);

}  // namespace ketterly
