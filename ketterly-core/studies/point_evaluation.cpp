/*
 * Turns one list of study values into a scored point. The values are written into the request's
 * motor, the motor is validated, its burn map is built, and the standard march or the erosive
 * runner gives a summary and a thrust curve. From these come the violation, a sum of relative
 * excesses, and a score that subtracts the violation times a weight set by the goal. A stage that
 * fails hands its sentence to a failed point, and a stop is told apart from other failures by that
 * sentence alone.
 */
#include "studies/point_evaluation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ballistics/run_motor.hpp"
#include "prediction/prediction_curves.hpp"
#include "prediction/prediction_march.hpp"
#include "prediction/resolve_method.hpp"
#include "prediction/run_prediction.hpp"
#include "studies/design_paths.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// max that gives the second argument when the first is not a number.
double max_of(double a, double b) { return std::isnan(a) ? b : std::max(a, b); }

// A term of the violation: a positive excess, 0 for anything else.
double excess(double x) { return max_of(x, 0.0); }

constexpr double kStartSeconds = 0.25;
// A study handed no erosive runner refuses erosion rather than fail each point.
constexpr std::string_view kErosiveUnavailable =
    "Erosive burning cannot be used in design studies yet; choose the standard model.";

// Linear interpolation in a curve that must be in time order for the binary search. Before the
// first point thrust rises on a line from the origin, after the last it is 0. With (0.5, 100) and
// (1, 100), t = 0.25 gives 50 and t = 1.2 gives 0.
double curve_thrust_at(const std::vector<CurvePoint>& curve, double t) {
    if (curve.empty()) return 0.0;
    const auto it = std::lower_bound(curve.begin(), curve.end(), t,
                                     [](const CurvePoint& p, double x) { return p[0] < x; });
    const size_t j = static_cast<size_t>(it - curve.begin());
    if (j == 0) return curve[0][0] > 0.0 ? curve[0][1] * t / curve[0][0] : curve[0][1];
    if (j == curve.size()) return 0.0;
    const auto& a = curve[j - 1];
    const auto& b = curve[j];
    return a[1] + (t - a[0]) * (b[1] - a[1]) / std::max(b[0] - a[0], 1e-12);
}

double stack_length_of(const Motor& motor) {
    double sum = 0.0;
    for (const auto& g : motor.grains) sum += g.length;
    return sum;
}

// Decides whether the stack length limit counts: a study that writes no grain length is not
// charged for a stack that was too long to begin with.
bool writes_a_grain_length(const Request& request) {
    for (const auto& v : request.variables)
        for (const auto& p : v.paths)
            if (is_grain_length_path(p)) return true;
    return false;
}

// Adds up relative excesses, so 10 % over on flux and 25 % over on pressure give 0.35. The point
// must already hold its summary, dereferenced unchecked, and the figures that targets read through
// metric_value.
double violation_of(const Request& request, const Motor& motor, const StudyPoint& point) {
    const SimSummary& s = *point.summary;
    const Limits& limits = motor.limits;
    double v = 0.0;
    if (request.limit_flux) v += excess(s.peak_flux / limits.max_mass_flux - 1.0);
    if (request.limit_pressure) v += excess(s.peak_pressure / limits.max_pressure - 1.0);
    // A lower limit, so the ratio is turned over: a minimum of 2 against an actual 1.6 gives 0.25.
    // The floor avoids a division by zero.
    if (request.limit_port_throat) v += excess(limits.min_port_throat / max_of(s.initial_port_throat, 1e-9) - 1.0);
    if (limits.max_stack_length && *limits.max_stack_length > 0.0 && writes_a_grain_length(request))
        v += excess(point.stack_length / *limits.max_stack_length - 1.0);
    for (const Target& target : request.targets) {
        const double x = metric_value(target.metric, point);
        // excess would count NaN as 0, so a figure that is not finite is charged a flat 1 before
        // the bounds are looked at, even when the target has neither bound.
        if (!std::isfinite(x)) {
            v += 1.0;
            continue;
        }
        // Dividing by the bound's absolute value keeps the sign of the miss right for negative
        // bounds. A minimum of 200 against an actual 100 gives 0.5.
        if (target.min) v += excess((*target.min - x) / std::max(std::abs(*target.min), 1e-12));
        if (target.max) v += excess((x - *target.max) / std::max(std::abs(*target.max), 1e-12));
    }
    const GeneralGoal goal = general(request.objective);
    // The ceiling has 0.5 % of grace: for a goal of 400 the excess starts at 402, and 410 gives
    // 410 / 402 - 1, about 0.0199.
    if (goal.kind == GoalKind::up_to)
        v += excess(metric_value(goal.metric, point) / (std::max(std::abs(goal.value), 1e-12) * 1.005) - 1.0);
    return v;
}

