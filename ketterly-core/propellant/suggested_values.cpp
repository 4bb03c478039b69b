#include "propellant/suggested_values.hpp"

#include "json/record_reader.hpp"
#include "json/write.hpp"
#include "propellant/json_list.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {

Result<SuggestedValue> read_suggested_value(const Json& value) {
    static const RecordShape<SuggestedValue> shape{
        "SuggestedValue",
        {
            required("key", &SuggestedValue::key, read_text),
            required("value", &SuggestedValue::value, read_f64),
            required("unit", &SuggestedValue::unit, read_text),
            optional("provenance", &SuggestedValue::provenance, read_text),
            optional("basis", &SuggestedValue::basis, read_text),
        },
        &SuggestedValue::extra,
    };
    return read_record(shape, value);
}

Result<std::vector<SuggestedValue>> read_suggested_values(const Json& value) {
    return list_of(read_suggested_value)(value);
}

OrderedJson suggested_value_to_json(const SuggestedValue& v) {
    OrderedJson o = OrderedJson::object();
    o["key"] = v.key;
    o["value"] = v.value;
    o["unit"] = v.unit;
    o["provenance"] = or_null(v.provenance);
    o["basis"] = or_null(v.basis);
    append_extra(o, v.extra);
    return o;
}

std::string write_value_list_field(std::string_view key, const std::vector<SuggestedValue>& values) {
    std::string out;
    append_json_string(out, key);
    out += ':';
    out += to_compact(list_to_json(values, suggested_value_to_json));
    return out;
}

ProvenanceKind override_provenance_kind(std::string_view word) {
    const ProvenanceKind kind = match_provenance_kind(word);
    return kind == ProvenanceKind::unknown ? ProvenanceKind::estimated : kind;
}

}  // namespace ketterly
