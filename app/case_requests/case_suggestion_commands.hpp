#pragma once
// The case program's suggestions in Ketterly's inbox: listing them judged
// against the open design, answering one value by value, and filing away a
// file that cannot be read.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "case_link/suggestion_answer.hpp"
#include "case_link/suggestion_inbox.hpp"
#include "command/command_row.hpp"

namespace ketterly {

CommandAnswer case_suggestions_command(const CommandCall& call);
CommandAnswer answer_case_suggestion_command(const CommandCall& call);
CommandAnswer file_case_suggestion_command(const CommandCall& call);

// {"waiting":[views],"unreadable":[{"file","reason"}]} for Inbox/Ketterly,
// after giving back the claims of programs that ended while answering.
std::string case_suggestions_body(const Motor& design, const std::filesystem::path& shared);

// The sentence when the suggestion claimed is not the version the user
// answered.
inline constexpr std::string_view kSuggestionChangedText =
    "Wendle changed this suggestion while you were answering it; look at it again.";

// Claims Inbox/Ketterly/<id>.json, reads what it claimed, decides, makes sure
// Inbox/Ketterly/done can be made, writes the reply to Inbox/Wendle/<id>.json
// and files the claimed suggestion as done/<id>.case.json; a name taken in
// done gets a fresh suffix, so
// nothing is replaced. The decisions were made on the version whose
// suggestion_digest is `shown`; a claimed file of another version is given
// back with kSuggestionChangedText. Any failure gives the suggestion back to
// the inbox. `after_claim` runs once the file is claimed (tests let Wendle
// write there), and `after_reply` once the reply is written (tests stop the
// answer there).
Result<CaseAnswer> answer_case_suggestion_body(const Motor& design, const std::filesystem::path& shared,
                                               const std::string& id, std::string_view shown,
                                               const std::vector<Decision>& decisions,
                                               const std::function<std::string()>& utc_now,
                                               const std::function<void()>& after_claim = {},
                                               const std::function<void()>& after_reply = {});

// Moves one file of Inbox/Ketterly, named as the listing gave it, to
// done/<name less ".json">.unread.json, or a fresh name when that is taken.
Status file_case_suggestion_body(const std::filesystem::path& shared, const std::string& file);

}  // namespace ketterly
