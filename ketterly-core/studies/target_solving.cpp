/*
 * Sets one variable so that a metric reaches its goal while the others stay as given. A coarse
 * scan of five values looks for a change of sign in the error; the first one found is refined by
 * false position, and without one the closest scan point is the answer. The value used at each
 * trial travels in the point itself, so returning the best point also returns the solution.
 */
#include "studies/target_solving.hpp"

#include <cmath>

namespace ketterly {

std::optional<SolveFor> active_solve(const Request& request) {
    if (!request.solve) return std::nullopt;
    const SolveFor s = *request.solve;
    // These checks let solve_for_target index both lists and read a bound without checking again.
    if (s.target >= request.targets.size() || s.variable >= request.variables.size()) return std::nullopt;
    const Target& t = request.targets[s.target];
    if (!t.min && !t.max) return std::nullopt;
    return s;
}

StudyPoint solve_for_target(const Request& request, const std::vector<double>& values, bool use_erosive,
                            Resolution resolution, const PointEvaluator& evaluate, const CancelToken& cancel) {
    const auto solve = active_solve(request);
    if (!solve) return evaluate(values, use_erosive, resolution);
    const Target& target = request.targets[solve->target];
    const Variable& variable = request.variables[solve->variable];
    // Two bounds aim for their middle, so 2 and 4 give 3; a single bound is itself the goal.
    const double goal = target.min && target.max ? (*target.min + *target.max) / 2.0 : target.min ? *target.min : *target.max;

    struct Scanned {
        StudyPoint point;
        double t = 0.0;
        double error = 0.0;
    };
    auto evaluate_at = [&](double t) {
        std::vector<double> v = values;
        if (v.size() <= solve->variable) v.resize(solve->variable + 1, 0.0);
        v[solve->variable] = t;
        Scanned s{evaluate(v, use_erosive, resolution), t, 0.0};
        s.error = metric_value(target.metric, s.point) - goal;
        return s;
    };

    std::vector<Scanned> scan;
    for (int i = 0; i < 5; ++i) {
        // The first pass skips the token, so the scan is never empty and scan.front() below is
        // valid.
        if (i > 0 && cancel.cancelled()) break;
        scan.push_back(evaluate_at(variable.min + i * (variable.max - variable.min) * 0.25));
    }
    if (scan.size() < 5) {
        // Stopped during the scan: the closest point so far, without the
        // extra plain evaluation an unfinished scan would otherwise cost.
        const Scanned* best = &scan.front();
        for (const auto& s : scan)
            if (std::isfinite(s.error) && (!std::isfinite(best->error) || std::abs(s.error) < std::abs(best->error)))
                best = &s;
        return best->point;
    }

    int bracket = -1;
    for (int i = 0; i < 4 && bracket < 0; ++i) {
        const double a = scan[i].error;
        const double b = scan[i + 1].error;
        // Zero counts as positive here: errors of -2 and 0 form a bracket, 0 and 2 do not.
        // Non-finite errors cannot form one.
        if (std::isfinite(a) && std::isfinite(b) && std::signbit(a) != std::signbit(b)) bracket = i;
    }
    if (bracket < 0) {
        const Scanned* best = nullptr;
        for (const auto& s : scan)
            if (std::isfinite(s.error) && (!best || std::abs(s.error) < std::abs(best->error))) best = &s;
        if (!best) return evaluate(values, use_erosive, resolution);
        return best->point;
    }

    // False position with the Illinois halving of a stale end.
    double a = scan[bracket].t, fa = scan[bracket].error;
    double b = scan[bracket + 1].t, fb = scan[bracket + 1].error;
    // Within 0.2 % of the goal, so 0.006 for a goal of 3. The floor keeps the tolerance above zero
    // when the goal is 0.
    const double tolerance = 0.002 * std::max(std::abs(goal), 1e-12);
    StudyPoint best = std::abs(fb) > std::abs(fa) ? scan[bracket].point : scan[bracket + 1].point;
    double best_error = std::min(std::abs(fa), std::abs(fb));
    enum class Side { none, a, b } last = Side::none;
    for (int step = 0; step < 12; ++step) {
        if (cancel.cancelled()) break;
        // The line through both ends crosses zero here: (2, -1) and (4, 3) give (2 * 3 - 4 * -1) /
        // 4 = 2.5.
        const double t = (a * fb - b * fa) / (fb - fa);
        Scanned s = evaluate_at(t);
        const double f = s.error;
        if (!std::isfinite(f)) break;
        if (std::abs(f) < best_error) {
            best = std::move(s.point);
            best_error = std::abs(f);
        }
        if (std::abs(f) <= tolerance) break;
        if (std::signbit(f) != std::signbit(fb)) {
            a = t;
            fa = f;
            // The same end moved twice running, so the other end's error is halved to pull the
            // next trial towards it. Its sign stays, and so does the bracket.
            if (last == Side::a) fb /= 2.0;
            last = Side::a;
        } else {
            b = t;
            fb = f;
            if (last == Side::b) fa /= 2.0;
            last = Side::b;
        }
    }
    return best;
}

}  // namespace ketterly
