#pragma once
// One point of a study: the request's design with one list of values written
// in, evaluated with the standard simulation (or the erosive prediction) and
// scored against the goal, the targets and the design's limits.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ballistics/sim_result.hpp"
#include "burn_map/burn_map.hpp"
#include "design/motor.hpp"
#include "support/cancel_token.hpp"
#include "studies/study_goals.hpp"
#include "studies/study_request.hpp"
#include "support/result.hpp"

namespace ketterly {

struct StudyPoint {
    std::vector<double> values;  // as asked for, also any beyond the variables
    bool ok = false;
    bool feasible = false;
    std::optional<std::string> error;
    double score = 0.0;      // higher is better
    double violation = 0.0;  // relative excess over limits and targets
    std::optional<SimSummary> summary;
    bool erosive = false;
    double start_thrust = 0.0;  // N, mean over the first 0.25 s
    double peak_eps = 1.0;      // peak erosive ratio; 1 on the standard model
    double stack_length = 0.0;  // m
    std::optional<double> curve_error;
};

// A point that could not be evaluated, with the reason.
StudyPoint failed_point(std::vector<double> values, std::string error);

// The point of a design whose evaluation Stop ended or kept from starting: a
// search records it nowhere.
StudyPoint stopped_point(std::vector<double> values);
bool was_stopped(const StudyPoint& point);

// One design's evaluation: its summary and thrust curve.
struct DesignEvaluation {
    SimSummary summary;
    std::vector<CurvePoint> curve;  // (t, thrust), time order
    double peak_eps = 1.0;
};

// The erosive-burning side of a study, supplied by the caller: `resolve`
// checks that a spec can run on a design, `evaluate` runs the prediction on a
// design whose burn map is built, its marches ended by `stop` (none: they
// cannot be stopped) with the stop's sentence. Empty when erosive studies are
// not available; a study asking for erosion is then refused with a sentence.
struct ErosiveRunner {
    std::function<Status(const Motor&, const ErosiveSpec&)> resolve;
    std::function<Result<DesignEvaluation>(const Motor&, const BurnMap&, const ErosiveSpec&, const CancelToken* stop)>
        evaluate;

    bool available() const { return resolve && evaluate; }
};

// The runner of the erosive prediction itself: the spec's method resolved for
// the design's propellant, then the march on the study's burn map.
ErosiveRunner erosive_prediction_runner();

// What a running study needs besides its request: its own stop token and the
// erosive runner.
struct StudyContext {
    CancelToken cancel;
    ErosiveRunner erosive;
};

// Standard simulation without a spec, else the erosive prediction. A raised
// `stop` ends the march under way: the evaluation then fails with the stop's
// sentence, never with the figures of the part it marched.
Result<DesignEvaluation> evaluate_design(const Motor& motor, const BurnMap& map, const ErosiveSpec* spec,
                                         const ErosiveRunner& erosive, const CancelToken* stop = nullptr);

// NaN for a point without a summary.
double metric_value(Metric metric, const StudyPoint& point);

// Mean thrust over the first 0.25 s of a thrust curve.
double start_thrust(const std::vector<CurvePoint>& curve);

// Relative RMS difference of a design's thrust curve from a target curve,
// sampled at 120 points over the longer of the two, scaled by the target's
// peak thrust.
double curve_error(const std::vector<CurvePoint>& design, const std::vector<CurvePoint>& target);

// Ok for the standard model; otherwise the request must name an erosive
// method that resolves for its motor.
Status check_study_erosive_method(const Request& request, const ErosiveRunner& erosive);

// Never fails as a whole: a failure becomes a failed point. A raised `stop`
// ends the design's burn map or march under way, giving a stopped point.
StudyPoint evaluate_study_point(const Request& request, const std::vector<double>& values, bool with_erosion,
                                Resolution resolution, const ErosiveRunner& erosive,
                                const CancelToken* stop = nullptr);

// The scored point of a design already evaluated: `motor` is the request's
// design with `values` written in.
StudyPoint score_study_point(const Request& request, const Motor& motor, const DesignEvaluation& evaluation,
                             const std::vector<double>& values, bool with_erosion);

// The violation and feasibility of an evaluated point measured again against
// `request`'s targets and limits (its score is left as it was); `motor` is
// the design the point was evaluated on. A point that is not ok stays as it is.
void judge_study_point(const Request& request, const Motor& motor, StudyPoint& point);

// How a study turns one list of values into a point; searches, sweeps and
// solving take it so that they can be exercised on made-up landscapes.
using PointEvaluator =
    std::function<StudyPoint(const std::vector<double>& values, bool with_erosion, Resolution resolution)>;

// evaluate_study_point on the request; the request, runner and stop must
// outlive it.
PointEvaluator study_point_evaluator(const Request& request, const ErosiveRunner& erosive,
                                     const CancelToken* stop = nullptr);

}  // namespace ketterly
