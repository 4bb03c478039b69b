/*
 * Searches the variables of a request for the best design. optimize_design checks the request,
 * evaluates a fixed set of candidates in parallel and refines the best with a simplex; the model
 * standard_then_erosive then re-checks the leaders with erosion and refines again. The search
 * works in coordinates from 0 to 1, which values_from_unit turns into design values. Points that
 * finish go through record_study_point, which keeps the history and the best together. After Stop,
 * the answer is the best point recorded, or the design as it stands if there is none.
 */
#include "studies/study_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "design/design_id.hpp"
#include "studies/design_paths.hpp"
#include "studies/parallel_map.hpp"
#include "studies/target_solving.hpp"

namespace ketterly {
namespace {

// frac(x) = x - trunc(x)
double frac(double x) { return x - std::trunc(x); }

}  // namespace

// The base has one entry for each variable, in request order, while searched holds indices without
// the one that solving sets. With three variables and variable 1 solved, searched is {0, 2} and
// base still has three entries.
SearchSpace search_space(const Request& request) {
    SearchSpace space;
    const auto solve = active_solve(request);
    for (size_t i = 0; i < request.variables.size(); ++i)
        if (!solve || solve->variable != i) space.searched.push_back(i);
    const Json form = motor_to_value(request.motor);
    for (const Variable& v : request.variables) {
        std::optional<double> current;
        // The first path is enough, since all paths of a variable receive the same value. Without
        // a number there, the base falls back to the lower bound.
        if (!v.paths.empty()) current = number_at_path(form, v.paths.front());
        space.base.push_back(current.value_or(v.min));
    }
    return space;
}

// Starts from the base so that a solved variable keeps a value too. Coordinate k belongs to the
// k-th searched variable, not to variable k. In a range of 0.005 to 0.01, 0.5 gives 0.0075, and
// 1.2 is clamped to give 0.01.
std::vector<double> values_from_unit(const Request& request, const SearchSpace& space, const UnitPoint& u) {
    std::vector<double> values = space.base;
    for (size_t k = 0; k < space.searched.size(); ++k) {
        const Variable& v = request.variables[space.searched[k]];
        values[space.searched[k]] = v.min + (v.max - v.min) * std::clamp(u[k], 0.0, 1.0);
    }
    return values;
}

// The reverse of values_from_unit, except that values outside the range land on its edge: 0.012 in
// 0.005 to 0.01 gives 1.4, clamped to 1. It divides by the width of the range, so max must be
// above min, which check_variable_bounds ensures.
UnitPoint unit_coordinates(const Request& request, const SearchSpace& space, const std::vector<double>& values) {
    UnitPoint u;
    for (size_t i : space.searched) {
        const Variable& v = request.variables[i];
        u.push_back(std::clamp((values[i] - v.min) / (v.max - v.min), 0.0, 1.0));
    }
    return u;
}

// Gives 9 evenly spaced points for one variable, a 5 by 5 grid for two, and 8n + 8 scattered
// points above that, so 32 for three. Nothing is random: the same n gives the same set.
std::vector<UnitPoint> candidate_set(size_t n) {
    std::vector<UnitPoint> out;
    if (n == 1) {
        for (int k = 0; k <= 8; ++k) out.push_back({k / 8.0});
    } else if (n == 2) {
        for (int j = 0; j <= 4; ++j)
            for (int i = 0; i <= 4; ++i) out.push_back({i / 4.0, j / 4.0});
    } else {
        for (size_t j = 0; j < 8 * n + 8; ++j) {
            UnitPoint p(n);
            // Each coordinate advances by its own step and keeps the fraction. The added 0.5 keeps
            // the first point off the corner where all coordinates are zero; its first two
            // coordinates are about 0.309 and 0.516.
            for (size_t k = 0; k < n; ++k)
                p[k] = frac((0.61803398875 + 0.414213562 * static_cast<double>(k)) * (static_cast<double>(j) + 0.5));
            out.push_back(std::move(p));
        }
    }
    return out;
}

// Any point beats none, even a failed one. After that a point that ran beats a failed one, and a
// feasible one beats an infeasible one. Two feasible points compare by higher score, two
// infeasible ones by lower violation whatever their scores. Equal points return false, so the
// earlier one stays.
bool better(const StudyPoint& a, const StudyPoint* b) {
    if (!b) return true;
    if (!a.ok) return false;
    if (!b->ok) return true;
    if (a.feasible) return !b->feasible || a.score > b->score;
    return !b->feasible && a.violation < b->violation;
}

OptimizeResult stopped_before_any_design(const Request& request, const SearchSpace& space) {
    OptimizeResult out;
    out.best = failed_point(space.base, std::string(kStoppedBeforeAnyDesign));
    out.motor = request.motor;
    out.stopped = true;
    return out;
}

// The stopped flag alone is not enough, because a search stopped later still has recorded designs
// to answer with.
bool evaluated_nothing(const OptimizeResult& result) { return result.stopped && result.history.empty(); }

// The best is a copy, so it stays valid when the history grows or is moved away. A failed first
// point becomes the best until one that ran replaces it.
void record_study_point(const StudyPoint& point, std::vector<StudyPoint>& history, std::optional<StudyPoint>& best) {
    if (better(point, best ? &*best : nullptr)) best = point;
    history.push_back(point);
}

Status check_variable_size(const Request& request) {
    if (request.variables.size() > kMaxStudyVariables)
        return fail("A study varies at most " + std::to_string(kMaxStudyVariables) + " things at once; " +
                    std::to_string(request.variables.size()) + " were asked for. Untick some and run it again.");
    for (const Variable& v : request.variables)
        if (v.paths.size() > kMaxVariablePaths)
            return fail(v.label + ": one thing to vary can set at most " + std::to_string(kMaxVariablePaths) +
                        " numbers of the design; " + std::to_string(v.paths.size()) + " were given.");
    return {};
}

// Looks at every path, whereas search_space reads the first and would quietly use the lower bound
// if it led nowhere.
Status check_variable_paths(const Request& request) {
    const Json form = motor_to_value(request.motor);
    for (const Variable& v : request.variables) {
        if (v.paths.empty()) return fail(v.label + ": it names no setting of the design, so it would vary nothing.");
        for (const std::string& p : v.paths)
            if (!number_at_path(form, p))
                return fail(v.label + ": the design has no number called \"" + p +
                            "\", so the study would vary nothing. Pick the setting again from the list.");
    }
    return {};
}

Status check_variable_bounds(const Request& request, const ErosiveRunner& erosive) {
    if (request.variables.empty()) return fail("Pick at least one thing to vary.");
    // Sizes come before the path check, so an oversized request is refused without looking up its
    // paths.
    KETTERLY_TRY(check_variable_size(request));
    for (const Variable& v : request.variables)
        if (!(v.max > v.min)) return fail(v.label + ": the upper bound must be above the lower bound.");
    KETTERLY_TRY(check_variable_paths(request));
    return check_study_erosive_method(request, erosive);
}

namespace {

// History and best of one phase of the search.
struct Record {
    std::vector<StudyPoint> history;
    std::optional<StudyPoint> best;
};

// Holds references to everything but the space, so what it is built from must outlive it. In
// optimize_design, the evaluator is a local declared before it for that reason.
struct Search {
    const Request& request;
    const StudyContext& context;
    const StudyProgress& progress;
    const PointEvaluator& evaluator;  // Stop ends its burn maps and marches
    SearchSpace space;

