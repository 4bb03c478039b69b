#include "fitting/fitting_commands.hpp"

#include "firings/fit_json.hpp"
#include "firings/loaded_trace_json.hpp"
#include "firings/validation_report_json.hpp"
#include "fitting/calibration_run.hpp"
#include "fitting/validation_run.hpp"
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

}  // namespace

CommandAnswer validate_erosive_command(const CommandCall& call) {
    auto traces = traces_arg(call);
    if (!traces) return CommandAnswer::error(traces.error());
    auto hardware = hardware_arg(call);
    if (!hardware) return CommandAnswer::error(hardware.error());
    const ValidationRequest request{call.args.motor(), std::move(*traces), call.args.number_or_null("tolerancePc"),
                                    call.args.run_in_or_null(), std::move(*hardware)};
    auto reports = validate_erosive_body(call.app, request);
    if (!reports) return CommandAnswer::error(reports.error());
    return CommandAnswer::value(write_validation_reports(*reports));
}

CommandAnswer calibrate_erosive_command(const CommandCall& call) {
    auto traces = traces_arg(call);
    if (!traces) return CommandAnswer::error(traces.error());
    auto hardware = hardware_arg(call);
    if (!hardware) return CommandAnswer::error(hardware.error());
    const CalibrationRequest request{call.args.motor(), call.args.text("method"), std::move(*traces),
                                     call.args.run_in_or_null(), std::move(*hardware)};
    return run_study(call, [&](const StudyRun& run) -> Result<std::string> {
        auto fit = calibrate_erosive_body(run.app, request, &run.context.cancel);
        if (!fit) return std::move(fit).take_error();
        return write_fit(*fit).dump();
    });
}

}  // namespace ketterly