// Raw score and penalty weight of the goal; sets the point's curve error for
// a curve goal.
std::pair<double, double> raw_score(const GeneralGoal& goal, const DesignEvaluation& evaluation, StudyPoint& point) {
    const double v = goal.kind == GoalKind::match_curve ? 0.0 : metric_value(goal.metric, point);
    double r = 0.0;
    switch (goal.kind) {
        case GoalKind::maximize: r = v; break;
        case GoalKind::minimize: r = -v; break;
        case GoalKind::closest: {
            // The figure is scaled by the goal's size and compared with 1 or -1, so a negative
            // goal works too: 100 against a goal of -50 is 2 - (-1), a score of -3.
            const double s = std::signbit(goal.value) ? -1.0 : 1.0;
            r = -std::abs(v / std::max(std::abs(goal.value), 1e-12) - s);
            break;
        }
        case GoalKind::up_to: {
            // Falling more than 0.5 % short costs the square of the shortfall: a goal of 400
            // reached at 300 loses 100 * 0.245 * 0.245, about 6.0. Overshoot is charged in
            // violation_of, not here.
            const double below = max_of(0.995 - v / std::max(std::abs(goal.value), 1e-12), 0.0);
            r = 0.02 * std::log(max_of(point.summary->total_impulse, 1e-9)) - 100.0 * below * below;
            break;
        }
        case GoalKind::match_curve: {
            const double e = curve_error(evaluation.curve, goal.curve);
            point.curve_error = e;
            r = -e;
            break;
        }
    }
    // Keeps NaN out of comparisons between scores, while a finite floor can still rank above the
    // minus infinity of a failed point.
    if (!std::isfinite(r)) r = -1e30;
    double w = 5.0;
    // Maximized and minimized figures come in different units, so the penalty scales with the
    // score itself: an impulse of 100 with a violation of 0.01 loses 0.01 * 5000 and scores 50.
    // Peak to average is a plain ratio and takes a flat 10.
    if (goal.kind == GoalKind::maximize) w = 50.0 * std::max(std::abs(r), 1e-9);
    if (goal.kind == GoalKind::minimize)
        w = goal.metric == Metric::peak_to_average ? 10.0 : 50.0 * std::max(std::abs(r), 1e-9);
    return {r, w};
}

}  // namespace

// The infinite score and violation put the point behind one with finite figures. The erosive flag
// stays false even when erosion was asked for.
StudyPoint failed_point(std::vector<double> values, std::string error) {
    StudyPoint p;
    p.values = std::move(values);
    p.ok = false;
    p.feasible = false;
    p.error = std::move(error);
    p.score = -kInf;
    p.violation = kInf;
    p.erosive = false;
    p.start_thrust = 0.0;
    p.peak_eps = 1.0;
    p.stack_length = 0.0;
    return p;
}

StudyPoint stopped_point(std::vector<double> values) { return failed_point(std::move(values), std::string(kRunStoppedText)); }

// The error text is the sole mark of a stop, so the stages in between must pass the sentence on
// unaltered; adding words to it would turn a stopped point into an ordinary failure.
bool was_stopped(const StudyPoint& point) { return !point.ok && point.error == kRunStoppedText; }

