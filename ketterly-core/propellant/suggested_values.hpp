#pragma once
// Values that travel with a word on where they came from: the case program's
// suggested values, and how an erosive-input override's provenance word reads.
// (The override record itself, OverrideIn, lives with the design's erosive
// inputs in erosive/run_in.hpp.)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

// One value the case program suggests for a quantity of a motor design.
struct SuggestedValue {
    std::string key;    // the design quantity
    double value = 0.0;  // in `unit`
    std::string unit;
    std::optional<std::string> provenance;  // the case program's own word, free text
    std::optional<std::string> basis;       // what the value rests on, free text
    Json extra = Json::object();            // kept unknown members

    bool operator==(const SuggestedValue&) const = default;
};

// One suggested value: an object only; unknown keys kept.
Result<SuggestedValue> read_suggested_value(const Json& value);
// A suggestion's `values` member: an array of suggested values.
Result<std::vector<SuggestedValue>> read_suggested_values(const Json& value);

// key, value, unit, provenance and basis (null when none), then the kept members.
OrderedJson write_suggested_value(const SuggestedValue& value);
// Its declaration (json/record.hpp).
template <class R>
struct RecordShape;
const RecordShape<SuggestedValue>& suggested_value_shape();
// The compact member `"<key>":[…]` holding the list, one object per value.
std::string write_value_list_field(std::string_view key, const std::vector<SuggestedValue>& values);

// How the erosive-input gathering reads an override's provenance word:
// "measured", "fitted", "computed", "literature", "synthetic" and "fictitious"
// stand for themselves; any other text, the empty one included, is estimated.
ProvenanceKind override_provenance_kind(std::string_view word);

}  // namespace ketterly
