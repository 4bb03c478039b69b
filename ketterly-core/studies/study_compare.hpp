#pragma once
// The grain-type comparison: the design's grain stack rebuilt with each core
// shape the user ticked, each sized by its own search, answered best first.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "studies/finishing.hpp"
#include "studies/staged_progress.hpp"
#include "studies/study_request.hpp"
#include "support/result.hpp"

namespace ketterly {

struct CompareRequest {
    Request base;  // the study run for every candidate
    std::vector<Candidate> candidates;
};

Result<CompareRequest> read_compare_request(const Json& v);

struct CompareRow {
    std::string label;
    Candidate candidate;              // as the request gave it
    std::vector<Variable> variables;  // what the candidate was sized with; empty when it did not run
    std::optional<OptimizeResult> result;
    std::optional<std::string> error;  // why there is no result
};

// A comparison rebuilds at most this many grains, whatever a candidate asks.
inline constexpr size_t kMaxCompareGrains = 20;

// Seven core shapes at twenty grain counts each fit well inside it; every
// candidate is a whole search.
inline constexpr size_t kMaxCompareCandidates = 200;

// The number of grains a candidate is built with: its own (0 keeps the base
// design's), at most kMaxCompareGrains.
size_t compare_grain_count(const Candidate& candidate, size_t base_grains);

// "Finocyl, 6 fins, 4 grains": the points, fins and grains the candidate's
// design is built with, which may differ from what the candidate asked.
std::string compare_label(const Candidate& candidate, size_t base_grains);

// One candidate's search: the base request with the rebuilt grain stack, the
// core's sizing variables followed by `nozzle`, and the base's solve kept when
// its variable is still among them. None for a solid grain.
std::optional<Request> candidate_request(const Request& base, const Candidate& candidate,
                                         const std::vector<Variable>& nozzle);

// Rows with a result first, ordered by their best points as the search ranks
// points; rows the ranking does not separate keep their order.
void order_compare_rows(std::vector<CompareRow>& rows);

// Fails only for the whole comparison (the base design, no candidates or too
// many, too many variables, the erosive setting); a candidate's failure becomes its row's error, and so does
// a search Stop ended before it evaluated a design. Once the study is cancelled every later candidate is
// left unrun.
Result<std::vector<CompareRow>> study_compare(const CompareRequest& request, const StudyContext& context,
                                              const StagedProgress& progress);
Result<std::vector<CompareRow>> study_compare(const CompareRequest& request, const StudyContext& context,
                                              const StagedProgress& progress, const EvaluatorFor& evaluator_for);

// {"label","candidate","variables","result"?,"error"?}
OrderedJson write_compare_row(const CompareRow& row);
std::string compare_rows_json_text(const std::vector<CompareRow>& rows);

}  // namespace ketterly
