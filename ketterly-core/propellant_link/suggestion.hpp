#pragma once
// What Ketterly offers the propellant program: a value suggestion
// ("brennock.inbox-suggestion" version 1) for one propellant of Ombrant's
// library, and the text form every suggestion document is written in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr std::string_view kSuggestionFormat = "brennock.inbox-suggestion";
// The accepts entries of Ombrant's presence record for the two versions.
inline constexpr std::string_view kAcceptsValueSuggestions = "brennock.inbox-suggestion/1";
inline constexpr std::string_view kAcceptsResultSuggestions = "brennock.inbox-suggestion/2";

// The propellant a suggestion is for.
struct SuggestionFor {
    std::string id;  // Ombrant's "bkp_" id
    std::uint32_t revision = 0;
    std::string name;
};

// One value offered.
struct OfferedValue {
    std::string key;   // a key of the field registry
    double value = 0.0;
    std::string unit;  // blank: the field's SI unit
    std::string provenance;
    std::optional<std::string> citation;
    std::optional<std::string> note;
};

// The records as the page sends them (objects, or arrays of their members).
Result<SuggestionFor> read_suggestion_for(const Json& value);
Result<OfferedValue> read_offered_value(const Json& value);
Result<std::vector<OfferedValue>> read_offered_values(const Json& value);

// The version 1 document; `created_utc` is the UTC time text without its zone.
Json value_suggestion_document(std::string_view id, const SuggestionFor& target,
                               const std::vector<OfferedValue>& values, std::string_view reason,
                               std::string_view created_utc);

// A suggestion document's text: two-space indentation, members in byte order
// of their names, and one line feed at the end.
std::string write_pretty_json_value(const Json& value);

// "kts_" then at least nothing more, all of ASCII letters, digits and "_":
// the names of suggestion files and the ids archive_reply takes.
bool has_suggestion_id_form(std::string_view text);

}  // namespace ketterly
