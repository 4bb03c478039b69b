#include "propellant/provenance_json.hpp"

#include <array>
#include <utility>
#include <vector>

#include "json/record_reader.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

constexpr std::array<std::pair<std::string_view, ProvenanceKind>, 8> kind_texts{{
    {"measured", ProvenanceKind::measured},
    {"fitted", ProvenanceKind::fitted},
    {"computed", ProvenanceKind::computed},
    {"literature", ProvenanceKind::literature},
    {"estimated", ProvenanceKind::estimated},
    {"synthetic", ProvenanceKind::synthetic},
    {"fictitious", ProvenanceKind::fictitious},
    {"unknown", ProvenanceKind::unknown},
}};

const RecordShape<Source>& source_shape() {
    static const RecordShape<Source> shape{
        "Source",
        {
            defaulted("kind", &Source::kind, read_text),
            defaulted("ref", &Source::ref, read_text),
            defaulted("note", &Source::note, read_text),
        }};
    return shape;
}

const RecordShape<Provenance>& provenance_shape() {
    static const RecordShape<Provenance> shape{
        "Provenance",
        {
            defaulted("burn_law", &Provenance::burn_law, read_text),
            defaulted("thermochemistry", &Provenance::thermochemistry, read_text),
            defaulted("gas", &Provenance::gas, read_text),
            optional("composition", &Provenance::composition, read_text),
            optional("ingredient_data", &Provenance::ingredient_data, read_text),
            optional("floor", &Provenance::floor, read_text),
        }};
    return shape;
}

const RecordShape<Quantity>& quantity_shape() {
    static const RecordShape<Quantity> shape{
        "Quantity",
        {
            required("value", &Quantity::value, read_f64),
            required("unit", &Quantity::unit, read_text),
            defaulted("provenance", &Quantity::provenance, read_provenance_kind),
            defaulted("source", &Quantity::source, read_source),
            defaulted("updated", &Quantity::updated, read_text),
            optional("computed", &Quantity::computed, read_f64),
        },
        &Quantity::extra};
    return shape;
}

}  // namespace

std::string_view provenance_kind_text(ProvenanceKind kind) {
    for (const auto& [text, k] : kind_texts)
        if (k == kind) return text;
    return "unknown";
}

ProvenanceKind match_provenance_kind(std::string_view text) {
    for (const auto& [name, k] : kind_texts)
        if (name == text) return k;
    return ProvenanceKind::unknown;
}

Result<ProvenanceKind> read_provenance_kind(const Json& value) {
    static const std::vector<std::pair<std::string_view, ProvenanceKind>> names(kind_texts.begin(),
                                                                               kind_texts.end());
    return read_named_choice(value, names, ProvenanceKind::unknown);
}

Result<Source> read_source(const Json& value) { return read_record(source_shape(), value); }
Result<Provenance> read_provenance(const Json& value) { return read_record(provenance_shape(), value); }
Result<Quantity> read_quantity(const Json& value) { return read_record(quantity_shape(), value); }

OrderedJson provenance_kind_to_json(ProvenanceKind kind) { return std::string(provenance_kind_text(kind)); }

OrderedJson source_to_json(const Source& source) {
    OrderedJson out = OrderedJson::object();
    out["kind"] = source.kind;
    out["ref"] = source.ref;
    if (!source.note.empty()) out["note"] = source.note;
    return out;
}

OrderedJson provenance_to_json(const Provenance& provenance) {
    OrderedJson out = OrderedJson::object();
    out["burn_law"] = provenance.burn_law;
    out["thermochemistry"] = provenance.thermochemistry;
    out["gas"] = provenance.gas;
    if (provenance.composition) out["composition"] = *provenance.composition;
    if (provenance.ingredient_data) out["ingredient_data"] = *provenance.ingredient_data;
    if (provenance.floor) out["floor"] = *provenance.floor;
    return out;
}

OrderedJson quantity_to_json(const Quantity& quantity) {
    OrderedJson out = OrderedJson::object();
    out["value"] = quantity.value;
    out["unit"] = quantity.unit;
    out["provenance"] = provenance_kind_to_json(quantity.provenance);
    out["source"] = source_to_json(quantity.source);
    if (!quantity.updated.empty()) out["updated"] = quantity.updated;
    if (quantity.computed) out["computed"] = *quantity.computed;
    append_extra(out, quantity.extra);
    return out;
}

}  // namespace ketterly
