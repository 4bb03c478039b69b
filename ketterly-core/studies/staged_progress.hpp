#pragma once
// Progress of a study that runs the search several times (one run per grain
// type, per trade-off level): each report names the run that made it.
#include <cstddef>
#include <functional>

#include "studies/point_evaluation.hpp"
#include "studies/study_request.hpp"
#include "studies/study_search.hpp"

namespace ketterly {

// Called on the study's thread: run `stage` of `stages`, with the search's
// count of points and its best point (lent for the call).
using StagedProgress =
    std::function<void(size_t stage, size_t stages, size_t evaluations, const StudyPoint& best)>;

// The search's own progress hook for one run.
inline StudyProgress at_stage(const StagedProgress& progress, size_t stage, size_t stages) {
    if (!progress) return {};
    return [&progress, stage, stages](size_t evaluations, const StudyPoint& best) {
        progress(stage, stages, evaluations, best);
    };
}

}  // namespace ketterly
