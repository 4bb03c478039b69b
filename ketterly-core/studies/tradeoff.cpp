/*
 * Traces the compromise between a study's objective and a second metric. One search optimises the
 * objective and one the metric, and their two metric values span a range; further searches
 * optimise the objective again with the metric held to levels inside that range. The designs are
 * then judged against the user's own request, and those that another design beats are marked.
 * Cancelling keeps the designs found so far.
 */
#include "studies/tradeoff.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "design/motor_json.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "studies/record_members.hpp"
#include "studies/study_results.hpp"
#include "studies/study_search.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

// Built once, on first use, and shared by later reads. The base study and the metric must be
// given; the other two members may be left out.
const RecordShape<TradeoffRequest>& tradeoff_request_shape() {
    static const RecordShape<TradeoffRequest> shape{
        "TradeoffRequest",
        {
            read_only_member("base", Presence::required, &TradeoffRequest::base, read_study_request),
            read_only_member("against", Presence::required, &TradeoffRequest::against, read_metric_arg),
            defaulted("lower_is_better", &TradeoffRequest::lower_is_better, bool_kind),
            defaulted("points", &TradeoffRequest::points, usize_kind),
        },
    };
    return shape;
}

// Larger is better for both merits of an entry.
struct Merits {
    double u;  // objective
    double t;  // against
};

// Values to be minimised change sign, so a metric of 40 becomes a merit of -40 and beats() needs
// only one direction. For other kinds of goal the point's score is used as it stands.
Merits merits_of(const StudyPoint& best, const GeneralGoal& goal, Metric against, bool lower_is_better) {
    double u = best.score;
    if (goal.kind == GoalKind::maximize) u = metric_value(goal.metric, best);
    if (goal.kind == GoalKind::minimize) u = -metric_value(goal.metric, best);
    const double t = metric_value(against, best);
    return {u, lower_is_better ? -t : t};
}

// Every comparison with NaN is false, so an entry with a NaN merit neither
// beats nor is beaten.
bool beats(const Merits& j, const Merits& i) {
    // Differences within a millionth count as equal: around 1000 the margin is 0.001. To win, j
    // must be no worse than i in both merits beyond the margin and clearly better in one, so two
    // near-identical designs do not knock each other out.
    const double du = std::max(std::abs(i.u), 1e-12) * 1e-6;
    const double dt = std::max(std::abs(i.t), 1e-12) * 1e-6;
    return j.u >= i.u - du && j.t >= i.t - dt && (j.u > i.u + du || j.t > i.t + dt);
}

// A level of nullopt marks the two end searches, which ran without an added limit. The dominated
// flag is a placeholder until mark_dominated sets it.
TradeoffPoint entry_of(std::optional<double> level, OptimizeResult result) {
    return {level, std::move(result.best), std::move(result.motor), false};
}

}  // namespace

Result<TradeoffRequest> read_tradeoff_request(const Json& v) { return read_record(tradeoff_request_shape(), v); }

// Three is the least that leaves a level between the two ends. A request for 0 runs 3 searches,
// one for 40 runs 15.
uint64_t tradeoff_search_count(uint64_t points) { return std::clamp<uint64_t>(points, 3, 15); }

// Only the objective changes; the targets, variables and limits of the base study still apply.
Request against_anchor_request(const TradeoffRequest& request) {
    Request out = request.base;
    out.objective = Objective{request.lower_is_better ? ObjectiveKind::minimize : ObjectiveKind::maximize,
                              request.against, 0.0, {}};
    return out;
}

Request level_request(const TradeoffRequest& request, double level) {
    Request out = request.base;
    Target limit{request.against, std::nullopt, std::nullopt};
    if (request.lower_is_better) limit.max = level;
    else limit.min = level;
    // Added at the end, so a solve-for instruction that refers to a target by position still finds
    // the same one.
    out.targets.push_back(limit);
    return out;
}

void mark_dominated(std::vector<TradeoffPoint>& entries, const Objective& objective, Metric against,
                    bool lower_is_better) {
    const GeneralGoal goal = general(objective);
    std::vector<Merits> merits;
    for (const auto& e : entries) merits.push_back(merits_of(e.best, goal, against, lower_is_better));
    for (size_t i = 0; i < entries.size(); ++i) {
        // An infeasible design is dominated from the start and can never dominate another, however
        // good its merits.
        bool dominated = !entries[i].best.feasible;
        for (size_t j = 0; j < entries.size() && !dominated; ++j)
            dominated = j != i && entries[j].best.feasible && beats(merits[j], merits[i]);
        entries[i].dominated = dominated;
    }
}

