/*
 * Runs each study on a request already read from the command's arguments and writes the outcome as
 * JSON text. The study bodies share one shape: call the core, hand its error back as it stands, or
 * serialize the value. A stopped study is a normal answer, not an error.
 */
#include "studies/study_commands.hpp"

#include "json/record.hpp"
#include "json/write.hpp"
#include "studies/progress_events.hpp"
#include "studies/study_results.hpp"
#include "studies/study_search.hpp"
#include "studies/sweep.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

// An empty what drops the parenthesis; "out of memory" would end the first sentence with "fault
// (out of memory)."
std::string study_fault_text(std::string_view command, std::string_view what) {
    std::string text = "The study " + std::string(command) + " stopped without an answer because of an internal fault";
    if (!what.empty()) text += " (" + std::string(what) + ")";
    return text + ". Try again; if it keeps happening, please report it.";
}

Result<std::string> optimize_study(const Request& request, const StudyRun& run) {
    // Comes before the search, so a refused motor sends no progress.
    if (auto problem = validate_motor(request.motor)) return fail(*problem);
    auto result = optimize_design(request, run.context, single_stage_progress(run.app));
    if (!result) return std::move(result).take_error();
    return optimize_result_json_text(*result);
}

Result<std::string> sweep_study(const Request& request, const StudyRun& run) {
    auto points = study_sweep(request, run.context);
    if (!points) return std::move(points).take_error();
    return sweep_json_text(*points);
}

namespace {

// Each report as a "study-progress" event naming its run of the search.
StagedProgress staged_events(const AppHandle& app) {
    return [&app](size_t stage, size_t stages, size_t evaluations, const StudyPoint& best) {
        // Stages count from 0: the second of three candidates sends stage 1, stages 3. One that
        // runs no search sends nothing, so numbers can be skipped. A failed send is ignored and
        // the study goes on.
        emit_study_progress(app, evaluations, best, StudyStage{stage, stages});
    };
}

}  // namespace

Result<std::string> compare_study(const CompareRequest& request, const StudyRun& run) {
    auto rows = study_compare(request, run.context, staged_events(run.app));
    if (!rows) return std::move(rows).take_error();
    return compare_rows_json_text(*rows);
}

Result<std::string> tradeoff_study(const TradeoffRequest& request, const StudyRun& run) {
    auto entries = study_tradeoff(request, run.context, staged_events(run.app));
    // The search count comes from the request because entries can be fewer: five points stopped
    // before the start answer 5 searches and no entries.
    if (!entries) return std::move(entries).take_error();
    // A Stop seen by then cut a search short or kept one from starting, as
    // a search's own result counts it.
    return tradeoff_json_text(*entries, tradeoff_search_count(request.points), run.context.cancel.cancelled());
}

// Only reads the values; a grain index past the last one is refused later, by flux_taper.
Result<FluxTaperRequest> flux_taper_call(const CommandCall& call) {
    const Args& args = call.args;
    return FluxTaperRequest{args.motor(), args.integer("grain"), args.number("target"), args.number("minCoreD"),
                            args.integer("points")};
}

Result<std::string> flux_taper_study(const FluxTaperRequest& request, const StudyRun& run) {
    auto result = flux_taper(request, run.context.cancel);
    if (!result) return std::move(result).take_error();
    return flux_taper_json_text(*result);
}

Result<std::string> sensitivity_study(const SensitivityRequest& request, const StudyRun& run) {
    auto result = study_sensitivity(request, run.context.erosive);
    if (!result) return std::move(result).take_error();
    return to_compact(write_sensitivity_result(*result));
}

CommandAnswer study_cancel_command(const CommandCall& call) {
    // Studies still waiting their turn start stopped, while later requests are untouched. The
    // answer is null even when nothing was running.
    if (call.app.state) call.app.state->studies.cancel_all();
    return CommandAnswer::value(nullptr);
}

}  // namespace ketterly
