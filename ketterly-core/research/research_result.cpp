/*
 * Turns JSON into research results and back, and judges their content. Reading goes through two
 * record shapes, which tie each key to a field and the function that reads it; this settles the
 * form only. Whether the numbers and labels make sense is left to validate_research_result, which
 * callers run themselves afterwards. The writers give every key, with null for what is absent, in
 * the same order as the shapes, so a change to a shape has to be matched there.
 */
#include "research/research_result.hpp"

#include <cmath>

#include "json/record_reader.hpp"
#include "json/write.hpp"
#include "support/text.hpp"

namespace ketterly {
namespace {

// A kind is a text, or an object whose one key is the text and whose value is null.
Result<ResultKind> read_result_kind(const Json& v) {
    // Both forms end in result_kind_from_text, so "modeled" and {"modeled":null} give the same
    // kind.
    if (v.is_string()) return result_kind_from_text(v.get_ref<const std::string&>());
    if (v.is_object()) {
        // Refuses {} as well as two or more keys, so begin() below always has a member to point
        // at. format_wording in research_file.cpp recognises this message by its exact text; a
        // change here must be made there too.
        if (v.size() != 1) return invalid_value("map", "map with a single key");
        auto it = v.begin();
        // The key is judged before the value: {"Modeled":5} is refused for its name, {"modeled":5}
        // for not being null.
        auto kind = result_kind_from_text(it.key());
        if (!kind) return kind;
        if (!it.value().is_null()) return invalid_type(it.value(), "unit");
        return kind;
    }
    // The ending "expected string or map" is also matched by format_wording.
    return invalid_type(v, "string or map");
}

// Each point is a pair, so [[0,10.5]] gives one point with p[0] = 0 and p[1] = 10.5. The order of
// the points is not tested by validate_research_result.
Result<std::vector<TimeValue>> read_curve(const Json& v) { return list_of(read_number_pair)(v); }

Result<std::vector<std::string>> read_texts(const Json& v) { return list_of(read_text)(v); }

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const RecordShape<ResultPropellant>& propellant_shape() {
    static const RecordShape<ResultPropellant> shape{
        "ResultPropellant",
        {
            optional("id", &ResultPropellant::id, read_text),
            optional("revision", &ResultPropellant::revision, read_u32),
            defaulted("name", &ResultPropellant::name, read_text),
        },
    };
    return shape;
}

// Only label and kind must be present. The order of the members matters: a result may also come as
// an array, read by position, so a member put in the middle would shift the meaning of every later
// element.
const RecordShape<ResearchResult>& result_shape() {
    static const RecordShape<ResearchResult> shape{
        "ResearchResult",
        {
            required("label", &ResearchResult::label, read_text),
            required("kind", &ResearchResult::kind, read_result_kind),
            optional("model", &ResearchResult::model, read_text),
            defaulted("demonstration", &ResearchResult::demonstration, read_bool),
            defaulted("propellant", &ResearchResult::propellant, read_result_propellant),
            defaulted("produced_by", &ResearchResult::produced_by, read_text),
            defaulted("produced_on", &ResearchResult::produced_on, read_text),
            defaulted("source", &ResearchResult::source, read_text),
            defaulted("assumptions", &ResearchResult::assumptions, read_texts),
            defaulted("uncertainty", &ResearchResult::uncertainty, read_text),
            defaulted("validation", &ResearchResult::validation, read_review),
            defaulted("thrust", &ResearchResult::thrust, read_curve),
            defaulted("pressure", &ResearchResult::pressure, read_curve),
            defaulted("along_core", &ResearchResult::along_core, read_along_core_value),
        },
    };
    return shape;
}

// An empty curve is written as an empty array, not as null.
OrderedJson write_curve(const std::vector<TimeValue>& points) {
    OrderedJson out = OrderedJson::array();
    for (const auto& p : points) out.push_back(OrderedJson::array({p[0], p[1]}));
    return out;
}

}  // namespace

// The match is exact, capitals included: "Modeled" is refused.
Result<ResultKind> result_kind_from_text(const std::string& text) {
    return variant_from_text<ResultKind>(text, {{"modeled", ResultKind::modeled}, {"measured", ResultKind::measured}});
}

// Whatever is not measured is written as modeled, so a further kind needs its own text here as
// well as an entry in the table above.
const char* result_kind_text(ResultKind kind) { return kind == ResultKind::measured ? "measured" : "modeled"; }

Result<ResultPropellant> read_result_propellant(const Json& v) { return read_record(propellant_shape(), v); }

Result<ResearchResult> read_research_result_value(const Json& v) { return read_record(result_shape(), v); }

// Does not run validate_research_result, so a list can hold a result with a blank label.
Result<std::vector<ResearchResult>> read_research_list(const Json& v) {
    return list_of(read_research_result_value)(v);
}

// Returns at the first failure, in the order label, curves, frames, so a result with several
// faults is told only one of them. Empty curves pass.
Status validate_research_result(const ResearchResult& r) {
    if (is_blank(r.label)) return fail("The result has no label.");
    for (const auto* curve : {&r.thrust, &r.pressure})
        for (const auto& p : *curve)
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
                return fail("The result's thrust or pressure has a value that is not a number.");
    // An absent along_core is valid, and the loop below may rely on its being there.
    if (!r.along_core) return {};
    auto all_finite = [](const std::vector<double>& xs) {
        for (double x : xs)
            if (!std::isfinite(x)) return false;
        return true;
    };
    // Counts frames from 1, as the messages name them.
    size_t n = 0;
    for (const auto& f : r.along_core->frames) {
        ++n;
        const size_t positions = f.z.size();
        // Counts are tested before values, so a frame with both faults is told about its counts.
        // Two positions with a `low` of one element fail here, as does a frame with no positions.
        if (positions == 0 || f.values.size() != positions || (f.low && f.low->size() != positions) ||
            (f.high && f.high->size() != positions))
            return fail("Along-the-core frame " + std::to_string(n) + " needs as many values as positions.");
        if (!std::isfinite(f.t) || !all_finite(f.z) || !all_finite(f.values))
            return fail("Along-the-core frame " + std::to_string(n) + " has a value that is not a number.");
    }
    return {};
}

// Used for files and lists alike; what it writes must read back as an equal result, which the fuzz
// targets check.
OrderedJson write_research_result(const ResearchResult& r) {
    OrderedJson propellant = OrderedJson::object();
    propellant["id"] = or_null(r.propellant.id);
    propellant["revision"] = or_null(r.propellant.revision);
    propellant["name"] = r.propellant.name;

    OrderedJson out = OrderedJson::object();
    out["label"] = r.label;
    // Written as plain text, never in the object form that reading also takes.
    out["kind"] = result_kind_text(r.kind);
    out["model"] = or_null(r.model);
    out["demonstration"] = r.demonstration;
    out["propellant"] = std::move(propellant);
    out["produced_by"] = r.produced_by;
    out["produced_on"] = r.produced_on;
    out["source"] = r.source;
    out["assumptions"] = r.assumptions;
    out["uncertainty"] = r.uncertainty;
    out["validation"] = r.validation ? write_validation(*r.validation) : OrderedJson(nullptr);
    out["thrust"] = write_curve(r.thrust);
    out["pressure"] = write_curve(r.pressure);
    out["along_core"] = r.along_core ? write_along_core(*r.along_core) : OrderedJson(nullptr);
    return out;
}

OrderedJson write_research_list(const std::vector<ResearchResult>& results) {
    OrderedJson out = OrderedJson::array();
    for (const auto& r : results) out.push_back(write_research_result(r));
    return out;
}

}  // namespace ketterly
