/*
 * Reads, writes and checks research results from one declaration per record. A shape names the
 * members once, and read_record and write_record both work from it, so the keys accepted and the
 * keys written stay the same set. The result's shape takes in the propellant's shape and the table
 * of kind names. Reading settles form only; validate_research_result is a separate step that looks
 * at content in a value already read.
 */
#include "design/research_result.hpp"

#include <cmath>

#include "json/record.hpp"
#include "support/text.hpp"

namespace ketterly {
namespace {

// Read by both the record's `kind` member and result_kind_from_text, so one entry serves both.
// result_kind_text spells the names a second time and has to be kept in step.
const std::vector<std::pair<std::string_view, ResultKind>>& result_kind_names() {
    static const std::vector<std::pair<std::string_view, ResultKind>> names{{"modeled", ResultKind::modeled},
                                                                           {"measured", ResultKind::measured}};
    return names;
}

// The order here is also the order of the array form: [null,0] gives no id and revision 0. Null is
// accepted for `id` and `revision` only; `name` may be left out but not be null.
const RecordShape<ResultPropellant>& result_propellant_shape() {
    static const RecordShape<ResultPropellant> shape{
        "ResultPropellant",
        {
            optional("id", &ResultPropellant::id, text_kind, WhenAbsent::written_null),
            optional("revision", &ResultPropellant::revision, u32_kind, WhenAbsent::written_null),
            defaulted("name", &ResultPropellant::name, text_kind),
        },
    };
    return shape;
}

}  // namespace

// Moving a member changes both the written text and the meaning of a result given as an array,
// where position picks the member: ["a","measured"] fills label and kind and leaves the other
// twelve at their defaults.
const RecordShape<ResearchResult>& research_result_shape() {
    static const RecordShape<ResearchResult> shape{
        "ResearchResult",
        {
            required("label", &ResearchResult::label, text_kind),
            required("kind", &ResearchResult::kind, choice_of(result_kind_names())),
            optional("model", &ResearchResult::model, text_kind, WhenAbsent::written_null),
            defaulted("demonstration", &ResearchResult::demonstration, bool_kind),
            defaulted("propellant", &ResearchResult::propellant, record_of(result_propellant_shape())),
            defaulted("produced_by", &ResearchResult::produced_by, text_kind),
            defaulted("produced_on", &ResearchResult::produced_on, text_kind),
            defaulted("source", &ResearchResult::source, text_kind),
            defaulted("assumptions", &ResearchResult::assumptions, list_of(text_kind)),
            defaulted("uncertainty", &ResearchResult::uncertainty, text_kind),
            optional("validation", &ResearchResult::validation, kind_of(read_validation, write_validation),
                     WhenAbsent::written_null),
            defaulted("thrust", &ResearchResult::thrust, list_of(number_pair_kind)),
            defaulted("pressure", &ResearchResult::pressure, list_of(number_pair_kind)),
            optional("along_core", &ResearchResult::along_core, kind_of(read_along_core, write_along_core),
                     WhenAbsent::written_null),
        },
    };
    return shape;
}

Result<ResultKind> result_kind_from_text(const std::string& text) {
    return variant_from_text(text, result_kind_names());
}

// Any value other than measured gives "modeled", so a third kind needs a branch here as well as a
// table entry.
const char* result_kind_text(ResultKind kind) { return kind == ResultKind::measured ? "measured" : "modeled"; }

Result<ResultPropellant> read_result_propellant(const Json& v) { return read_record(result_propellant_shape(), v); }

Result<ResearchResult> read_research_result(const Json& v) { return read_record(research_result_shape(), v); }

Result<std::vector<ResearchResult>> read_research_list(const Json& v) { return list_of(read_research_result)(v); }

// Tests run from label to curves to frames and stop at the first failure, so a blank label hides a
// bad curve number.
Status validate_research_result(const ResearchResult& r) {
    if (is_blank(r.label)) return fail("The result has no label.");
    for (const auto* curve : {&r.thrust, &r.pressure})
        for (const auto& p : *curve)
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
                return fail("The result's thrust or pressure has a value that is not a number.");
    if (!r.along_core) return {};
    auto all_finite = [](const std::vector<double>& xs) {
        for (double x : xs)
            if (!std::isfinite(x)) return false;
        return true;
    };
    // Counts from 1 for the messages: a fault in frames[1] is reported as frame 2.
    size_t n = 0;
    for (const auto& f : r.along_core->frames) {
        ++n;
        const size_t positions = f.z.size();
        // The first test refuses a frame whose lists are all empty, which the equal-length tests
        // alone would let through. A band that is absent is not compared.
        if (positions == 0 || f.values.size() != positions || (f.low && f.low->size() != positions) ||
            (f.high && f.high->size() != positions))
            return fail("Along-the-core frame " + std::to_string(n) + " needs as many values as positions.");
        // Covers time, positions and values. The numbers in `low` and `high` are not looked at;
        // only their counts matter here.
        if (!std::isfinite(f.t) || !all_finite(f.z) || !all_finite(f.values))
            return fail("Along-the-core frame " + std::to_string(n) + " has a value that is not a number.");
    }
    return {};
}

OrderedJson write_result_propellant(const ResultPropellant& propellant) {
    return write_record(result_propellant_shape(), propellant);
}

OrderedJson write_research_result(const ResearchResult& r) { return write_record(research_result_shape(), r); }

OrderedJson write_research_list(const std::vector<ResearchResult>& results) {
    return write_list(results, write_research_result);
}

std::string research_result_compact_text(const ResearchResult& r) {
    return to_compact_bare_exponent(write_research_result(r));
}

}  // namespace ketterly
