/*
 * Converts a propellant's composition, with its ingredients, grades, binder and bonding agent,
 * between JSON and the program's records. Each record has one shape that pairs a key with a member
 * and a kind, and both the reader and the writer of that record use it, so the two directions
 * cannot drift apart. The shapes nest: grades sit inside ingredients, and ingredients, binder and
 * bonding agent sit inside the composition. Two tables of texts serve the enumerations, in the
 * shapes as well as in the public text functions.
 */
#include "propellant/composition_json.hpp"

#include <utility>
#include <vector>

#include "json/record.hpp"

namespace ketterly {
namespace {

// A local static is built on first use, so the shape that needs this table finds it ready whatever
// the order of initialization. Texts must stay unique, since matching takes the first hit.
const std::vector<std::pair<std::string_view, SizeBasis>>& size_basis_texts() {
    static const std::vector<std::pair<std::string_view, SizeBasis>> texts{
        {"user", SizeBasis::user},
        {"nominal", SizeBasis::nominal},
        {"inferred", SizeBasis::inferred},
        {"unrecorded", SizeBasis::unrecorded},
        {"unknown", SizeBasis::unknown},
    };
    return texts;
}

// The texts none and unrecorded have values of their own, apart from unknown, which also receives
// any text the table does not list.
const std::vector<std::pair<std::string_view, BondingStatus>>& bonding_status_texts() {
    static const std::vector<std::pair<std::string_view, BondingStatus>> texts{
        {"present", BondingStatus::present},
        {"none", BondingStatus::none},
        {"unrecorded", BondingStatus::unrecorded},
        {"unknown", BondingStatus::unknown},
    };
    return texts;
}


// The order of the entries matters: a record may also be read from an array of its members, so
// moving an entry would change which position feeds which member.
const RecordShape<GradeFraction>& grade_fraction_shape() {
    static const RecordShape<GradeFraction> shape{
        "GradeFraction",
        {
            required("label", &GradeFraction::label, text_kind),
            required("percent", &GradeFraction::percent, f64_kind),
            optional("microns", &GradeFraction::microns, f64_kind),
            required("size_basis", &GradeFraction::size_basis, named_choice_of(size_basis_texts(), SizeBasis::unknown)),
        }};
    return shape;
}

// Uses the grade shape for its nested list. Among these shapes, grades is the one entry marked to
// be left out when empty; the composition's ingredient list is not.
const RecordShape<CompIngredient>& comp_ingredient_shape() {
    static const RecordShape<CompIngredient> shape{
        "CompIngredient",
        {
            required("name", &CompIngredient::name, text_kind),
            required("percent", &CompIngredient::percent, f64_kind),
            defaulted("role", &CompIngredient::role, text_kind),
            optional("omb_id", &CompIngredient::omb_id, u32_kind),
            defaulted("custom", &CompIngredient::custom, bool_kind),
            defaulted("grades", &CompIngredient::grades, list_of(record_of(grade_fraction_shape())),
                      left_out_when_empty),
            optional("grades_complete", &CompIngredient::grades_complete, bool_kind),
        }};
    return shape;
}

// Only the ingredient is required; the confirmed flag is a defaulted entry, so a binder can be
// read without it.
const RecordShape<Binder>& binder_shape() {
    static const RecordShape<Binder> shape{
        "Binder",
        {
            required("ingredient", &Binder::ingredient, text_kind),
            defaulted("confirmed", &Binder::confirmed, bool_kind),
        }};
    return shape;
}

// The status is required but the ingredient is optional, because a status such as none or
// unrecorded has no agent to name.
const RecordShape<BondingAgent>& bonding_agent_shape() {
    static const RecordShape<BondingAgent> shape{
        "BondingAgent",
        {
            required("status", &BondingAgent::status,
                     named_choice_of(bonding_status_texts(), BondingStatus::unknown)),
            optional("ingredient", &BondingAgent::ingredient, text_kind),
        }};
    return shape;
}

// Joins the other shapes into the whole block. The nested shapes are function-local statics, so
// the references taken here stay valid until the program ends. The binder may be absent, but the
// bonding agent must be there, if only to say its status.
const RecordShape<Composition>& composition_shape() {
    static const RecordShape<Composition> shape{
        "Composition",
        {
            required("basis", &Composition::basis, text_kind),
            defaulted("ingredients", &Composition::ingredients, list_of(record_of(comp_ingredient_shape()))),
            optional("binder", &Composition::binder, record_of(binder_shape())),
            required("bonding_agent", &Composition::bonding_agent, record_of(bonding_agent_shape())),
        }};
    return shape;
}

}  // namespace

// Goes from value to text through the same table that matching reads, so a listed value written
// out and matched again comes back unchanged.
std::string_view size_basis_text(SizeBasis basis) { return choice_text(size_basis_texts(), basis, SizeBasis::unknown); }
std::string_view bonding_status_text(BondingStatus status) {
    return choice_text(bonding_status_texts(), status, BondingStatus::unknown);
}

// Compares whole texts in table order. For example, "nominal" gives its own value, while "Nominal"
// and an empty text both end at unknown; the caller gets no error to tell them from a genuine
// "unknown".
SizeBasis match_size_basis(std::string_view text) {
    for (const auto& [name, v] : size_basis_texts())
        if (name == text) return v;
    return SizeBasis::unknown;
}

// A text outside the table is not a failure here either, so "Present" gives unknown and not
// present.
BondingStatus match_bonding_status(std::string_view text) {
    for (const auto& [name, v] : bonding_status_texts())
        if (name == text) return v;
    return BondingStatus::unknown;
}

// The readers only choose the shape; failures come back through the result, so a caller must check
// it before taking the record.
Result<GradeFraction> read_grade_fraction(const Json& value) { return read_record(grade_fraction_shape(), value); }
Result<CompIngredient> read_comp_ingredient(const Json& value) {
    return read_record(comp_ingredient_shape(), value);
}
Result<Binder> read_binder(const Json& value) { return read_record(binder_shape(), value); }
Result<BondingAgent> read_bonding_agent(const Json& value) { return read_record(bonding_agent_shape(), value); }
Result<Composition> read_composition(const Json& value) { return read_record(composition_shape(), value); }

// The writers return the JSON directly, without a result to check. The ordered type keeps the keys
// in the order they were added.
OrderedJson write_grade_fraction(const GradeFraction& grade) { return write_record(grade_fraction_shape(), grade); }
OrderedJson write_comp_ingredient(const CompIngredient& ingredient) {
    return write_record(comp_ingredient_shape(), ingredient);
}
OrderedJson write_binder(const Binder& binder) { return write_record(binder_shape(), binder); }
OrderedJson write_bonding_agent(const BondingAgent& agent) { return write_record(bonding_agent_shape(), agent); }
OrderedJson write_composition(const Composition& composition) {
    return write_record(composition_shape(), composition);
}

}  // namespace ketterly
