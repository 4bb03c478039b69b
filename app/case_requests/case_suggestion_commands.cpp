#include "case_requests/case_suggestion_commands.hpp"

#include <chrono>
#include <optional>
#include <system_error>
#include <variant>

#include "case_link/case_id.hpp"
#include "case_link/case_loads.hpp"
#include "design/case_ref_json.hpp"
#include "exchange/inbox.hpp"
#include "files/read_file.hpp"
#include "files/shared_folders.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "library/design_listing.hpp"
#include "support/exchange_folders.hpp"
#include "support/folder_file.hpp"
#include "support/text.hpp"
#include "support/utc_time.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

OrderedJson write_motor_ref(const std::optional<MotorRef>& motor) {
    if (!motor) return nullptr;
    OrderedJson out = OrderedJson::object();
    out["id"] = motor->id;
    out["revision"] = or_null(motor->revision);
    return out;
}

OrderedJson write_value_check(const SuggestedValue& value, const std::optional<ValueRefusal>& refusal,
                              std::uint32_t shrinks) {
    OrderedJson out = write_suggested_value(value);
    append_member(out, "code", refusal ? OrderedJson(refusal->code) : OrderedJson(nullptr));
    append_member(out, "refusal", refusal ? OrderedJson(refusal->reason) : OrderedJson(nullptr));
    append_member(out, "shrinks", shrinks);
    return out;
}

std::optional<std::string> revision_note(const Suggestion& s, const Motor& design, bool for_this) {
    if (!s.motor || !for_this || !s.motor->revision || !design.revision) return std::nullopt;
    const std::uint32_t made = *s.motor->revision, now = *design.revision;
    if (made < now)
        return "Wendle made this for revision " + std::to_string(made) + " of this design, which is now revision " +
               std::to_string(now) + ". Check the case against the new loads in Wendle before relying on its rating.";
    if (made > now)
        return "Wendle made this for revision " + std::to_string(made) +
               " of this design; the one open is revision " + std::to_string(now) +
               ". Open the newer design, or save this one.";
    return std::nullopt;
}

// The most bytes of one design's case loads read for its name: a few times
// what Ketterly writes for a design of many grains, so that a file of
// another size, which could take a second to read and parse at every
// keystroke that asks for the suggestions, is passed over for the library's
// files. All the loads read for names at once take one listing's budget.
constexpr std::uint64_t kMostLoadsBytesForName = 2 * 1024 * 1024;

// The name of the design `id` in the case loads Ketterly keeps for Wendle,
// written at its last save, or none.
std::optional<std::string> design_name_in_loads(const fs::path& shared, std::string_view id, ByteBudget& budget) {
    auto bytes = read_file_in(exchange::subfolder(shared, exchange::kCaseLoads), std::string(id) + ".json", budget,
                              kMostLoadsBytesForName);
    if (!bytes) return std::nullopt;
    auto loads = read_case_loads_document(*bytes);
    if (!loads || loads->motor.id != id || loads->motor.name.empty()) return std::nullopt;
    return loads->motor.name;
}

// Where other designs are named by their ids: the case loads of a design,
// else the design files of the library, named as its listing names them.
// The library is scanned once, within one listing budget, at the first
// design the loads do not name.
struct DesignNames {
    fs::path shared;
    std::optional<DesignListing> library;
    ByteBudget loads_read;
};

std::optional<std::string> design_name(DesignNames& names, std::string_view id) {
    if (!is_design_id(id)) return std::nullopt;
    if (auto named = design_name_in_loads(names.shared, id, names.loads_read)) return named;
    if (!names.library) {
        ByteBudget budget;
        names.library = scan_design_library(exchange::subfolder(names.shared, exchange::kMotors), budget);
    }
    const DesignEntry* found = newest_design_with_id(*names.library, id);
    if (!found) return std::nullopt;
    return found->name;
}

OrderedJson suggestion_view(const Suggestion& s, const Motor& design, const SuggestionListing& listing,
                            DesignNames& names) {
    const std::vector<Suggestion>& waiting = listing.waiting;
    const bool for_this = is_meant_for(s, design);
    OrderedJson out = OrderedJson::object();
    out["id"] = s.id;
    out["case"] = write_case_ref(s.case_ref);
    out["motor"] = write_motor_ref(s.motor);
    out["values"] = write_list(s.values, write_suggested_value);
    out["reason"] = s.reason;
    out["created_utc"] = s.created_utc;
    OrderedJson checks = OrderedJson::array();
    for (const SuggestedValue& v : s.values) {
        const auto refusal = judge_case_value(s, v, design);
        const std::uint32_t shrinks = !refusal && v.key == "grain_od" ? grains_wider_than(design, v.value) : 0;
        checks.push_back(write_value_check(v, refusal, shrinks));
    }
    out["checks"] = std::move(checks);
    out["for_this"] = for_this;
    out["revision_note"] = or_null(revision_note(s, design, for_this));
    out["superseded"] = or_null(check_suggestion_current(s, design, waiting));
    // Handed back with the answer, to name the version the user saw.
    out["digest"] = listing.digests.at(s.id);
    // Another design is named to the user by its name, where Ketterly has it.
    out["motor_name"] = s.motor && !for_this ? or_null(design_name(names, s.motor->id)) : OrderedJson(nullptr);
    return out;
}

// "That is not a file in Ketterly's inbox." for anything but a plain name
// ending in ".json" (any letter case).
bool is_inbox_file_name(std::string_view name) {
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    if (name.find("..") != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    return name.size() >= 5 && ascii_lowercase(name).ends_with(".json");
}

}  // namespace

