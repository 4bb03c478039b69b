/*
 * Grades a research result against a design in stages, and a stage is reached only when the ones
 * before it gave no reason to stop. Measured results are settled at once; others must name a known
 * model and hold data, then show reviewed evidence for the same propellant, and last cover the
 * design's operating range. Reasons found within a stage are collected together, in a fixed order
 * that ends up in the JSON. The writers at the end turn the standing and the match into words.
 */
#include "research/research_assessment.hpp"

#include <algorithm>

#include "json/record.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// The order of these entries is part of the format, because an array is read by position: [12e6,
// 8e6, 650] is peak pressure, average pressure, peak flux. Swapping two entries would still read
// such an array, but into the wrong members.
const RecordShape<BaselineRange>& baseline_range_shape() {
    static const RecordShape<BaselineRange> shape{
        "BaselineRange",
        {
            required("peak_pressure", &BaselineRange::peak_pressure, f64_kind),
            required("avg_pressure", &BaselineRange::avg_pressure, f64_kind),
            required("peak_flux", &BaselineRange::peak_flux, f64_kind),
        }};
    return shape;
}

// One non-empty series is enough. An along-core record without frames does not count as data.
bool has_data(const ResearchResult& r) {
    return !r.thrust.empty() || !r.pressure.empty() || (r.along_core && !r.along_core->frames.empty());
}

// The first way the review block falls short, or none.
std::optional<std::string> validation_shortfall(const std::optional<Validation>& validation) {
    if (!validation) return "no validation evidence is recorded";
    const auto& v = *validation;
    // A single entry with a blank description or reference spoils the whole list, even beside
    // complete ones. The emptiness test is needed as well, since none_of is true for an empty
    // list.
    const bool referenced = !v.evidence.empty() && std::ranges::none_of(v.evidence, [](const Evidence& e) {
        return is_blank(e.description) || is_blank(e.reference);
    });
    if (!referenced) return "its validation lists no evidence with a reference";
    const auto& a = v.applicability;
    // One stated bound is enough to count as a range; range_shortfalls later skips the bounds left
    // out.
    if (!a.min_pressure && !a.max_pressure && !a.max_mass_flux) return "its validation states no applicability range";
    if (is_blank(v.reviewed_by) || is_blank(v.reviewed_on)) return "its validation has not been recorded as reviewed";
    return std::nullopt;
}

// Only an exact match passes. A propellant that cannot be identified holds a result back just as a
// different one does.
std::optional<std::string> match_shortfall(PropellantMatch match) {
    switch (match) {
        case PropellantMatch::same: return std::nullopt;
        case PropellantMatch::other_revision: return "it was produced for another revision of this propellant";
        case PropellantMatch::different: return "it was produced for a different propellant";
        case PropellantMatch::unknown: return "it cannot be matched to this design's propellant";
    }
    return std::nullopt;
}

// The bounds the design breaks, all three checked; a value on a bound is inside.
std::vector<std::string> range_shortfalls(const Applicability& a, const BaselineRange& b) {
    std::vector<std::string> reasons;
    // The upper limit is held against the peak and the lower one against the average. With a
    // maximum of 12e6, a peak of 12e6 gives no reason and 12e6 + 1 does.
    if (a.max_pressure && b.peak_pressure > *a.max_pressure)
        reasons.emplace_back("the design's peak pressure is above its validated range");
    if (a.min_pressure && b.avg_pressure < *a.min_pressure)
        reasons.emplace_back("the design's average pressure is below its validated range");
    if (a.max_mass_flux && b.peak_flux > *a.max_mass_flux)
        reasons.emplace_back("the design's peak mass flux is above its validated range");
    return reasons;
}

// These words go into the JSON, so renaming one changes what its readers receive. A value outside
// the enumeration falls back to the lowest standing.
const char* standing_word(ResearchStanding s) {
    switch (s) {
        case ResearchStanding::unavailable: return "unavailable";
        case ResearchStanding::research_only: return "research_only";
        case ResearchStanding::validated_within_scope: return "validated_within_scope";
        case ResearchStanding::measured: return "measured";
    }
    return "unavailable";
}

const char* match_word(PropellantMatch m) {
    switch (m) {
        case PropellantMatch::same: return "same";
        case PropellantMatch::other_revision: return "other_revision";
        case PropellantMatch::different: return "different";
        case PropellantMatch::unknown: return "unknown";
    }
    return "unknown";
}

}  // namespace

Result<BaselineRange> read_baseline_range(const Json& v) { return read_record(baseline_range_shape(), v); }

