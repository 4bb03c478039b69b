#include "case_link/case_suggestion.hpp"

#include "case_link/case_id.hpp"
#include "design/case_ref_json.hpp"
#include "json/document_envelope.hpp"
#include "json/record.hpp"

namespace ketterly {
namespace {

constexpr std::string_view suggestion_format = "brennock.case-suggestion";
constexpr uint64_t suggestion_version = 1;

const RecordShape<MotorRef> motor_ref_shape{"MotorRef",
                                            {
                                                required("id", &MotorRef::id, text_kind),
                                                optional("revision", &MotorRef::revision, u32_kind),
                                            }};

const RecordShape<Suggestion> suggestion_shape{
    "Suggestion",
    {
        required("id", &Suggestion::id, text_kind),
        required("case", &Suggestion::case_ref, kind_of(read_case_ref, write_case_ref)),
        optional("motor", &Suggestion::motor, record_of(motor_ref_shape)),
        required("values", &Suggestion::values, list_of(kind_of(read_suggested_value, write_suggested_value))),
        defaulted("reason", &Suggestion::reason, text_kind),
        defaulted("created_utc", &Suggestion::created_utc, text_kind),
    }};

SuggestionRefusal refuse(std::string message) { return SuggestionRefusal{std::move(message)}; }

// The key of a record member that the document gives twice, from the JSON
// pointer of a repeat; none when the repeat lies in keys the reader skips or
// keeps (a suggested value's own unknown keys).
std::optional<std::string> repeated_member(std::string_view pointer) {
    std::vector<std::string_view> path;
    while (!pointer.empty()) {
        pointer.remove_prefix(1);  // '/'
        const size_t end = pointer.find('/');
        path.push_back(pointer.substr(0, end));
        pointer = end == std::string_view::npos ? std::string_view{} : pointer.substr(end);
    }
    // Keys holding '~' or '/' are none of the members below, so the pointer's
    // escapes need no undoing.
    const std::string_view key = path.empty() ? std::string_view{} : path.back();
    bool member = false;
    if (path.size() == 1) member = declares_member(suggestion_shape, key);
    if (path.size() == 2 && path[0] == "case") member = declares_member(case_ref_shape(), key);
    if (path.size() == 2 && path[0] == "motor") member = declares_member(motor_ref_shape, key);
    const bool in_list = path.size() == 3 && !path[1].empty() &&
                         path[1].find_first_not_of("0123456789") == std::string_view::npos;
    if (in_list && path[0] == "values") member = declares_member(suggested_value_shape(), key);
    if (!member) return std::nullopt;
    return std::string(key);
}

}  // namespace

Result<std::optional<MotorRef>> read_motor_ref(const Json& value) {
    return optional_of(record_of(motor_ref_shape))(value);
}

Result<Suggestion> read_suggestion(const Json& value) { return read_record(suggestion_shape, value); }

CaseSuggestionFile read_case_suggestion_file(std::string_view text) {
    // What is no case suggestion is passed over without a word: its sentences
    // are empty.
    static constexpr DocumentRules rules{
        .envelope = {.format = suggestion_format,
                     .highest = suggestion_version,
                     .lowest = 1,
                     .other_kind = "",
                     .no_version = "It is a case suggestion with no version Ketterly knows.",
                     .newer = "It is a case suggestion from a newer Wendle (version {version}). Update Ketterly to "
                              "read it."},
        .not_json = "",
        // A member given twice is a damaged document, not one whose last value counts.
        .repeated_key = "It is a case suggestion Ketterly cannot read (duplicate field `{key}`).",
        .unreadable = "It is a case suggestion Ketterly cannot read ({fault}).",
        .repeated_name = repeated_member,
    };
    auto suggestion = read_document(text, rules, suggestion_shape);
    if (!suggestion) {
        if (suggestion.error().empty()) return NotCaseSuggestion{};
        return refuse(suggestion.error());
    }
    if (!is_suggestion_id(suggestion->id)) return refuse("Its id is not a case suggestion id.");
    if (!is_case_id(suggestion->case_ref.id)) return refuse("It names no valid case.");
    return std::move(*suggestion);
}

}  // namespace ketterly