ErosiveRunner erosive_prediction_runner() {
    ErosiveRunner runner;
    runner.resolve = [](const Motor& motor, const ErosiveSpec& spec) -> Status {
        auto resolved = resolve_erosive_method(motor.propellant, spec.method, spec.params, spec.run);
        if (!resolved) return std::move(resolved).take_error();
        return {};
    };
    // Every evaluation resolves again: the method's inputs follow the design
    // the study has just changed.
    runner.evaluate = [](const Motor& motor, const BurnMap& map, const ErosiveSpec& spec,
                         const CancelToken* stop) -> Result<DesignEvaluation> {
        auto resolved = resolve_erosive_method(motor.propellant, spec.method, spec.params, spec.run);
        if (!resolved) return std::move(resolved).take_error();
        resolved->settings.stop = stop;
        auto prediction = predict_design(motor, *resolved->model, resolved->settings, {.map = &map});
        if (!prediction) return std::move(prediction).take_error();
        SimResult sim = prediction_to_sim_result(*prediction, motor.limits);
        // The burn figures are the prediction's; the throat, specific impulse
        // and the other figures of the design are its no-erosion baseline's.
        DesignEvaluation out;
        out.summary = std::move(sim.summary);
        out.curve.reserve(sim.steps.size());
        for (const SimStep& step : sim.steps) out.curve.push_back({step.t, step.thrust});
        out.peak_eps = prediction->summary.peak_eps;
        return out;
    };
    return runner;
}

Result<DesignEvaluation> evaluate_design(const Motor& motor, const BurnMap& map, const ErosiveSpec* spec,
                                         const ErosiveRunner& erosive, const CancelToken* stop) {
    if (spec) {
        if (!erosive.available()) return fail(std::string(kErosiveUnavailable));
        auto evaluation = erosive.evaluate(motor, map, *spec, stop);
        if (evaluation) evaluation->peak_eps = max_of(evaluation->peak_eps, 1.0);
        return evaluation;
    }
    // A point whose sizing rule gives no usable throat fails, as simulating it
    // would: its summary would be all nulls, and a study must not rank it.
    auto run = run_motor(motor, {.rates = {.stop = stop}, .flux_snapshots = false, .from = {.map = &map}});
    if (!run) return std::move(run).take_error();
    SimResult& result = run->result;
    DesignEvaluation out;
    out.summary = std::move(result.summary);
    out.curve.reserve(result.steps.size());
    for (const SimStep& step : result.steps) out.curve.push_back({step.t, step.thrust});
    out.peak_eps = 1.0;
    return out;
}

// Start thrust, peak erosive ratio and stack length are read from the point itself, the rest from
// its summary, so a caller must fill in those three before asking for them.
double metric_value(Metric metric, const StudyPoint& point) {
    if (!point.summary) return kNaN;
    const SimSummary& s = *point.summary;
    switch (metric) {
        case Metric::total_impulse: return s.total_impulse;
        case Metric::avg_thrust: return s.avg_thrust;
        case Metric::peak_thrust: return s.peak_thrust;
        case Metric::start_thrust: return point.start_thrust;
        case Metric::burn_time: return s.burn_time;
        case Metric::peak_pressure: return s.peak_pressure;
        case Metric::avg_pressure: return s.avg_pressure;
        case Metric::peak_flux: return s.peak_flux;
        case Metric::propellant_mass: return s.propellant_mass;
        case Metric::volume_loading: return s.volume_loading;
        case Metric::isp: return s.isp;
        case Metric::initial_kn: return s.initial_kn;
        case Metric::peak_kn: return s.peak_kn;
        case Metric::port_throat: return s.initial_port_throat;
        case Metric::peak_to_average: return s.peak_thrust / max_of(s.avg_thrust, 1e-9);
        case Metric::peak_erosive_ratio: return point.peak_eps;
        case Metric::throat_diameter: return s.throat_d;
        case Metric::stack_length: return point.stack_length;
    }
    return kNaN;
}

// Integrates the curve by trapezoids and divides by the time covered. For (0, 100) to (0.5, 200)
// the segment is cut at 0.25 s and 150 N, which gives a mean of 125.
double start_thrust(const std::vector<CurvePoint>& curve) {
    if (curve.empty()) return 0.0;
    if (curve.size() == 1 || curve[0][0] >= kStartSeconds) return curve[0][1];
    double integral = 0.0;
    double e = curve[0][0];
    for (size_t j = 1; j < curve.size(); ++j) {
        const auto& a = curve[j - 1];
        const auto& b = curve[j];
        e = std::min(b[0], kStartSeconds);
        const double end_thrust =
            b[0] > kStartSeconds ? a[1] + (kStartSeconds - a[0]) * (b[1] - a[1]) / std::max(b[0] - a[0], 1e-12) : b[1];
        integral += (e - a[0]) * (a[1] + end_thrust) / 2.0;
        if (b[0] >= kStartSeconds) break;
    }
    // Divides by the time actually covered, so a curve ending at 0.1 s is averaged over 0.1 s.
    // Points sharing one time cover nothing and give the first thrust.
    return e > curve[0][0] ? integral / (e - curve[0][0]) : curve[0][1];
}

