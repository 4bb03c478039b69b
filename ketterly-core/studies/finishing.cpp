/*
 * Turns the best point of a finished search into the result handed back. The point is solved again
 * at the design's own resolution, replaced from the history if it loses feasibility there, and
 * written into the motor. The same values are then solved with the other erosion setting for
 * comparison where that applies. Cancellation is checked between these steps, so a stopped study
 * still returns the best answer it has, without the parts that were not completed.
 */
#include "studies/finishing.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "studies/design_paths.hpp"
#include "studies/parallel_map.hpp"
#include "studies/target_solving.hpp"

namespace ketterly {
namespace {

// Position of a point's values within the ranges of all the request's
// variables, not clamped.
std::vector<double> unit_position(const Request& request, const std::vector<double>& values) {
    // Scaling by range makes variables of different units comparable: 0.03 in a range from 0.02 to
    // 0.06 sits at 0.25.
    std::vector<double> p;
    for (size_t i = 0; i < request.variables.size() && i < values.size(); ++i) {
        const Variable& v = request.variables[i];
        p.push_back((values[i] - v.min) / (v.max - v.min));
    }
    return p;
}

// Compares the largest difference in any one variable, not a summed distance. The margin itself
// still counts as within.
bool within(const std::vector<double>& a, const std::vector<double>& b, double margin) {
    double largest = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest <= margin;
}

// The best feasible re-run, at the design's resolution, of up to eight other
// distinct feasible points of the history.
std::optional<StudyPoint> feasible_replacement(const Request& request, const std::vector<StudyPoint>& history,
                                               const StudyPoint& found, const StudyPoint& chosen,
                                               Resolution resolution, const PointEvaluator& evaluate,
                                               const CancelToken& cancel) {
    // Only points solved with the same erosion setting as the found one are comparable. The
    // pointers refer into the history, which stays unchanged while they are in use.
    std::vector<const StudyPoint*> usable;
    for (const auto& p : history)
        if (p.ok && p.feasible && p.erosive == found.erosive) usable.push_back(&p);
    // Highest score first, with ties left in history order. strong_order also ranks NaN, so the
    // sort has a consistent order whatever the scores are.
    std::stable_sort(usable.begin(), usable.end(), [](const StudyPoint* a, const StudyPoint* b) {
        return std::strong_order(a->score, b->score) > 0;
    });
    std::vector<std::vector<double>> collected;
    std::vector<std::vector<double>> positions;
    // Takes points from the best score down and skips those within 0.002 of the range, in all
    // variables, of one already taken, so the eight re-runs are not spent on near copies. The
    // chosen point is skipped only when its values match exactly.
    for (const StudyPoint* p : usable) {
        if (collected.size() == 8) break;
        const auto position = unit_position(request, p->values);
        bool near = p->values == chosen.values;
        for (const auto& q : positions) near = near || within(position, q, 0.002);
        if (near) continue;
        collected.push_back(p->values);
        positions.push_back(position);
    }
    const auto reruns = parallel_map(collected, [&](const std::vector<double>& values) -> std::optional<StudyPoint> {
        // Re-runs that have not begun when Stop arrives yield nothing; those already finished can
        // still be picked.
        if (cancel.cancelled()) return std::nullopt;
        return solve_for_target(request, values, found.erosive, resolution, evaluate, cancel);
    });
    const StudyPoint* best = nullptr;
    // Feasibility is judged again, since a point feasible in the search may not be at this
    // resolution. On equal scores the later re-run wins.
    for (const auto& p : reruns)
        if (p && p->ok && p->feasible && (!best || std::strong_order(p->score, best->score) >= 0)) best = &*p;
    if (!best) return std::nullopt;
    return *best;
}

// After a solve that Stop may have ended before it met its target.
bool cut_short(const Request& request, const CancelToken& cancel) {
    // Cancellation matters here only when the request has a target to solve for; otherwise a
    // result that came back is kept.
    return cancel.cancelled() && active_solve(request).has_value();
}

}  // namespace

Result<OptimizeResult> finish_study_result(const Request& request, const std::optional<StudyPoint>& best,
                                           std::vector<StudyPoint> history, bool stopped,
                                           std::optional<std::string> note, const ErosiveRunner& erosive,
                                           const PointEvaluator& evaluate, const CancelToken& cancel) {
    if (!best || !best->ok) {
        // With no usable best point, the first error in the history explains the failure better
        // than the general message.
        for (const auto& p : history)
            if (p.error) return fail(*p.error);
        return fail("No design in the ranges given could be simulated.");
    }
    const StudyPoint& found = *best;
    const Resolution resolution = request.motor.limits.resolution;
    // A copy, so the search's own point remains at hand for the feasibility checks and the draft
    // flag below.
    StudyPoint chosen = found;
    if (!cancel.cancelled()) {
        StudyPoint finer = solve_for_target(request, found.values, found.erosive, resolution, evaluate, cancel);
        // The search's own point, solved in full, is a better answer than
        // a finer solve cut short.
        if (finer.ok && !cut_short(request, cancel)) chosen = std::move(finer);
    }
    // Applies only when the search's point was feasible and its finer solve is not. If no
    // replacement turns up, the infeasible finer point stays.
    if (found.feasible && !chosen.feasible && !cancel.cancelled()) {
        if (auto replacement = feasible_replacement(request, history, found, chosen, resolution, evaluate, cancel))
            chosen = std::move(*replacement);
    }

    // Built from the final choice, after any replacement, so the motor and the best point returned
    // describe the same design.
    auto motor = apply_study_variable(request, chosen.values);
    if (!motor) return std::move(motor).take_error();

    OptimizeResult out;
    if (cancel.cancelled()) {
        // The comparison on the other model is left out once stopped.
        if (found.erosive) out.with_erosion = chosen.summary;
    } else if (found.erosive) {
        // Solves the chosen values again without erosion. A failed or cut-short comparison is left
        // empty and does not fail the study.
        StudyPoint standard = solve_for_target(request, chosen.values, false, resolution, evaluate, cancel);
        if (standard.ok && !cut_short(request, cancel)) out.standard = standard.summary;
        out.with_erosion = chosen.summary;
    } else if (request.erosive && check_study_erosive_method(request, erosive)) {
        // The search ran without erosion, so here the eroded solve is the comparison, made only if
        // the requested method passes its check.
        StudyPoint eroded = solve_for_target(request, chosen.values, true, resolution, evaluate, cancel);
        if (eroded.ok && !cut_short(request, cancel)) out.with_erosion = eroded.summary;
    }
    // Moved only now, because the comparisons above still needed its values and summary.
    out.best = std::move(chosen);
    out.motor = std::move(*motor);
    out.history = std::move(history);
    // Also true when Stop came during finishing, after the search itself had run to its end.
    out.stopped = stopped || cancel.cancelled();
    out.finish_note = std::move(note);
    // Feasibility as the search saw it, which can differ from that of the best point returned.
    out.draft_feasible = found.feasible;
    return out;
}

}  // namespace ketterly
