#pragma once
// The "study-progress" event: how far a searching study has come and the best
// design it has found, sent to the page while the study runs.
#include <cstdint>
#include <optional>

#include "context/app_context.hpp"
#include "json/json.hpp"
#include "studies/study_search.hpp"

namespace ketterly {

// Which run of the search a report comes from, in a study that runs it once
// per stage (one per candidate of a comparison, say).
struct StudyStage {
    std::uint64_t index = 0;  // 0-based
    std::uint64_t count = 0;
};

// {"evaluations","best"} and, for a staged study, "stage" and "stages".
// Numbers that are not finite are written as null.
Json study_progress_payload(std::uint64_t evaluations, const StudyPoint& best,
                            const std::optional<StudyStage>& stage = std::nullopt);

// Sends one report to the page; false when it could not be sent.
bool emit_study_progress(const AppHandle& app, std::uint64_t evaluations, const StudyPoint& best,
                         const std::optional<StudyStage>& stage = std::nullopt);

// The progress callback of a study that runs the search once.
StudyProgress single_stage_progress(const AppHandle& app);

}  // namespace ketterly
