#pragma once
// A research result: an erosive-burning result produced outside Ketterly (a
// model run or a measured firing) that a design keeps in its `research` list.
// Ketterly computes nothing into it; it reads, keeps, judges and writes it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "design/along_core.hpp"
#include "design/review.hpp"
#include "support/result.hpp"

namespace ketterly {

template <class R>
struct RecordShape;

enum class ResultKind { modeled, measured };

// The propellant (and its revision) a research result was made for.
struct ResultPropellant {
    std::optional<std::string> id;
    std::optional<uint32_t> revision;
    std::string name;

    bool operator==(const ResultPropellant&) const = default;
};

// A curve point: time in s, then the value.
using TimeValue = std::array<double, 2>;

struct ResearchResult {
    std::string label;
    ResultKind kind = ResultKind::modeled;
    std::optional<std::string> model;  // research model id of a modeled result
    bool demonstration = false;        // synthetic numbers for trying the display
    ResultPropellant propellant;
    std::string produced_by;
    std::string produced_on;  // free text, never parsed
    std::string source;
    std::vector<std::string> assumptions;
    std::string uncertainty;
    std::optional<Validation> validation;
    std::vector<TimeValue> thrust;    // [s, N], in file order
    std::vector<TimeValue> pressure;  // [s, Pa], in file order
    std::optional<AlongCore> along_core;

    bool operator==(const ResearchResult&) const = default;
};

// Readers: one set of rules for design files, command arguments and values the
// library holds. Only `label` and `kind` are required; keys that are not
// members are skipped and not kept. Content is not judged here (a blank label
// or a frame whose lists differ in length reads as it stands).

// "modeled" or "measured", matched exactly.
Result<ResultKind> result_kind_from_text(const std::string& text);
Result<ResultPropellant> read_result_propellant(const Json& v);
Result<ResearchResult> read_research_result(const Json& v);
// The result's declaration, for a reader that walks its members itself.
const RecordShape<ResearchResult>& research_result_shape();
// A design's `research` member: a list of research results in array order;
// the first result refused refuses the whole list.
Result<std::vector<ResearchResult>> read_research_list(const Json& v);

const char* result_kind_text(ResultKind kind);

// The content tests a result from a research result file must pass before it
// is accepted (a result kept in a design is not judged): a label that is not
// blank, finite curve numbers, and along-core frames whose lists match their
// positions and hold finite numbers. Gives the first failure's sentence.
Status validate_research_result(const ResearchResult& result);

// Writers: all fourteen members in declaration order; `model`, `validation`,
// `along_core` and the propellant's `id` and `revision` written as null when
// absent. Non-finite numbers stay floats here and print as null.
OrderedJson write_research_result(const ResearchResult& result);
OrderedJson write_result_propellant(const ResultPropellant& propellant);
// The array a design writes as its `research` member (the design leaves the
// member out when the list is empty).
OrderedJson write_research_list(const std::vector<ResearchResult>& results);

// The compact text of a result as the page receives it, its exponents
// without a plus sign ("1e16").
std::string research_result_compact_text(const ResearchResult& result);

}  // namespace ketterly
