#pragma once
// The study search: a fixed set of candidates evaluated in parallel, the best
// refined with the bounded simplex, and for the standard-then-erosive model
// the best few designs re-checked and refined with erosion.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studies/finishing.hpp"
#include "studies/point_evaluation.hpp"
#include "studies/simplex.hpp"
#include "studies/study_request.hpp"
#include "support/result.hpp"

namespace ketterly {

// Called on the search's thread with the number of points recorded so far
// and the best of them (lent for the call).
using StudyProgress = std::function<void(size_t evaluations, const StudyPoint& best)>;

// The request's variables mapped onto the unit box: the searched ones (all
// but a solved variable) and the base values of every variable.
struct SearchSpace {
    std::vector<size_t> searched;  // indices into the request's variables
    std::vector<double> base;      // one per request variable
};

// Base values from the design where the first path of a variable reads a
// number, else the variable's min.
SearchSpace search_space(const Request& request);
std::vector<double> values_from_unit(const Request& request, const SearchSpace& space, const UnitPoint& u);
UnitPoint unit_coordinates(const Request& request, const SearchSpace& space, const std::vector<double>& values);

// The candidates of n searched variables, without the current design: nine
// levels, a 5 x 5 grid, or 8n + 8 quasi-random points.
std::vector<UnitPoint> candidate_set(size_t n);

// True when `a` is strictly better than `b` (none is beaten by anything).
bool better(const StudyPoint& a, const StudyPoint* b);

// The result of a search that Stop ended before any design was evaluated:
// stopped, with no history, the request's design as it stands and for best
// a point of its values that did not run, with this sentence as its error.
inline constexpr std::string_view kStoppedBeforeAnyDesign = "Stopped before any design was evaluated.";
OptimizeResult stopped_before_any_design(const Request& request, const SearchSpace& space);
// Whether a search's result is that one: the studies that run searches
// leave it out, as there is no design in it.
bool evaluated_nothing(const OptimizeResult& result);

// Appends the point to the history, after making it the best when it is
// better than the best so far.
void record_study_point(const StudyPoint& point, std::vector<StudyPoint>& history, std::optional<StudyPoint>& best);

// Far above any study a person sets up, low enough that a request cannot
// ask for hours of work and gigabytes of history: the search makes 8n + 9
// candidates and a refinement of 40n + 60 evaluations for n variables.
inline constexpr size_t kMaxStudyVariables = 64;
inline constexpr size_t kMaxVariablePaths = 256;

// Refused when the request varies more than the study can hold.
Status check_variable_size(const Request& request);
// Refused, naming the path, when a variable's path reads no number of the
// request's design: such a variable would vary nothing while every point
// looked evaluated.
Status check_variable_paths(const Request& request);

// The request checks that come before any evaluation: the ones above, the
// bounds, and the erosive method.
Status check_variable_bounds(const Request& request, const ErosiveRunner& erosive);

// How a study that builds requests of its own evaluates their points; tests
// hand in made-up landscapes. `stop`, when given, ends a design's burn map
// under way. The request and the stop outlive the evaluator.
using EvaluatorFor = std::function<PointEvaluator(const Request&, const CancelToken* stop)>;

inline EvaluatorFor simulating_evaluator(const ErosiveRunner& erosive) {
    return [&erosive](const Request& request, const CancelToken* stop) {
        return study_point_evaluator(request, erosive, stop);
    };
}

// After Stop the search evaluates nothing more and answers the best design
// evaluated so far, or stopped_before_any_design when there is none. Every
// evaluation it makes looks at the study's stop token.
Result<OptimizeResult> optimize_design(const Request& request, const StudyContext& context,
                                       const StudyProgress& progress);
// The same search with its own point evaluators.
Result<OptimizeResult> optimize_design(const Request& request, const StudyContext& context,
                                       const StudyProgress& progress, const EvaluatorFor& evaluator_for);
// The same search with one point evaluator, which Stop never ends.
Result<OptimizeResult> optimize_design(const Request& request, const StudyContext& context,
                                       const StudyProgress& progress, const PointEvaluator& evaluate);

// The error of a sweep point that Stop kept from running or cut short.
inline constexpr std::string_view kSweepPointStopped = "Stopped.";

// The body of one sweep point: a stopped point once the study is cancelled.
StudyPoint evaluate_sweep_point(const Request& request, const std::vector<double>& values, bool use_erosive,
                                const StudyContext& context, const PointEvaluator& evaluate);

// The variables whose every path lies in the nozzle, in order.
std::vector<Variable> nozzle_variables(const Request& request);

}  // namespace ketterly
