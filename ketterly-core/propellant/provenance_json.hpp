#pragma once
// Reading and writing provenance kinds, sources, the provenance block and
// property quantities.
#include <string_view>

#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

// The kind's text; every kind, `unknown` included, has one.
std::string_view provenance_kind_text(ProvenanceKind kind);
// Exact, case-sensitive match of the seven named kinds; anything else is `unknown`.
ProvenanceKind match_provenance_kind(std::string_view text);

// A text, or an object with exactly one member named by the text whose value is null.
Result<ProvenanceKind> read_provenance_kind(const Json& value);
// Object or array of kind, ref, note; unknown keys dropped.
Result<Source> read_source(const Json& value);
// Object or array of the six topic texts; unknown keys dropped.
Result<Provenance> read_provenance(const Json& value);
// Object only; unknown keys kept.
Result<Quantity> read_quantity(const Json& value);

OrderedJson write_provenance_kind(ProvenanceKind kind);
OrderedJson write_source(const Source& source);
OrderedJson write_provenance(const Provenance& provenance);
OrderedJson write_quantity(const Quantity& quantity);

}  // namespace ketterly
