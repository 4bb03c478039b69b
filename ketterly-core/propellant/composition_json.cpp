#include "propellant/composition_json.hpp"

#include <utility>
#include <vector>

#include "json/record_reader.hpp"
#include "propellant/json_list.hpp"

namespace ketterly {
namespace {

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

const std::vector<std::pair<std::string_view, BondingStatus>>& bonding_status_texts() {
    static const std::vector<std::pair<std::string_view, BondingStatus>> texts{
        {"present", BondingStatus::present},
        {"none", BondingStatus::none},
        {"unrecorded", BondingStatus::unrecorded},
        {"unknown", BondingStatus::unknown},
    };
    return texts;
}

template <class E>
std::string_view text_of(const std::vector<std::pair<std::string_view, E>>& texts, E value) {
    for (const auto& [text, v] : texts)
        if (v == value) return text;
    return "unknown";
}

Result<SizeBasis> read_size_basis(const Json& v) {
    return read_named_choice(v, size_basis_texts(), SizeBasis::unknown);
}

Result<BondingStatus> read_bonding_status(const Json& v) {
    return read_named_choice(v, bonding_status_texts(), BondingStatus::unknown);
}

const RecordShape<GradeFraction>& grade_fraction_shape() {
    static const RecordShape<GradeFraction> shape{
        "GradeFraction",
        {
            required("label", &GradeFraction::label, read_text),
            required("percent", &GradeFraction::percent, read_f64),
            optional("microns", &GradeFraction::microns, read_f64),
            required("size_basis", &GradeFraction::size_basis, read_size_basis),
        }};
    return shape;
}

const RecordShape<CompIngredient>& comp_ingredient_shape() {
    static const RecordShape<CompIngredient> shape{
        "CompIngredient",
        {
            required("name", &CompIngredient::name, read_text),
            required("percent", &CompIngredient::percent, read_f64),
            defaulted("role", &CompIngredient::role, read_text),
            optional("omb_id", &CompIngredient::omb_id, read_u32),
            defaulted("custom", &CompIngredient::custom, read_bool),
            defaulted("grades", &CompIngredient::grades, list_of(read_grade_fraction)),
            optional("grades_complete", &CompIngredient::grades_complete, read_bool),
        }};
    return shape;
}

const RecordShape<Binder>& binder_shape() {
    static const RecordShape<Binder> shape{
        "Binder",
        {
            required("ingredient", &Binder::ingredient, read_text),
            defaulted("confirmed", &Binder::confirmed, read_bool),
        }};
    return shape;
}

const RecordShape<BondingAgent>& bonding_agent_shape() {
    static const RecordShape<BondingAgent> shape{
        "BondingAgent",
        {
            required("status", &BondingAgent::status, read_bonding_status),
            optional("ingredient", &BondingAgent::ingredient, read_text),
        }};
    return shape;
}

const RecordShape<Composition>& composition_shape() {
    static const RecordShape<Composition> shape{
        "Composition",
        {
            required("basis", &Composition::basis, read_text),
            defaulted("ingredients", &Composition::ingredients, list_of(read_comp_ingredient)),
            optional("binder", &Composition::binder, read_binder),
            required("bonding_agent", &Composition::bonding_agent, read_bonding_agent),
        }};
    return shape;
}

}  // namespace

std::string_view size_basis_text(SizeBasis basis) { return text_of(size_basis_texts(), basis); }
std::string_view bonding_status_text(BondingStatus status) { return text_of(bonding_status_texts(), status); }

SizeBasis match_size_basis(std::string_view text) {
    for (const auto& [name, v] : size_basis_texts())
        if (name == text) return v;
    return SizeBasis::unknown;
}

BondingStatus match_bonding_status(std::string_view text) {
    for (const auto& [name, v] : bonding_status_texts())
        if (name == text) return v;
    return BondingStatus::unknown;
}

Result<GradeFraction> read_grade_fraction(const Json& value) { return read_record(grade_fraction_shape(), value); }
Result<CompIngredient> read_comp_ingredient(const Json& value) {
    return read_record(comp_ingredient_shape(), value);
}
Result<Binder> read_binder(const Json& value) { return read_record(binder_shape(), value); }
Result<BondingAgent> read_bonding_agent(const Json& value) { return read_record(bonding_agent_shape(), value); }
Result<Composition> read_composition(const Json& value) { return read_record(composition_shape(), value); }

OrderedJson grade_fraction_to_json(const GradeFraction& grade) {
    OrderedJson out = OrderedJson::object();
    out["label"] = grade.label;
    out["percent"] = grade.percent;
    if (grade.microns) out["microns"] = *grade.microns;
    out["size_basis"] = std::string(size_basis_text(grade.size_basis));
    return out;
}

OrderedJson comp_ingredient_to_json(const CompIngredient& ingredient) {
    OrderedJson out = OrderedJson::object();
    out["name"] = ingredient.name;
    out["percent"] = ingredient.percent;
    out["role"] = ingredient.role;
    if (ingredient.omb_id) out["omb_id"] = *ingredient.omb_id;
    out["custom"] = ingredient.custom;
    if (!ingredient.grades.empty()) out["grades"] = list_to_json(ingredient.grades, grade_fraction_to_json);
    if (ingredient.grades_complete) out["grades_complete"] = *ingredient.grades_complete;
    return out;
}

OrderedJson binder_to_json(const Binder& binder) {
    OrderedJson out = OrderedJson::object();
    out["ingredient"] = binder.ingredient;
    out["confirmed"] = binder.confirmed;
    return out;
}

OrderedJson bonding_agent_to_json(const BondingAgent& agent) {
    OrderedJson out = OrderedJson::object();
    out["status"] = std::string(bonding_status_text(agent.status));
    if (agent.ingredient) out["ingredient"] = *agent.ingredient;
    return out;
}

OrderedJson composition_to_json(const Composition& composition) {
    OrderedJson out = OrderedJson::object();
    out["basis"] = composition.basis;
    out["ingredients"] = list_to_json(composition.ingredients, comp_ingredient_to_json);
    if (composition.binder) out["binder"] = binder_to_json(*composition.binder);
    out["bonding_agent"] = bonding_agent_to_json(composition.bonding_agent);
    return out;
}

}  // namespace ketterly
