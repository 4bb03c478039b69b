#pragma once
// The case program's suggestions: values it proposes for a motor design,
// together with the case they were worked out for. It writes one document per
// suggestion into Ketterly's inbox; Ketterly only reads them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/case_ref.hpp"
#include "json/json.hpp"
#include "propellant/suggested_values.hpp"
#include "support/result.hpp"

namespace ketterly {

// The design a suggestion was made for.
struct MotorRef {
    std::string id;                    // the design's id, as the case program gave it
    std::optional<uint32_t> revision;  // the design revision it worked from

    friend bool operator==(const MotorRef&, const MotorRef&) = default;
};

struct Suggestion {
    std::string id;                     // "wnd_..."
    CaseRef case_ref;                   // the case the values were worked out for
    std::optional<MotorRef> motor;      // none: the suggestion names no design
    std::vector<SuggestedValue> values; // in file order
    std::string reason;                 // the case program's explanation, may be empty
    std::string created_utc;            // a sort key only, compared as text

    friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

// An object with `id` required and `revision` an optional u32; null gives none.
// Other keys are skipped.
Result<std::optional<MotorRef>> read_motor_ref(const Json& value);

// The suggestion's own keys ("id", "case", "motor", "values", "reason",
// "created_utc"); every other key is skipped and not kept. `id`, `case` and
// `values` are required; a refused value refuses the whole suggestion.
Result<Suggestion> read_suggestion(const Json& value);

// What a suggestion document's text turned out to be.
struct NotCaseSuggestion {
    friend bool operator==(const NotCaseSuggestion&, const NotCaseSuggestion&) = default;
};
// A case suggestion that Ketterly cannot take; `message` is the sentence to show.
struct SuggestionRefusal {
    std::string message;
    friend bool operator==(const SuggestionRefusal&, const SuggestionRefusal&) = default;
};
using CaseSuggestionFile = std::variant<Suggestion, NotCaseSuggestion, SuggestionRefusal>;

// Reads the text of one suggestion document: leading byte-order marks are
// skipped; text that is not a JSON object tagged "brennock.case-suggestion" is
// not a case suggestion; a tagged one of an unknown version, an unreadable
// record (a member given twice included), or an id of the wrong form is
// refused with a sentence.
CaseSuggestionFile read_case_suggestion_file(std::string_view text);

}  // namespace ketterly