Result<std::vector<TradeoffPoint>> study_tradeoff(const TradeoffRequest& request, const StudyContext& context,
                                                  const StagedProgress& progress) {
    return study_tradeoff(request, context, progress, simulating_evaluator(context.erosive));
}

Result<std::vector<TradeoffPoint>> study_tradeoff(const TradeoffRequest& request, const StudyContext& context,
                                                  const StagedProgress& progress, const EvaluatorFor& evaluator_for) {
    const Request& base = request.base;
    if (auto problem = validate_motor(base.motor)) return fail(*problem);
    const uint64_t searches = tradeoff_search_count(request.points);
    KETTERLY_TRY(check_variable_bounds(base, context.erosive));

    // An error in either end search ends the whole study, because without both ends there is no
    // range to divide.
    auto objective_end = optimize_design(base, context, at_stage(progress, 0, searches), evaluator_for);
    if (!objective_end) return std::move(objective_end).take_error();
    std::vector<TradeoffPoint> entries;
    if (context.cancel.cancelled()) {
        // Stopped in the first search: its design is the answer, and no
        // other search starts.
        if (!evaluated_nothing(*objective_end)) entries.push_back(entry_of(std::nullopt, std::move(*objective_end)));
    } else {
        const Request against_request = against_anchor_request(request);
        auto against_end = optimize_design(against_request, context, at_stage(progress, 1, searches), evaluator_for);
        if (!against_end) return std::move(against_end).take_error();

        // Both values are read now because the results are moved into the entries further down.
        const double w = metric_value(request.against, objective_end->best);
        const double v = metric_value(request.against, against_end->best);
        entries.push_back(entry_of(std::nullopt, std::move(*objective_end)));
        // With ends that practically coincide, or a metric that is not finite, there are no levels
        // to place between them. For w = 100 the ends must differ by more than 1e-7.
        if (std::isfinite(w) && std::isfinite(v) && std::abs(w - v) > std::max(std::abs(w), 1e-12) * 1e-9) {
            for (uint64_t k = 1; k + 1 < searches; ++k) {
                // A stop here skips the remaining levels, but the against end is still added
                // below.
                if (context.cancel.cancelled()) break;
                // With 5 searches, w = 100 and v = 60, k runs from 1 to 3 and the levels are 90,
                // 80 and 70. The ends themselves are left out, having been searched already.
                const double level = (static_cast<double>(k) * (v - w)) / static_cast<double>(searches - 1) + w;
                const Request limited = level_request(request, level);
                // Stages 0 and 1 belong to the end searches, so the levels report as stages 2 to
                // searches - 1.
                auto result = optimize_design(limited, context, at_stage(progress, k + 1, searches), evaluator_for);
                // A level that fails or evaluates nothing is left out without ending the study.
                if (result && !evaluated_nothing(*result)) entries.push_back(entry_of(level, std::move(*result)));
            }
        }
        // Added last, so the entries run in order from the objective's end to the metric's end.
        if (!evaluated_nothing(*against_end)) entries.push_back(entry_of(std::nullopt, std::move(*against_end)));
    }
    // A level is the study's own device, not the user's target: a search
    // that ends a hair past its level is still a design meeting every target
    // and limit the user set, and often the best compromise of all.
    for (TradeoffPoint& e : entries) judge_study_point(base, e.motor, e.best);
    // Has to follow the judging above, since it reads each design's feasible flag.
    mark_dominated(entries, base.objective, request.against, request.lower_is_better);
    return entries;
}

OrderedJson write_tradeoff_point(const TradeoffPoint& e) {
    OrderedJson out = OrderedJson::object();
    // An end entry has no level and is written as null, as is a level that is not finite, which
    // JSON cannot express as a number.
    append_member(out, "level", e.level && std::isfinite(*e.level) ? OrderedJson(*e.level) : OrderedJson(nullptr));
    append_member(out, "best", write_study_point(e.best));
    append_member(out, "motor", write_motor(e.motor));
    append_member(out, "dominated", e.dominated);
    return out;
}

// The number of searches and the stopped flag come from the caller: the entries alone cannot tell,
// since searches without a result are missing from them.
std::string tradeoff_json_text(const std::vector<TradeoffPoint>& entries, uint64_t searches, bool stopped) {
    OrderedJson out = OrderedJson::object();
    append_member(out, "entries", write_list(entries, write_tradeoff_point));
    append_member(out, "searches", searches);
    append_member(out, "stopped", stopped);
    return to_compact_keeping_research_form(out);
}

}  // namespace ketterly
