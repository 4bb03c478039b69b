#pragma once
// Solving one variable of a study so that a target is met: the other
// variables are searched, this one is set at every design by a scan and a
// false-position refinement.
#include <optional>
#include <vector>

#include "studies/point_evaluation.hpp"
#include "support/cancel_token.hpp"
#include "studies/study_request.hpp"

namespace ketterly {

// The request's solve-for instruction when it can be carried out: both
// positions inside the lists and a target with a bound.
std::optional<SolveFor> active_solve(const Request& request);

// The one entry through which searches, sweeps and finishing evaluate a
// design. Without an active solve it is evaluate_study_point; with one, the
// returned point's values hold the value found for the solved variable.
// A solve looks at the stop token between its evaluations (up to 17 whole
// simulations) and, once it is set, answers with its best point so far; the
// first evaluation always runs, so a stopped solve still has a point.
StudyPoint solve_for_target(const Request& request, const std::vector<double>& values, bool use_erosive,
                            Resolution resolution, const PointEvaluator& evaluate,
                            const CancelToken& cancel = CancelToken());

}  // namespace ketterly
