#pragma once
// Turning a search's best point and history into its result: the best design
// run again at the design's own resolution, a feasible replacement when the
// finer run is not, the motor with the chosen values, and a summary of the
// same design on the other burn model.
#include <optional>
#include <string>
#include <vector>

#include "ballistics/sim_result.hpp"
#include "design/motor.hpp"
#include "studies/point_evaluation.hpp"
#include "support/cancel_token.hpp"
#include "studies/study_request.hpp"
#include "support/result.hpp"

namespace ketterly {

struct OptimizeResult {
    StudyPoint best;
    Motor motor;  // the request's motor with best's values written in
    std::vector<StudyPoint> history;
    bool stopped = false;
    std::optional<SimSummary> standard;      // when best was found with erosion
    std::optional<SimSummary> with_erosion;  // the erosive view of the chosen design
    std::optional<std::string> finish_note;
    bool draft_feasible = false;  // the search's own best, at the study's resolution
};

// Fails only when no point could be simulated (with the first point's error
// text) or when the chosen values no longer make a design.
// The finer runs cost whole simulations at the design's resolution, so they
// look at the stop token too: once it is set, finishing runs nothing more and
// keeps the search's own point where a finer run was cut short; the result
// then says it was stopped.
Result<OptimizeResult> finish_study_result(const Request& request, const std::optional<StudyPoint>& best,
                                           std::vector<StudyPoint> history, bool stopped,
                                           std::optional<std::string> note, const ErosiveRunner& erosive,
                                           const PointEvaluator& evaluate, const CancelToken& cancel = CancelToken());

}  // namespace ketterly
