#pragma once
// How far a research result kept in a design may be trusted for that design:
// its standing (unavailable, research only, validated within its scope, or
// measured) with the reasons it falls short, and how its propellant matches
// the design's.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/motor.hpp"
#include "json/json.hpp"
#include "design/research_result.hpp"
#include "support/result.hpp"

namespace ketterly {

// The design's simulated operating range, as the page sends it.
struct BaselineRange {
    double peak_pressure = 0.0;  // Pa
    double avg_pressure = 0.0;   // Pa
    double peak_flux = 0.0;      // kg/(m²·s)
};

// An object by key, or an array of the three numbers in member order.
Result<BaselineRange> read_baseline_range(const Json& v);

enum class ResearchStanding { unavailable, research_only, validated_within_scope, measured };
enum class PropellantMatch { same, other_revision, different, unknown };

struct ResearchAssessment {
    ResearchStanding standing = ResearchStanding::unavailable;
    std::vector<std::string> reasons;  // unavailable and research_only
    std::string scope;                 // validated_within_scope: the applicability notes
    PropellantMatch propellant_match = PropellantMatch::unknown;

    bool operator==(const ResearchAssessment&) const = default;
};

// Same only when both ids and both revisions are there and equal; a missing
// revision on either side counts as another revision.
PropellantMatch match_propellant(const ResultPropellant& result, const Propellant& design);

// `known_models` are the ids of the research model cards, matched exactly.
ResearchAssessment assess_research_result(const ResearchResult& result, const Propellant& design,
                                          const std::optional<BaselineRange>& baseline,
                                          std::span<const std::string_view> known_models);

// One assessment per result of the design's research list, in list order.
std::vector<ResearchAssessment> assess_research(const Motor& motor, const std::optional<BaselineRange>& baseline,
                                                std::span<const std::string_view> known_models);

OrderedJson write_research_assessment(const ResearchAssessment& assessment);
OrderedJson write_research_assessments(const std::vector<ResearchAssessment>& assessments);

}  // namespace ketterly
