/*
 * Runs one motor through the erosive models that can compute it and sets each result beside the
 * standard simulation. compare_models_body makes the baseline run first, hands that run to every
 * prediction, and collects a row for each success and a reason for each refusal. The spread is
 * taken from the finished rows, and model_comparison_json_text writes the whole as compact JSON.
 * Pressures are compared as ratios to the baseline, where 0 stands for no usable baseline.
 */
#include "prediction/model_comparison.hpp"

#include <algorithm>

#include "ballistics/run_memo.hpp"
#include "erosive/erosive_model.hpp"
#include "json/compact_text.hpp"
#include "prediction/prediction_curves.hpp"
#include "prediction/prediction_march.hpp"
#include "propellant/erosive_set_json.hpp"

namespace ketterly {

namespace {

// Without a positive baseline the ratio is 0 instead of an infinity or NaN, and ignition_spread_pc
// leaves such a row out.
double ratio_to(double value, double baseline) { return baseline > 0.0 ? value / baseline : 0.0; }

// A template because it serves both the baseline's steps and a prediction's; it needs only t and
// pressure from them.
template <class Step>
std::vector<TimePressure> thinned_curve(const std::vector<Step>& steps) {
    std::vector<TimePressure> curve;
    const size_t k = thinning_stride(steps.size(), kComparisonCurvePoints);
    // The stride must be at least 1 or the loop would not end. The last step is kept only if the
    // stride lands on it: with a stride of 3, ten steps give 0, 3, 6 and 9, and eleven give the
    // same four.
    for (size_t i = 0; i < steps.size(); i += k) curve.push_back({steps[i].t, steps[i].pressure});
    return curve;
}

// A propellant with no set for this method gives empty parameters, not a failure; predict_design
// then decides what to do with them.
ParamValues params_for(const Propellant& propellant, std::string_view code) {
    const ErosiveSet* set = erosive_set_for(propellant, code);
    return set ? split_erosive_params(*set) : ParamValues{};
}

void append_pair(std::string& out, const TimePressure& p) {
    out += '[';
    append_json_number(out, p[0]);
    out += ',';
    append_json_number(out, p[1]);
    out += ']';
}

// No commas are written between the fields here; that is left to the helpers, so a field added by
// hand must see to its own.
void append_row(std::string& out, const ComparedModel& m) {
    out += '{';
    open_field(out, "method");
    append_json_string(out, m.method);
    open_field(out, "method_name");
    append_json_string(out, m.method_name);
    append_number_field(out, "p_ignition_pa", m.p_ignition_pa);
    append_number_field(out, "p_ignition_ratio", m.p_ignition_ratio);
    append_number_field(out, "peak_pressure_pa", m.peak_pressure_pa);
    append_number_field(out, "peak_pressure_ratio", m.peak_pressure_ratio);
    append_number_field(out, "peak_eps", m.peak_eps);
    append_number_field(out, "peak_eps_z", m.peak_eps_z);
    append_number_field(out, "burn_time_s", m.burn_time_s);
    append_number_field(out, "total_impulse_n_s", m.total_impulse_n_s);
    append_list_field(out, "curve", m.curve, append_pair);
    append_f32_list_field(out, "eps_along", m.eps_along);
    append_list_field(out, "cautions", m.cautions, append_json_string);
    out += '}';
}

}  // namespace

// The gap between the highest and lowest ignition ratio, in percent of the baseline: ratios of
// 1.10 and 1.35 give 25.
double ignition_spread_pc(const std::vector<ComparedModel>& rows) {
    std::vector<double> ratios;
    for (const auto& row : rows)
        if (row.p_ignition_ratio > 0.0) ratios.push_back(row.p_ignition_ratio);
    // One ratio has nothing to differ from, and minmax must not be given an empty range.
    if (ratios.size() < 2) return 0.0;
    const auto [lo, hi] = std::ranges::minmax(ratios);
    return (hi - lo) * 100.0;
}

// Only a failed standard run fails the whole comparison. A method that fails on its own is listed
// in `refused` and the others go on.
Result<ModelComparison> compare_models_body(const Motor& motor, const ModelInputs& inputs,
                                            InputFieldLookup field_facts, RunMemo* memo) {
    // A design that cannot be simulated is refused here, as a single
    // prediction would refuse it, rather than half-compared; the methods then
    // share its burn map and its baseline.
    auto simulated = standard_run(motor, {.memo = memo});
    if (!simulated) return std::move(simulated).take_error();
    // These references reach into what `simulated` holds, so it has to outlive the loop below,
    // which passes the run on by address.
    const MotorRun& standard = **simulated;
    const SimResult& baseline = standard.result;

    ModelComparison out;
    // A run without steps has no first pressure; the 0 makes every ignition ratio 0 and so the
    // spread as well.
    out.baseline_p_ignition_pa = baseline.steps.empty() ? 0.0 : baseline.steps.front().pressure;
    out.baseline_peak_pressure_pa = baseline.summary.peak_pressure;
    out.baseline_curve = thinned_curve(baseline.steps);
    out.stations = baseline.stations;

    for (const ErosiveModel* model : computing_models()) {
        const MethodDescriptor& d = model->descriptor();
        // Passed over in this loop with neither a row nor a refusal.
        if (d.code == "M-SRV") continue;
        PredictionSettings settings;
        settings.inputs = inputs;
        settings.method = std::string(d.code);
        // The settings are built afresh for each method, so one method's parameters cannot carry
        // over to the next.
        settings.params = params_for(motor.propellant, d.code);
        settings.field_facts = field_facts;
        auto prediction = predict_design(motor, *model, settings, {}, {.run = &standard});
        if (!prediction) {
            out.refused.emplace_back(std::string(d.code), prediction.error());
            continue;
        }
        const PredictionResult& p = *prediction;
        ComparedModel row;
        row.method = std::string(d.code);
        row.method_name = std::string(d.name);
        row.p_ignition_pa = p.steps.empty() ? 0.0 : p.steps.front().pressure;
        row.p_ignition_ratio = ratio_to(row.p_ignition_pa, out.baseline_p_ignition_pa);
        row.peak_pressure_pa = p.summary.peak_pressure;
        row.peak_pressure_ratio = ratio_to(row.peak_pressure_pa, out.baseline_peak_pressure_pa);
        row.peak_eps = p.summary.peak_eps;
        row.peak_eps_z = p.summary.peak_eps_z;
        row.burn_time_s = p.summary.burn_time;
        row.total_impulse_n_s = p.summary.total_impulse;
        row.curve = thinned_curve(p.steps);
        // The profile along the grain comes from the first snapshot; without snapshots the list
        // stays empty.
        if (!p.snapshots.empty()) row.eps_along = p.snapshots.front().eps;
        row.cautions = p.cautions;
        out.models.push_back(std::move(row));
    }
    // Models that do not compute are added after the refusals from the loop above, so `refused`
    // holds failed predictions first.
    for (const ErosiveModel* model : all_models()) {
        const MethodDescriptor& d = model->descriptor();
        if (d.computes) continue;
        out.refused.emplace_back(std::string(d.code),
                                 "it is provisional; Ketterly shows what it would need, and has no equations to "
                                 "compute it with.");
    }
    // Needs all the rows, so it follows the loops.
    out.spread_pc = ignition_spread_pc(out.models);
    return out;
}

std::string model_comparison_json_text(const ModelComparison& c) {
    std::string out = "{";
    append_number_field(out, "baseline_p_ignition_pa", c.baseline_p_ignition_pa);
    append_number_field(out, "baseline_peak_pressure_pa", c.baseline_peak_pressure_pa);
    append_list_field(out, "baseline_curve", c.baseline_curve, append_pair);
    append_list_field(out, "stations", c.stations, [](std::string& o, double z) { append_json_number(o, z); });
    append_list_field(out, "models", c.models, append_row);
    // Each refusal is a two-element array, the method's code and then the reason, not an object
    // with named fields.
    append_list_field(out, "refused", c.refused, [](std::string& o, const std::pair<std::string, std::string>& r) {
        o += '[';
        append_json_string(o, r.first);
        o += ',';
        append_json_string(o, r.second);
        o += ']';
    });
    append_number_field(out, "spread_pc", c.spread_pc);
    out += '}';
    return out;
}

}  // namespace ketterly
