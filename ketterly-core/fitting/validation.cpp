/*
 * Runs a method with its default constants on each firing and judges the result against the
 * measured trace. For each firing it marches the burn, derives the early window from that
 * prediction, lays the predicted curve over the trace and stores one row. The rows are merged into
 * one report holding the worst error, the cautions and an overall verdict. A refusal at any firing
 * discards the rows gathered so far.
 */
#include "fitting/validation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ballistics/run_motor.hpp"
#include "fitting/method_params.hpp"
#include "fitting/trace_window.hpp"
#include "prediction/prediction_march.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// The slack admits a logger whose interval is slightly long: 0.00101 s gives 990.1 and passes,
// 0.00102 s gives 980.4 and is refused.
constexpr double kSlowestRate = 990.0;  // samples a second; the message asks for 1000

// Signed, so a negative result means the model reads low: 4.5 predicted against 5 measured is -10.
// A measured value not above zero gives 0 instead of a division by it.
double error_pc(double predicted, double measured) {
    return measured > 0.0 ? (predicted - measured) * 100.0 / measured : 0.0;
}

// Needs a row whose errors are already filled in.
std::vector<std::string> firing_cautions(const MethodDescriptor& d, const SelectedFiring& f,
                                         const TestValidation& row, double tolerance) {
    std::vector<std::string> out;
    if (f.provenance == ProvenanceKind::synthetic || f.provenance == ProvenanceKind::fictitious)
        out.push_back("The firings are synthetic, so this validation says the model agrees with another model's "
                      "arithmetic. It is a test of the pipe, not of the propellant.");
    else if (f.provenance == ProvenanceKind::unknown)
        out.push_back("At least one firing has no test record, so Ketterly cannot tell whether it was measured. Keep "
                      "each firing beside its Tamsel record.");
    if (!d.verification.citation_checked)
        out.push_back(std::string(d.code) +
                      "'s citation has not been compared with its paper, so what was validated is Ketterly's reading "
                      "of the method.");
    // Only the low side is cautioned. At a tolerance of 10, an error of -12 adds this text, while
    // +12 fails the row without it.
    if (row.peak_error_pc < -tolerance)
        out.push_back(std::string(d.code) + " under-predicts the peak on " + f.id +
                      ", which is the unsafe direction: a motor designed to this model would run hotter than it says.");
    return out;
}

}  // namespace

std::string compared_window_caution(const std::vector<TestValidation>& rows) {
    double shortest = std::numeric_limits<double>::infinity(), longest = 0.0;
    for (const TestValidation& row : rows) {
        shortest = std::min(shortest, row.window_s.second);
        longest = std::max(longest, row.window_s.second);
    }
    // Without rows the shortest end is still infinite, so 0 is printed in its place.
    const std::string from = fixed_decimals(rows.empty() ? 0.0 : shortest, 3), to = fixed_decimals(longest, 3);
    const std::string where =
        "where the predicted port-to-throat ratio passes 3 or 40% of the web is burned (21 samples at least)";
    // The rounded texts are compared, not the numbers, so ends of 0.1231 and 0.1234 both read
    // 0.123 and are reported as one.
    const std::string span = from == to ? "from ignition to " + to + " s, " + where
                                        : "from ignition to " + where + ", which is " + from + " s to " + to +
                                              " s depending on the firing";
    return "Compared over the early, erosive window only: " + span +
           ". Later in the burn every model agrees, so including it would make any model look validated.";
}

// The window must lie within the trace, which early_window ensures by capping its last index.
TestValidation compare_with_trace(const SelectedFiring& f, TraceWindow window, const PredictedCurve& curve,
                                  double tolerance_pc) {
    TestValidation row;
    row.test_id = f.id;
    for (std::size_t s = window.first; s <= window.last; ++s) {
        const double measured = f.p_head[s];
        // Time zero is the window's first sample, so the moment the trace crosses the burn
        // threshold is matched with the start of the prediction. Samples after the predicted burn
        // are compared with ambient pressure.
        const double predicted = curve.at(static_cast<double>(s - window.first) * f.dt);
        if (measured > row.measured_peak_pa) row.measured_peak_pa = measured;
        if (predicted > row.predicted_peak_pa) row.predicted_peak_pa = predicted;
        // Both integrals sum pressure times the same interval over the same samples, so the two
        // are formed alike.
        row.measured_integral_pa_s += measured * f.dt;
        row.predicted_integral_pa_s += predicted * f.dt;
    }
    row.samples = window.samples();
    // Samples span one interval fewer than their count: 21 samples at 0.001 s cover 0.020 s.
    row.window_s = {0.0, static_cast<double>(row.samples - 1) * f.dt};
    row.peak_error_pc = error_pc(row.predicted_peak_pa, row.measured_peak_pa);
    row.integral_error_pc = error_pc(row.predicted_integral_pa_s, row.measured_integral_pa_s);
    // A peak error that is not a number fails.
    row.pass = std::abs(row.peak_error_pc) <= tolerance_pc;
    return row;
}

// validate_erosive_model uses the tolerance it is handed as it stands, so an optional or unusable
// one has to be resolved here beforehand.
double validation_tolerance(std::optional<double> given) {
    if (given && std::isfinite(*given) && *given > 0.0) return *given;
    return kDefaultTolerancePc;
}

