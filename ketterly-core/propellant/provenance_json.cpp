/*
 * Maps the origin of a value, its source and the quantities that carry both to and from JSON.
 * Provenance kinds go through one table of texts for reading and writing; the structs go through
 * static shapes handed to read_record and write_record. The quantity shape builds on the other two
 * pieces, while the per-block Provenance record keeps plain text.
 */
#include "propellant/provenance_json.hpp"

#include <utility>
#include <vector>

#include "json/record.hpp"

namespace ketterly {
namespace {

// Serves both directions, so a new kind needs its entry here to be read and written by name. The
// texts are views of string literals, which live as long as the program.
const std::vector<std::pair<std::string_view, ProvenanceKind>>& kind_texts() {
    static const std::vector<std::pair<std::string_view, ProvenanceKind>> texts{
        {"measured", ProvenanceKind::measured},
        {"fitted", ProvenanceKind::fitted},
        {"computed", ProvenanceKind::computed},
        {"literature", ProvenanceKind::literature},
        {"estimated", ProvenanceKind::estimated},
        {"synthetic", ProvenanceKind::synthetic},
        {"fictitious", ProvenanceKind::fictitious},
        {"unknown", ProvenanceKind::unknown},
    };
    return texts;
}

auto provenance_choice() { return named_choice_of(kind_texts(), ProvenanceKind::unknown); }

const RecordShape<Source>& source_shape() {
    static const RecordShape<Source> shape{
        "Source",
        {
            defaulted("kind", &Source::kind, text_kind),
            defaulted("ref", &Source::ref, text_kind),
            defaulted("note", &Source::note, text_kind, left_out_when_empty),
        }};
    return shape;
}

// These members are free text, not kinds, so a word such as calculated or library is kept as
// given. Null is refused for the first three and means absent for the last three.
const RecordShape<Provenance>& provenance_shape() {
    static const RecordShape<Provenance> shape{
        "Provenance",
        {
            defaulted("burn_law", &Provenance::burn_law, text_kind),
            defaulted("thermochemistry", &Provenance::thermochemistry, text_kind),
            defaulted("gas", &Provenance::gas, text_kind),
            optional("composition", &Provenance::composition, text_kind),
            optional("ingredient_data", &Provenance::ingredient_data, text_kind),
            optional("floor", &Provenance::floor, text_kind),
        }};
    return shape;
}

// An unrecognised provenance text is not kept: it becomes unknown and is written back so. Unknown
// members, in contrast, are collected in extra and survive.
const RecordShape<Quantity>& quantity_shape() {
    static const RecordShape<Quantity> shape{
        "Quantity",
        {
            required("value", &Quantity::value, f64_kind),
            required("unit", &Quantity::unit, text_kind),
            defaulted("provenance", &Quantity::provenance, provenance_choice()),
            defaulted("source", &Quantity::source, record_of(source_shape())),
            defaulted("updated", &Quantity::updated, text_kind, left_out_when_empty),
            optional("computed", &Quantity::computed, f64_kind),
        },
        &Quantity::extra};
    return shape;
}

}  // namespace

std::string_view provenance_kind_text(ProvenanceKind kind) {
    return choice_text(kind_texts(), kind, ProvenanceKind::unknown);
}

// Compares exact bytes and cannot fail: measured matches, but Measured ends at unknown, as does an
// empty text.
ProvenanceKind match_provenance_kind(std::string_view text) {
    for (const auto& [name, k] : kind_texts())
        if (name == text) return k;
    return ProvenanceKind::unknown;
}

// Starts from a JSON value and uses the same choice as the quantity shape, so a kind read alone
// and one inside a quantity follow the same rules.
Result<ProvenanceKind> read_provenance_kind(const Json& value) { return provenance_choice().read(value); }

Result<Source> read_source(const Json& value) { return read_record(source_shape(), value); }
Result<Provenance> read_provenance(const Json& value) { return read_record(provenance_shape(), value); }
Result<Quantity> read_quantity(const Json& value) { return read_record(quantity_shape(), value); }

OrderedJson write_provenance_kind(ProvenanceKind kind) { return provenance_choice().write(kind); }
OrderedJson write_source(const Source& source) { return write_record(source_shape(), source); }
OrderedJson write_provenance(const Provenance& provenance) { return write_record(provenance_shape(), provenance); }
OrderedJson write_quantity(const Quantity& quantity) { return write_record(quantity_shape(), quantity); }

}  // namespace ketterly
