#pragma once
// The user's answer to a case suggestion, value by value: which values are
// taken, which declined and why, and the reply the case program gets. Decides
// only; the files are the app's work.
#include <optional>
#include <string>
#include <vector>

#include "case_link/case_suggestion.hpp"
#include "design/motor.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// The user's answer to one suggested value.
struct Decision {
    std::string key;
    bool accept = false;

    friend bool operator==(const Decision&, const Decision&) = default;
};

// An object of `key` (text) and `accept` (boolean), other members ignored, or
// the array of the two.
Result<Decision> read_decision(const Json& value);
// A JSON array of decisions.
Result<std::vector<Decision>> read_decisions(const Json& value);

// A suggested value sent back declined.
struct DeclinedValue {
    std::string key;
    std::string code;    // the judge's code, or "declined_by_user"
    std::string reason;

    friend bool operator==(const DeclinedValue&, const DeclinedValue&) = default;
};

struct CaseAnswer {
    CaseRef case_ref;
    std::vector<SuggestedValue> accepted;  // whole copies, in the suggestion's order
    std::vector<DeclinedValue> declined;   // in the suggestion's order
    Json reply;                            // the reply document, keys in byte order
};

// Sorts the values into accepted and declined and builds the reply. Anything
// accepted requires the suggestion to be meant for the open design and to be
// current among `waiting`; declining everything is always allowed.
Result<CaseAnswer> apply_case_decisions(const Suggestion& suggestion, const Motor& design,
                                        const std::vector<Suggestion>& waiting,
                                        const std::vector<Decision>& decisions, const std::string& replied_utc);

// The answer for the page: case (id, revision, name), accepted, declined
// (key, code, reason) and the reply, as compact JSON.
std::string write_case_answer(const CaseAnswer& answer);

}  // namespace ketterly