std::string case_suggestions_body(const Motor& design, const fs::path& shared) {
    const fs::path inbox = exchange::inbox_folder(shared, exchange::kOwnProgram);
    // A suggestion a program ended while answering would stay hidden under
    // its claim; it waits again from the next look on, or is filed when its
    // answer went out.
    exchange::settle_own_inbox(shared, std::chrono::system_clock::now());
    const SuggestionListing listing = list_case_suggestions(inbox);
    OrderedJson out = OrderedJson::object();
    OrderedJson waiting = OrderedJson::array();
    DesignNames names{shared, std::nullopt, ByteBudget{}};
    for (const Suggestion& s : listing.waiting) waiting.push_back(suggestion_view(s, design, listing, names));
    out["waiting"] = std::move(waiting);
    OrderedJson unreadable = OrderedJson::array();
    for (const UnreadableFile& f : listing.unreadable) {
        OrderedJson entry = OrderedJson::object();
        entry["file"] = f.file;
        entry["reason"] = f.reason;
        if (f.id) entry["id"] = *f.id;
        if (f.name) entry["name"] = *f.name;
        unreadable.push_back(std::move(entry));
    }
    out["unreadable"] = std::move(unreadable);
    return to_compact(out);
}

CommandAnswer case_suggestions_command(const CommandCall& call) {
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    return CommandAnswer::written(case_suggestions_body(call.args.motor(), *shared));
}

Result<CaseAnswer> answer_case_suggestion_body(const Motor& design, const fs::path& shared, const std::string& id,
                                               std::string_view shown, const std::vector<Decision>& decisions,
                                               const std::function<std::string()>& utc_now,
                                               const std::function<void()>& after_claim,
                                               const std::function<void()>& after_reply) {
    if (!is_suggestion_id(id)) return fail(id + " is not a case suggestion id.");
    const fs::path inbox = exchange::inbox_folder(shared, exchange::kOwnProgram);
    const std::string file_name = suggestion_file_name(id);
    const std::string gone = "The suggestion " + id + " is no longer in the inbox.";
    // Taken out of Wendle's reach first: what is answered and filed is what
    // was read, and a version Wendle writes meanwhile waits for its own answer.
    auto claim = exchange::claim_inbox_file(inbox, file_name);
    if (!claim || !*claim) return fail(gone);
    const exchange::ClaimedFile claimed = std::move(**claim);
    if (after_claim) after_claim();
    const auto given_back = [&](std::string message) -> Result<CaseAnswer> {
        exchange::give_back(claimed);
        return fail(std::move(message));
    };

    auto bytes = exchange::read_claimed_file(claimed);
    if (!bytes) return given_back(gone);
    auto read = read_case_suggestion_file(*bytes);
    auto* suggestion = std::get_if<Suggestion>(&read);
    if (!suggestion || suggestion->id != id) return given_back(gone);
    // Wendle may have put a new version in place before the claim: the
    // user's decisions are for the values shown, never for ones unseen.
    if (suggestion_digest(*bytes) != shown) return given_back(std::string(kSuggestionChangedText));

    const SuggestionListing listing = list_case_suggestions(inbox);
    // A newer suggestion for the case may be among the files left unread.
    if (listing.not_read > 0)
        return given_back(
            "Ketterly's inbox holds more files than it reads at once, so it cannot tell whether a newer suggestion "
            "for this case is waiting. File away the files you have dealt with, then answer again.");
    auto answer = apply_case_decisions(*suggestion, design, listing.waiting, decisions, utc_now() + "Z");
    if (!answer) return given_back(answer.error());

    // Once Wendle has its answer, the suggestion must be filed, or it would
    // wait to be answered again.
    if (auto done = exchange::create_done_folder(inbox); !done) return given_back(done.error());
    // Wendle reads its answer under the suggestion's own name, so a newer
    // answer to the same id takes the place of the older one.
    if (auto written = exchange::write_reply(exchange::inbox_folder(shared, exchange::kCaseProgram), id,
                                             to_pretty(answer->reply) + "\n");
        !written)
        return given_back(written.error());
    if (after_reply) after_reply();

    if (auto filed = exchange::file_into_done(inbox, claimed.path, exchange::filed_case_suggestion_name(id),
                                              (inbox / file_name).string());
        !filed)
        return given_back(filed.error());
    return answer;
}

CommandAnswer answer_case_suggestion_command(const CommandCall& call) {
    auto decisions = read_decisions(call.args.json("decisions"));
    if (!decisions) return CommandAnswer::error(invalid_args_text(call.name, "decisions", decisions.error()));
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    auto answer =
        answer_case_suggestion_body(call.args.motor(), *shared, call.args.text("id"), call.args.text("digest"),
                                    *decisions, utc_now_text);
    if (!answer) return CommandAnswer::error(answer.error());
    return CommandAnswer::written(write_case_answer(*answer));
}

Status file_case_suggestion_body(const fs::path& shared, const std::string& file) {
    if (!is_inbox_file_name(file)) return fail("That is not a file in Ketterly's inbox.");
    const fs::path inbox = exchange::inbox_folder(shared, exchange::kOwnProgram);
    const fs::path from = inbox / file;
    std::error_code ec;
    // Only a file is filed: a folder of that name is not the case program's document.
    if (fs::symlink_status(from, ec).type() == fs::file_type::directory)
        return fail("Could not file " + file + ": it is a folder, not a file.");
    if (auto filed = exchange::file_into_done(inbox, from, exchange::unread_file_name(file), file); !filed)
        return std::move(filed).take_error();
    return {};
}

CommandAnswer file_case_suggestion_command(const CommandCall& call) {
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    auto filed = file_case_suggestion_body(*shared, call.args.text("file"));
    if (!filed) return CommandAnswer::error(filed.error());
    return CommandAnswer::value(nullptr);
}

}  // namespace ketterly