// Ids are settled before revisions, because a revision number only means something under one id:
// revision 3 of "prop-1" against revision 3 of "prop-2" is different, not same.
PropellantMatch match_propellant(const ResultPropellant& result, const Propellant& design) {
    if (!result.id || !design.id) return PropellantMatch::unknown;
    if (*result.id != *design.id) return PropellantMatch::different;
    return result.revision && design.revision && *result.revision == *design.revision ? PropellantMatch::same
                                                                                     : PropellantMatch::other_revision;
}

ResearchAssessment assess_research_result(const ResearchResult& result, const Propellant& design,
                                          const std::optional<BaselineRange>& baseline,
                                          std::span<const std::string_view> known_models) {
    ResearchAssessment out;
    // Set before the first return so that each standing, measured included, carries the match.
    out.propellant_match = match_propellant(result.propellant, design);
    // A measured result skips the checks below, so it needs no model, validation or baseline, and
    // its reasons stay empty. Its propellant may even differ from the design's; only the match
    // tells.
    if (result.kind == ResultKind::measured) {
        out.standing = ResearchStanding::measured;
        return out;
    }

    // The model and data checks both run before the return, so a result lacking both gets two
    // reasons. The id is compared exactly, and a difference in case makes it unknown.
    if (!result.model)
        out.reasons.emplace_back("it does not say which model produced it");
    else if (std::ranges::find(known_models, std::string_view(*result.model)) == known_models.end())
        out.reasons.push_back("its model \"" + *result.model + "\" is not in Ketterly's registry");
    if (!has_data(result)) out.reasons.emplace_back("it holds no data");
    if (!out.reasons.empty()) {
        out.standing = ResearchStanding::unavailable;
        return out;
    }

    // The standing starts low and is raised only at the very end, so the early returns below leave
    // it at research_only.
    out.standing = ResearchStanding::research_only;
    if (result.demonstration) out.reasons.emplace_back("it is synthetic demonstration data");
    // Only the first shortfall of the validation is reported, so this stage gives at most three
    // reasons: demonstration, validation and match.
    if (auto why = validation_shortfall(result.validation)) out.reasons.push_back(std::move(*why));
    if (auto why = match_shortfall(out.propellant_match)) out.reasons.push_back(std::move(*why));
    // Returning here keeps the range out of the answer while something more basic is wrong:
    // demonstration data on a design far above its limits reports only the demonstration.
    if (!out.reasons.empty()) return out;

    if (!baseline) {
        out.reasons.emplace_back("the design does not simulate, so its range cannot be checked");
        return out;
    }
    // The validation holds a value here, because validation_shortfall gives a reason when it is
    // absent and such a result has already returned. Moving this line above that return would
    // break that.
    const Applicability& applicability = result.validation->applicability;
    out.reasons = range_shortfalls(applicability, *baseline);
    if (out.reasons.empty()) {
        out.standing = ResearchStanding::validated_within_scope;
        out.scope = applicability.notes;
    }
    return out;
}

// Item i of the answer belongs to item i of motor.research, and a design without results gives an
// empty list. One baseline serves them all, since it describes the design.
std::vector<ResearchAssessment> assess_research(const Motor& motor, const std::optional<BaselineRange>& baseline,
                                                std::span<const std::string_view> known_models) {
    std::vector<ResearchAssessment> out;
    out.reserve(motor.research.size());
    for (const auto& result : motor.research)
        out.push_back(assess_research_result(result, motor.propellant, baseline, known_models));
    return out;
}

// The outer "state" is an object whose own "state" is the word, with the member that standing
// needs beside it: "reasons" for the two lower standings, "scope" for a validated one, nothing
// more for measured.
OrderedJson write_research_assessment(const ResearchAssessment& a) {
    OrderedJson state = OrderedJson::object();
    append_member(state, "state", standing_word(a.standing));
    if (a.standing == ResearchStanding::unavailable || a.standing == ResearchStanding::research_only)
        append_member(state, "reasons", OrderedJson(a.reasons));
    else if (a.standing == ResearchStanding::validated_within_scope)
        append_member(state, "scope", a.scope);
    OrderedJson out = OrderedJson::object();
    append_member(out, "state", std::move(state));
    append_member(out, "propellant_match", match_word(a.propellant_match));
    return out;
}

OrderedJson write_research_assessments(const std::vector<ResearchAssessment>& assessments) {
    return write_list(assessments, write_research_assessment);
}

}  // namespace ketterly
