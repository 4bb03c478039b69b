#include "fitting/fitting_commands.hpp"

#include "eb/fitted_constants.hpp"
#include "firings/fit_json.hpp"
#include "firings/loaded_trace_json.hpp"
#include "firings/validation_report_json.hpp"
#include "fitting/calibration_run.hpp"
#include "fitting/fit_determinacy.hpp"
#include "fitting/validation_run.hpp"
#include "studies/progress_events.hpp"
#include "studies/study_runner.hpp"

namespace ketterly {

namespace {

Result<std::vector<LoadedTrace>> traces_arg(const CommandCall& call) {
    auto traces = read_loaded_traces(call.args.json("traces"));
    if (!traces) return fail(invalid_args_text(call.name, "traces", traces.error()));
    return traces;
}

Result<std::optional<Hardware>> hardware_arg(const CommandCall& call) {
    const Json& given = call.args.json("hardware");
    if (given.is_null()) return std::optional<Hardware>{};
    auto hardware = read_hardware(given);
    if (!hardware) return fail(invalid_args_text(call.name, "hardware", hardware.error()));
    return std::optional<Hardware>{std::move(*hardware)};
}

// A fit's report as the studies send theirs: the best constants are the
// point's values, its residual the point's curve error, and the search's
// phase the stage.
void emit_fit_progress(const AppHandle& app, const FitProgressReport& report) {
    StudyPoint best;
    for (const auto& [name, value] : report.best) best.values.push_back(value);
    best.ok = true;
    best.feasible = true;
    best.score = -report.best_rms;
    best.curve_error = report.best_rms;
    (void)emit_study_progress(app, report.evaluations, best, StudyStage{report.phase, FitProgressReport::phases});
}

// What the firings behind the fit determine, judged against its method's
// search ranges, and the sentences saying so, with their numbers in `units`.
OrderedJson determinacy_json(const Fit& fit, UnitSystem units) {
    return write_fit_determinacy(fit_determinacy(fit, method_fitted_constants(fit.method), units));
}

}  // namespace

CommandAnswer validate_erosive_command(const CommandCall& call) {
    auto traces = traces_arg(call);
    if (!traces) return CommandAnswer::error(traces.error());
    auto hardware = hardware_arg(call);
    if (!hardware) return CommandAnswer::error(hardware.error());
    const ValidationRequest request{call.args.motor(), std::move(*traces), call.args.number_or_null("tolerancePc"),
                                    call.args.run_in_or_null(), std::move(*hardware)};
    return run_study(call, [&](const StudyRun& run) -> Result<std::string> {
        // A validation has no best point; its reports count the firings the
        // method in hand has compared, and each method is a stage.
        auto reports = validate_erosive_body(run.app, request, &run.context.cancel,
                                             [&](uint64_t compared, std::size_t method, std::size_t methods) {
                                                 (void)emit_study_progress(run.app, compared, StudyPoint{},
                                                                           StudyStage{method, methods});
                                             });
        if (!reports) return std::move(reports).take_error();
        return write_validation_reports(*reports).dump();
    });
}

CommandAnswer calibrate_erosive_command(const CommandCall& call) {
    auto traces = traces_arg(call);
    if (!traces) return CommandAnswer::error(traces.error());
    auto hardware = hardware_arg(call);
    if (!hardware) return CommandAnswer::error(hardware.error());
    auto units = read_units_arg(call.name, call.args.json("units"));
    if (!units) return CommandAnswer::error(units.error());
    const CalibrationRequest request{call.args.motor(), call.args.text("method"), std::move(*traces),
                                     call.args.run_in_or_null(), std::move(*hardware)};
    return run_study(call, [&](const StudyRun& run) -> Result<std::string> {
        auto fit = calibrate_erosive_body(run.app, request, &run.context.cancel,
                                          [&](const FitProgressReport& report) { emit_fit_progress(run.app, report); });
        if (!fit) return std::move(fit).take_error();
        // The page shows what the fit's determinacy says; the record itself
        // is what comes back to be sent.
        OrderedJson answer = write_fit(*fit);
        answer["determinacy"] = determinacy_json(*fit, *units);
        return answer.dump();
    });
}

CommandAnswer fit_determinacy_command(const CommandCall& call) {
    auto fit = read_fit(call.args.json("fit"));
    if (!fit) return CommandAnswer::error(invalid_args_text(call.name, "fit", fit.error()));
    auto units = read_units_arg(call.name, call.args.json("units"));
    if (!units) return CommandAnswer::error(units.error());
    return CommandAnswer::value(determinacy_json(*fit, *units));
}

}  // namespace ketterly