    // Once stopped, nothing more is evaluated.
    StudyPoint evaluate(const UnitPoint& u, bool erosive) const {
        std::vector<double> values = values_from_unit(request, space, u);
        // Tasks still waiting when Stop comes return here without starting a simulation.
        if (context.cancel.cancelled()) return stopped_point(std::move(values));
        return solve_for_target(request, values, erosive, request.resolution, evaluator, context.cancel);
    }

    Result<OptimizeResult> finish(const std::optional<StudyPoint>& best, std::vector<StudyPoint> history,
                                  bool stopped, std::optional<std::string> note = std::nullopt) const {
        return finish_study_result(request, best, std::move(history), stopped, std::move(note), context.erosive,
                                   evaluator, context.cancel);
    }

    // A search stopped before any design was evaluated has nothing to
    // answer but the design as it stands: running that one in full would
    // keep Stop waiting a whole simulation, at fine resolution seconds.
    Result<OptimizeResult> finish_stopped(Record& record) const {
        if (record.history.empty()) return stopped_before_any_design(request, space);
        return finish(record.best, std::move(record.history), true);
    }

    void report(size_t evaluations, const std::optional<StudyPoint>& best) const {
        if (best && progress) progress(evaluations, *best);
    }

    // Simplex refinement recording every point; true when cancelled.
    bool refine(const UnitPoint& start, double step, size_t budget, bool erosive, Record& record,
                size_t earlier) const {
        return refine_simplex(
            start, step, budget,
            [&](const UnitPoint& x) {
                StudyPoint p = evaluate(x, erosive);
                const double score = p.score;
                // The simplex is given the score alone, while the recorded best follows better(),
                // which also weighs feasibility. A stopped point is left out, so it cannot count
                // as an evaluation.
                if (!was_stopped(p)) record_study_point(p, record.history, record.best);
                return score;
            },
            [&] { report(earlier + record.history.size(), record.best); }, context.cancel);
    }
};

// Up to six of the best ok points whose coordinates lie more than 0.04 apart.
std::vector<UnitPoint> recheck_choice(const Search& s, const std::vector<StudyPoint>& history) {
    // These pointers lead into the history, which must not change while they are in use.
    std::vector<const StudyPoint*> ok;
    for (const auto& p : history)
        if (p.ok) ok.push_back(&p);
    std::stable_sort(ok.begin(), ok.end(), [](const StudyPoint* a, const StudyPoint* b) { return better(*a, b); });
    std::vector<UnitPoint> chosen;
    for (const StudyPoint* p : ok) {
        if (chosen.size() == 6) break;
        const UnitPoint u = unit_coordinates(s.request, s.space, p->values);
        bool distinct = true;
        for (const auto& q : chosen) {
            double largest = 0.0;
            for (size_t i = 0; i < u.size(); ++i) largest = std::max(largest, std::abs(u[i] - q[i]));
            // Points are distinct if at least one coordinate differs by more than 0.04.
            // Differences of 0.03 and 0.05 pass; 0.03 and 0.04 do not.
            if (!(largest > 0.04)) distinct = false;
        }
        if (distinct) chosen.push_back(u);
    }
    return chosen;
}

}  // namespace

Result<OptimizeResult> optimize_design(const Request& request, const StudyContext& context,
                                       const StudyProgress& progress) {
    return optimize_design(request, context, progress, simulating_evaluator(context.erosive));
}

Result<OptimizeResult> optimize_design(const Request& request, const StudyContext& context,
                                       const StudyProgress& progress, const PointEvaluator& evaluate) {
    // The lambda refers to the caller's evaluator, which lives through this call. It ignores the
    // cancel token it is offered.
    return optimize_design(request, context, progress,
                           EvaluatorFor([&evaluate](const Request&, const CancelToken*) { return evaluate; }));
}

Result<OptimizeResult> optimize_design(const Request& request, const StudyContext& context,
                                       const StudyProgress& progress, const EvaluatorFor& evaluator_for) {
    // Must come before the space is used, as the coordinates rely on valid bounds and paths.
    KETTERLY_TRY(check_variable_bounds(request, context.erosive));
    const PointEvaluator evaluate = evaluator_for(request, &context.cancel);
    const Search s{request, context, progress, evaluate, search_space(request)};
    const bool erosive_model = request.model == StudyModel::erosive;
    const size_t n = s.space.searched.size();
    Record first;

    // An empty variable list was refused above and solving takes out at most one, so zero means
    // that the only variable is the solved one.
    if (n == 0) {
        // The one design there is: the answer, unless Stop ended it.
        if (context.cancel.cancelled()) return stopped_before_any_design(request, s.space);
        StudyPoint p =
            solve_for_target(request, s.space.base, erosive_model, request.resolution, evaluate, context.cancel);
        if (was_stopped(p)) return stopped_before_any_design(request, s.space);
        record_study_point(p, first.history, first.best);
        s.report(1, first.best);
        return s.finish(first.best, std::move(first.history), false);
    }

    std::vector<UnitPoint> candidates = candidate_set(n);
    // The present design joins the candidates, clamped into the ranges, which makes 10 points for
    // one variable and 26 for two.
    candidates.push_back(unit_coordinates(request, s.space, s.space.base));
    // Each task looks at the stop token before it simulates, and Stop ends
    // the burn maps under way, so Stop ends the phase at once; what those
    // designs left unfinished is not recorded.
    const auto points = parallel_map(candidates, [&](const UnitPoint& u) -> std::optional<StudyPoint> {
        StudyPoint p = s.evaluate(u, erosive_model);
        if (was_stopped(p)) return std::nullopt;
        return p;
    });
    // Recording waits until the parallel work is over and follows candidate order, so the history
    // does not depend on which task finished first.
    for (const auto& p : points)
        if (p) record_study_point(*p, first.history, first.best);
    s.report(first.history.size(), first.best);
    // Stopped candidates are empty, and the loop below dereferences every point, so this return
    // has to come first.
    if (context.cancel.cancelled()) return s.finish_stopped(first);

    // The best candidate, the earliest among equals.
    size_t start = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (better(*points[i], &*points[start])) start = i;
    // The budget grows with the number of variables: 140 for two. The candidates are already in
    // this record, hence the 0 for earlier evaluations.
    const bool cancelled = s.refine(candidates[start], 0.15, 40 * n + 60, erosive_model, first, 0);
    if (cancelled || request.model != StudyModel::standard_then_erosive)
        return s.finish(first.best, std::move(first.history), cancelled);

    const std::vector<UnitPoint> chosen = recheck_choice(s, first.history);
    const auto rechecked = parallel_map(chosen, [&](const UnitPoint& u) -> std::optional<StudyPoint> {
        if (context.cancel.cancelled()) return std::nullopt;
        return s.evaluate(u, true);
    });
    // Stop during the re-check drops the erosive runs and answers with the standard-model best. It
    // also keeps the empty entries from being dereferenced below.
    if (context.cancel.cancelled()) return s.finish(first.best, std::move(first.history), true);
    Record second;
    std::optional<UnitPoint> second_start;
    for (size_t i = 0; i < rechecked.size(); ++i) {
        // Has to be asked before the point is recorded, because recording changes second.best. The
        // start then matches the best re-checked point, and it is empty only if nothing was
        // chosen.
        if (better(*rechecked[i], second.best ? &*second.best : nullptr)) second_start = chosen[i];
        record_study_point(*rechecked[i], second.history, second.best);
    }
    s.report(first.history.size() + second.history.size(), second.best);
    // Having a best is no proof that erosion ran, since a failed point can hold that place.
    const bool any_ran = std::any_of(second.history.begin(), second.history.end(), [](const auto& p) { return p.ok; });
    if (chosen.empty() || !any_ran)
        return s.finish(
            first.best, std::move(first.history), false,
            "The erosive method could not run on any of the best designs, so this is the standard-model result.");

    // Starts from a design already refined, so the step and budget are smaller: 44 for two
    // variables. Passing the first history's size lets the progress count run on.
    const bool erosive_cancelled =
        s.refine(*second_start, 0.05, 12 * n + 20, true, second, first.history.size());
    // The erosive runs include the re-checks: 6 of them and 30 refinement points make 36.
    const std::string note = "Searched on the standard model, then re-checked the best " +
                             std::to_string(chosen.size()) + " designs with erosion and refined the best of them (" +
                             std::to_string(second.history.size()) + " erosive runs).";
    for (auto& p : second.history) first.history.push_back(std::move(p));
    // The best comes from the erosive record alone and is not compared with the standard-model
    // scores, though the history holds both, standard runs first.
    return s.finish(second.best, std::move(first.history), erosive_cancelled, note);
}

StudyPoint evaluate_sweep_point(const Request& request, const std::vector<double>& values, bool use_erosive,
                                const StudyContext& context, const PointEvaluator& evaluate) {
    StudyPoint p = context.cancel.cancelled()
                       ? stopped_point(values)
                       : solve_for_target(request, values, use_erosive, request.resolution, evaluate, context.cancel);
    // A point whose burn map Stop ended reads as one Stop kept from starting.
    if (was_stopped(p)) return failed_point(values, std::string(kSweepPointStopped));
    return p;
}

// A variable counts only if all its paths start with "nozzle.", so one that also sets a grain
// number is left out. One without paths is kept, because all_of is true for an empty list.
std::vector<Variable> nozzle_variables(const Request& request) {
    std::vector<Variable> out;
    for (const Variable& v : request.variables)
        if (std::all_of(v.paths.begin(), v.paths.end(), [](const std::string& p) { return p.starts_with("nozzle."); }))
            out.push_back(v);
    return out;
}

}  // namespace ketterly
