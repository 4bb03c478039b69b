#include "studies/study_commands.hpp"

#include "json/record.hpp"
#include "json/write.hpp"
#include "studies/progress_events.hpp"
#include "studies/study_results.hpp"
#include "studies/study_search.hpp"
#include "studies/sweep.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

std::string study_fault_text(std::string_view command, std::string_view what) {
    std::string text = "The study " + std::string(command) + " stopped without an answer because of an internal fault";
    if (!what.empty()) text += " (" + std::string(what) + ")";
    return text + ". Try again; if it keeps happening, please report it.";
}

Result<std::string> optimize_study(const Request& request, const StudyRun& run) {
    if (auto problem = validate_motor(request.motor)) return fail(*problem);
    auto result = optimize_design(request, run.context, single_stage_progress(run.app));
    if (!result) return std::move(result).take_error();
    return optimize_result_json_text(*result);
}

Result<std::string> sweep_study(const Request& request, const StudyRun& run) {
    auto points = study_sweep(request, run.context);
    if (!points) return std::move(points).take_error();
    return to_compact(write_list(*points, write_study_point));
}

Result<std::string> sensitivity_study(const SensitivityRequest& request, const StudyRun& run) {
    auto result = study_sensitivity(request, run.context.erosive);
    if (!result) return std::move(result).take_error();
    return to_compact(write_sensitivity_result(*result));
}

}  // namespace ketterly
