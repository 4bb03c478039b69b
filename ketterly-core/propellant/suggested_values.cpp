/*
 * Turns suggested values from JSON into structs and back, with one record shape serving both
 * directions so that member names and the rules for absent members cannot drift apart.
 */
#include "propellant/suggested_values.hpp"

#include "json/record.hpp"
#include "json/write.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {

const RecordShape<SuggestedValue>& suggested_value_shape() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const RecordShape<SuggestedValue> shape{
        "SuggestedValue",
        {
            required("key", &SuggestedValue::key, text_kind),
            required("value", &SuggestedValue::value, f64_kind),
            required("unit", &SuggestedValue::unit, text_kind),
            optional("provenance", &SuggestedValue::provenance, text_kind, WhenAbsent::written_null),
            optional("basis", &SuggestedValue::basis, text_kind, WhenAbsent::written_null),
        },
        &SuggestedValue::extra,
    };
    return shape;
}

Result<SuggestedValue> read_suggested_value(const Json& value) { return read_record(suggested_value_shape(), value); }

Result<std::vector<SuggestedValue>> read_suggested_values(const Json& value) {
    return list_of(read_suggested_value)(value);
}

OrderedJson write_suggested_value(const SuggestedValue& value) { return write_record(suggested_value_shape(), value); }

// The result is a bare member without enclosing braces, so the caller must place it inside an
// object.
std::string write_value_list_field(std::string_view key, const std::vector<SuggestedValue>& values) {
    std::string out;
    append_json_string(out, key);
    out += ':';
    out += to_compact(write_list(values, write_suggested_value));
    return out;
}

ProvenanceKind override_provenance_kind(std::string_view word) {
    const ProvenanceKind kind = match_provenance_kind(word);
    // The text "unknown" also ends here as estimated, so callers never get ProvenanceKind::unknown
    // back.
    return kind == ProvenanceKind::unknown ? ProvenanceKind::estimated : kind;
}

}  // namespace ketterly
