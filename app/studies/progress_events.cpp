/*
 * Packs a search's count of evaluations and its best design into a JSON event for the page, and
 * adapts that to the callback a search takes.
 */
#include "studies/progress_events.hpp"

#include "json/write.hpp"
#include "studies/study_results.hpp"

namespace ketterly {

Json study_progress_payload(std::uint64_t evaluations, const StudyPoint& best, const std::optional<StudyStage>& stage) {
    OrderedJson out = OrderedJson::object();
    out["evaluations"] = evaluations;
    out["best"] = write_study_point(best);
    // Without a stage both keys are absent, not null.
    if (stage) {
        out["stage"] = stage->index;
        out["stages"] = stage->count;
    }
    return to_value(out);
}

bool emit_study_progress(const AppHandle& app, std::uint64_t evaluations, const StudyPoint& best,
                         const std::optional<StudyStage>& stage) {
    if (!app.emit) return false;
    return app.emit(kEventStudyProgress, study_progress_payload(evaluations, best, stage)).ok();
}

StudyProgress single_stage_progress(const AppHandle& app) {
    // The callback refers to app instead of copying it, so the handle must outlive it.
    return [&app](size_t evaluations, const StudyPoint& best) {
        (void)emit_study_progress(app, evaluations, best);  // a lost report never stops the study
    };
}

}  // namespace ketterly