std::optional<std::string> check_validation_sample_rate(const std::vector<SelectedFiring>& firings,
                                                        std::string_view run, std::string_view use) {
    // Stops at the first firing refused, so the message names that one even if later firings are
    // slow too.
    for (const auto& f : firings) {
        // Without a positive interval the samples have no times to compare at.
        if (!(f.dt > 0.0)) return f.id + ": the trace has no sample interval.";
        const double rate = 1.0 / f.dt;
        if (rate < kSlowestRate)
            return f.id + " was recorded at " + fixed_decimals(rate, 0) + " samples a second per channel, and " +
                   std::string(run) +
                   " needs at least 1000: the early erosive part of a small motor's burn lasts a few tenths of a "
                   "second, which leaves too few samples to " +
                   std::string(use) + ". Record erosive firings on a faster logger.";
    }
    return std::nullopt;
}

Result<ValidationReport> validate_erosive_model(const ErosiveModel& model, bool calibrated, const ModelInputs& inputs,
                                                const std::vector<SelectedFiring>& firings, double tolerance_pc,
                                                const CancelToken* stop, const std::function<void()>& compared) {
    // Every trace is checked before any burn is marched, so a slow one at the end of the list is
    // refused at once.
    if (auto slow = check_validation_sample_rate(firings)) return fail(std::move(*slow));
    const MethodDescriptor& d = model.descriptor();
    const std::string code(d.code);
    ValidationReport report;
    bool first = true;
    for (const SelectedFiring& f : firings) {
        if (stop && stop->cancelled()) return fail(std::string(kValidationStoppedText));
        // This test and the next sit inside the loop, so an empty list of firings gets its own
        // message after the loop, whatever the method.
        if (!d.computes)
            return fail(code + " computes nothing in Ketterly, so there is no prediction to compare. " +
                        std::string(d.summary));
        if (calibrated)
            return fail(code +
                        " is calibrated, not validated: its constants come from fitting these very firings, so "
                        "comparing its prediction with them would be circular. Calibrate it instead, and the residual "
                        "of that fit is what says how well it did.");
        // Empty maps leave the descriptor's defaults. These values are what the report shows; the
        // march takes its settings from the call below, which is likewise given no overrides.
        const ResolvedParams params = resolve_method_params(d.params, {}, {});
        PredictionSettings settings = prediction_settings_for_fit(d.code, {}, inputs);
        // The stop reaches into the firing's march, not only between firings.
        settings.stop = stop;
        auto map = motor_burn_map(f.motor);
        if (!map) return std::move(map).take_error();
        auto marched = march_erosive_burn(f.motor, **map, model, settings);
        // Asked before the march's own error is looked at, so a run cut short by the stop is
        // reported as stopped and not as a failed prediction.
        if (stop && stop->cancelled()) return fail(std::string(kValidationStoppedText));
        if (!marched) return std::move(marched).take_error();
        if (marched->steps.empty()) return fail("The prediction produced no steps, so there is nothing to compare.");
        // The cut-off comes from the prediction, not the trace, so the window can differ in length
        // from firing to firing.
        const double t_end = early_erosive_window_end(f.motor, marched->throat_d, marched->steps, marched->snapshots);

        const auto burn = burn_window(f.p_head, f.p_amb);
        if (!burn) return fail(f.id + ": the trace never rises above ambient, so there is nothing to compare.");
        // Both windows are indices into the full trace, so the full sample count is passed and not
        // the length of the burn.
        const TraceWindow window = early_window(*burn, f.p_head.size(), t_end, f.dt);
        // The curve refers to the steps held by marched, so marched must stay alive and unmoved
        // until the row is made. Outside the burn it uses the motor's ambient pressure, while the
        // trace's threshold above used the firing's own.
        const PredictedCurve curve(marched->steps, f.motor.limits.ambient_pressure);

        TestValidation row = compare_with_trace(f, window, curve, tolerance_pc);
        const auto cautions = firing_cautions(d, f, row, tolerance_pc);

        // Taken before the row is moved into the report further down.
        const double abs_error = std::abs(row.peak_error_pc);
        // The first firing fills in the fields shared by the whole report; later ones only update
        // the worst error, the cautions and the provenance.
        if (first) {
            report.method = code;
            report.method_version = std::string(d.version);
            report.tolerance_pc = tolerance_pc;
            report.params_used = params.numbers;
            report.settings_used = params.texts;
            report.window = "early_erosive";
            report.worst_error_pc = std::isnan(abs_error) ? 0.0 : abs_error;
            report.provenance = f.provenance;
            report.cautions = cautions;
            first = false;
        } else {
            if (abs_error > report.worst_error_pc) report.worst_error_pc = abs_error;
            // Cautions with identical text are kept once, in the order they first appeared. Those
            // that name a firing differ by its id and so remain separate.
            for (const auto& c : cautions)
                if (std::find(report.cautions.begin(), report.cautions.end(), c) == report.cautions.end())
                    report.cautions.push_back(c);
            // Keeps whichever provenance ranks higher in the enumeration's order, so reordering
            // its values would change what is reported.
            report.provenance = std::max(report.provenance, f.provenance);
        }
        report.per_test.push_back(std::move(row));
        // Called once the row is stored, so a firing that ends in a refusal is not counted as
        // compared.
        if (compared) compared();
    }
    // The flag is still set only if the loop never ran.
    if (first) return fail("A validation needs at least one erosive firing to compare against.");
    // One window for the whole report, said before what the firings showed.
    report.cautions.insert(report.cautions.begin(), compared_window_caution(report.per_test));
    // One failing row is enough to deny validation. An empty list, for which all_of would be true,
    // has already been refused.
    report.validated = std::all_of(report.per_test.begin(), report.per_test.end(), [](const auto& r) { return r.pass; });
    return report;
}

}  // namespace ketterly
