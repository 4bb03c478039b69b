#pragma once
// The case suggestions waiting in Ketterly's inbox: listing them, judging each
// suggested value against the open design, and telling whether a suggestion
// is still the one to answer.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "case_link/case_design.hpp"
#include "case_link/case_suggestion.hpp"
#include "design/motor.hpp"

namespace ketterly {

struct SuggestionListing {
    std::vector<Suggestion> waiting;         // by created_utc, then id
    std::vector<UnreadableFile> unreadable;  // by file name
    // Per waiting suggestion's id, the suggestion_digest of the file it was
    // read from: an answer names the version the user was shown by it.
    std::map<std::string, std::string> digests;
    // Files not read, or not kept, for want of room in the listing's
    // budget: a newer suggestion may be among them.
    std::size_t not_read = 0;
};

// "<id>.json": the one name under which a suggestion can be answered.
std::string suggestion_file_name(std::string_view id);

// What tells one version of a suggestion file from another: the SHA-256 of
// its bytes, as 64 lower-case hexadecimal digits.
std::string suggestion_digest(std::string_view bytes);

// Every "*.json" file (extension in any letter case) directly in the folder.
// Files named "wnd_..." that cannot be taken are listed as unreadable with a
// sentence, and so is any file holding a case suggestion Ketterly refuses or
// one not named after its own id; other files are passed over. Only regular
// files are read, each capped in size, within one ListingBudget: what is kept
// of each costs the budget, and the files named as case suggestions that are
// left for want of room are named last by one unreadable entry, the first of
// them, with a sentence naming the first few and counting the rest. Never
// fails: a missing folder gives empty lists.
SuggestionListing list_case_suggestions(const std::filesystem::path& folder);

// A suggestion is meant for the open design when it names no design, or names
// the id the open design carries.
bool is_meant_for(const Suggestion& suggestion, const Motor& design);

// Why one suggested value cannot be taken.
struct ValueRefusal {
    std::string code;  // "not_this_motor", "unknown_key", "wrong_unit", "outside_physical"
    std::string reason;

    friend bool operator==(const ValueRefusal&, const ValueRefusal&) = default;
};

// None when the value can be taken into the open design.
std::optional<ValueRefusal> judge_case_value(const Suggestion& suggestion, const SuggestedValue& value,
                                             const Motor& design);

// How many grains are wider than a grain OD the case takes (by more than one
// part in a billion).
std::uint32_t grains_wider_than(const Motor& design, double od);

// True when `candidate` replaces `suggestion`: another suggestion for the same
// case, alike as to being meant for the open design, and later by (case
// revision, created_utc, id).
bool supersedes_suggestion(const Suggestion& candidate, const Suggestion& suggestion, const Motor& design);

// None when the suggestion is current, else the sentence saying why it is not.
std::optional<std::string> check_suggestion_current(const Suggestion& suggestion, const Motor& design,
                                                    const std::vector<Suggestion>& waiting);

}  // namespace ketterly