double curve_error(const std::vector<CurvePoint>& design, const std::vector<CurvePoint>& target) {
    double peak = 1e-9;
    for (const auto& p : target)
        if (!std::isnan(p[1])) peak = std::max(peak, p[1]);
    const double span = std::max(target.empty() ? 0.0 : target.back()[0], design.empty() ? 0.0 : design.back()[0]);
    if (!(span > 0.0)) return 1.0;
    double sum = 0.0;
    for (int k = 0; k < 120; ++k) {
        // Samples sit at the middle of 120 equal slices: a span of 1.2 s is read from 0.005 s to
        // 1.195 s, not at its ends.
        const double t = (k + 0.5) * span / 120.0;
        const double d = curve_thrust_at(design, t) - curve_thrust_at(target, t);
        sum += d * d;
    }
    return std::sqrt(sum / 120.0) / peak;
}

Status check_study_erosive_method(const Request& request, const ErosiveRunner& erosive) {
    if (request.model == StudyModel::standard) return {};
    if (!request.erosive) return fail("Choose an erosive burning method on the Burn page first.");
    if (!erosive.available()) return fail(std::string(kErosiveUnavailable));
    return erosive.resolve(request.motor, *request.erosive);
}

StudyPoint evaluate_study_point(const Request& request, const std::vector<double>& values, bool with_erosion,
                                Resolution resolution, const ErosiveRunner& erosive, const CancelToken* stop) {
    auto motor = apply_study_variable(request, values);
    if (!motor) return failed_point(values, motor.error());
    if (auto problem = validate_motor(*motor)) return failed_point(values, *problem);
    auto map = build_burn_map(motor->grains, resolution, stop);
    if (!map) return failed_point(values, map.error());
    // The spec is dereferenced on the next line, so its absence must be caught here. with_erosion
    // decides, not the request's model.
    if (with_erosion && !request.erosive) return failed_point(values, "No erosive burning method was given.");
    auto evaluation = evaluate_design(*motor, *map, with_erosion ? &*request.erosive : nullptr, erosive, stop);
    if (!evaluation) return failed_point(values, evaluation.error());
    return score_study_point(request, *motor, *evaluation, values, with_erosion);
}

StudyPoint score_study_point(const Request& request, const Motor& motor, const DesignEvaluation& evaluation,
                             const std::vector<double>& values, bool with_erosion) {
    StudyPoint point;
    point.values = values;
    point.ok = true;
    point.erosive = with_erosion;
    point.summary = evaluation.summary;
    point.peak_eps = evaluation.peak_eps;
    point.stack_length = stack_length_of(motor);
    point.start_thrust = start_thrust(evaluation.curve);
    // violation_of reads the fields set above through metric_value, so it has to come after them.
    point.violation = violation_of(request, motor, point);
    point.feasible = point.violation <= 1e-9;
    const auto [r, w] = raw_score(general(request.objective), evaluation, point);
    point.score = r - point.violation * w;
    return point;
}

void judge_study_point(const Request& request, const Motor& motor, StudyPoint& point) {
    if (!point.ok || !point.summary) return;
    point.violation = violation_of(request, motor, point);
    point.feasible = point.violation <= 1e-9;
}

// stop is captured by value since the parameter itself is gone after the return; the two
// references reach the caller's own objects.
PointEvaluator study_point_evaluator(const Request& request, const ErosiveRunner& erosive, const CancelToken* stop) {
    return [&request, &erosive, stop](const std::vector<double>& values, bool with_erosion, Resolution resolution) {
        return evaluate_study_point(request, values, with_erosion, resolution, erosive, stop);
    };
}

}  // namespace ketterly
