#pragma once
// The trade-off study: how much of the objective is given up as a second
// metric is pushed towards its better end. The objective's own best, the
// second metric's best, and searches with that metric held at evenly spaced
// levels between the two, each entry marked when another beats it on both.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/motor.hpp"
#include "json/json.hpp"
#include "studies/staged_progress.hpp"
#include "studies/study_request.hpp"
#include "support/result.hpp"

namespace ketterly {

struct TradeoffRequest {
    Request base;
    Metric against = Metric::total_impulse;
    bool lower_is_better = true;
    uint64_t points = 7;  // searches wanted, both ends included; 3 to 15 are run
};

Result<TradeoffRequest> read_tradeoff_request(const Json& v);

struct TradeoffPoint {
    std::optional<double> level;  // the limit put on `against`; none for the two ends
    StudyPoint best;
    Motor motor;
    bool dominated = false;
};

// The number of searches run: `points` within 3 to 15.
uint64_t tradeoff_search_count(uint64_t points);

// The base request with `against` as its goal, minimised when lower is better.
Request against_anchor_request(const TradeoffRequest& request);
// The base request with `against` held at `level`: a ceiling when lower is
// better, else a floor.
Request level_request(const TradeoffRequest& request, double level);

// Marks every entry that is infeasible or beaten on both merits (within a
// relative 1e-6 around the entry) by a feasible other entry.
void mark_dominated(std::vector<TradeoffPoint>& entries, const Objective& objective, Metric against,
                    bool lower_is_better);

// Objective end, levels from it towards the other end, against end. A level
// whose search fails, or that Stop ended before it evaluated a design, is
// left out; once cancelled no further level starts.
// Every entry's feasibility is judged on the base request's targets and
// limits, not on the level its search was held to.
Result<std::vector<TradeoffPoint>> study_tradeoff(const TradeoffRequest& request, const StudyContext& context,
                                                  const StagedProgress& progress);
Result<std::vector<TradeoffPoint>> study_tradeoff(const TradeoffRequest& request, const StudyContext& context,
                                                  const StagedProgress& progress, const EvaluatorFor& evaluator_for);

// {"level","best","motor","dominated"}; a level that is none or not finite is null.
OrderedJson write_tradeoff_point(const TradeoffPoint& entry);
// The trade-off's answer: {"entries","searches","stopped"}, the entries in
// order, the searches it was to run and whether Stop cut it short.
std::string tradeoff_json_text(const std::vector<TradeoffPoint>& entries, uint64_t searches, bool stopped);

}  // namespace ketterly
