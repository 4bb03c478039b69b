/*
 * Reads the page's suggestion records through tables of members, and builds and prints the JSON
 * document offered to the propellant program. Input passes through a record shape to a plain
 * struct; value_suggestion_document turns such structs into a document, and
 * write_pretty_json_value gives its final text. The id check stands apart and looks at characters
 * only.
 */
#include "propellant_link/suggestion.hpp"

#include <algorithm>

#include "json/record.hpp"
#include "json/write.hpp"
#include "support/version.hpp"

namespace ketterly {

namespace {

// The order of the entries is also the order of the array form: ["bkp_x", 7, "Blue"] reads as id,
// revision, name. Reordering them would change what such arrays mean.
const RecordShape<SuggestionFor>& suggestion_for_shape() {
    static const RecordShape<SuggestionFor> shape{
        "For",
        {
            required("id", &SuggestionFor::id, text_kind),
            required("revision", &SuggestionFor::revision, u32_kind),
            required("name", &SuggestionFor::name, text_kind),
        },
    };
    return shape;
}

// The optional members stand last so that an array may stop after four places, at the provenance,
// or go on to six.
const RecordShape<OfferedValue>& offered_value_shape() {
    static const RecordShape<OfferedValue> shape{
        "Offered",
        {
            required("key", &OfferedValue::key, text_kind),
            required("value", &OfferedValue::value, f64_kind),
            required("unit", &OfferedValue::unit, text_kind),
            required("provenance", &OfferedValue::provenance, text_kind),
            optional("citation", &OfferedValue::citation, text_kind),
            optional("note", &OfferedValue::note, text_kind),
        },
    };
    return shape;
}

}  // namespace

Result<SuggestionFor> read_suggestion_for(const Json& value) { return read_record(suggestion_for_shape(), value); }

Result<OfferedValue> read_offered_value(const Json& value) { return read_record(offered_value_shape(), value); }

Result<std::vector<OfferedValue>> read_offered_values(const Json& value) {
    return list_reader(read_offered_value)(value);
}

Json value_suggestion_document(std::string_view id, const SuggestionFor& target,
                               const std::vector<OfferedValue>& values, std::string_view reason,
                               std::string_view created_utc) {
    Json list = Json::array();
    for (const OfferedValue& v : values) {
        Json entry{{"key", v.key}, {"provenance", v.provenance}, {"unit", v.unit}, {"value", v.value}};
        // Absent remarks are left out, never written as null.
        if (v.citation) entry["citation"] = *v.citation;
        if (v.note) entry["note"] = *v.note;
        list.push_back(std::move(entry));
    }
    // The zone letter is added here, so `created_utc` must come without one: "2025-03-07T09:05:02"
    // becomes "2025-03-07T09:05:02Z".
    return Json{{"created_utc", std::string(created_utc) + "Z"},
                {"format", kSuggestionFormat},
                {"from", {{"app", kAppName}, {"version", kAppVersion}}},
                {"id", id},
                {"propellant", {{"id", target.id}, {"name", target.name}, {"revision", target.revision}}},
                {"reason", reason},
                {"values", std::move(list)},
                {"version", 1}};
}

std::string write_pretty_json_value(const Json& value) { return to_pretty(value) + "\n"; }

bool has_suggestion_id_form(std::string_view text) {
    if (!text.starts_with("kts_")) return false;
    // The scan includes the prefix, which passes as lower-case letters and an underscore, so
    // "kts_" alone is accepted. Spelled-out ranges keep the answer independent of the locale and
    // refuse each byte of a non-ASCII letter; a dot is refused too, so "kts_a.json" is no id.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace ketterly
