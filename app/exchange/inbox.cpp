#include "exchange/inbox.hpp"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>

#include "files/atomic_write.hpp"
#include "json/document_envelope.hpp"
#include "json/record.hpp"
#include "support/exchange_folders.hpp"
#include "support/folder_file.hpp"
#include "support/folder_listing.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"
#include "support/utc_time.hpp"

namespace ketterly::exchange {

namespace fs = std::filesystem;

namespace {

// A random number from the system; should the random source fail, the
// nanoseconds of the clock mixed with the process id still make a same-second
// clash between two senders unlikely.
std::uint32_t system_number() {
    std::uint32_t number = 0;
    if (::getrandom(&number, sizeof number, 0) == static_cast<ssize_t>(sizeof number)) return number;
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    return static_cast<std::uint32_t>(nanos % 1'000'000'000) ^ static_cast<std::uint32_t>(::getpid());
}

// Ids become file names: only ASCII letters, digits, '_' and '-'.
bool is_plain_id(std::string_view id) {
    if (id.empty()) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// A name that stays inside its folder: no folder part, not "." or "..".
bool is_plain_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

IdSource system_id_source() { return IdSource{utc_now_text, system_number}; }

namespace {

// An id that names a file of the inbox, and a document the addressee reads.
Status check_item(std::string_view id, std::string_view document) {
    if (!is_plain_id(id))
        return fail("\"" + std::string(id) +
                    "\" cannot name an inbox item: an id is made of letters, digits, \"_\" and \"-\" only.");
    if (document.size() > kMaxDocumentBytes)
        return fail(too_large_to_open_again_text("item", document.size(), kMaxDocumentBytes,
                                                 "a program of the family reads") +
                    "; nothing was sent. Send less at once.");
    return {};
}

}  // namespace

Result<InboxWrite> write_inbox_item(const InboxTarget& target, std::string_view id, std::string_view document,
                                    const std::function<void(SendStep)>& reached) {
    KETTERLY_TRY(check_item(id, document));
    const bool keeps_copy = !target.sent.empty();
    KETTERLY_TRY(create_folder(target.inbox));
    if (keeps_copy) KETTERLY_TRY(create_folder(target.sent));

    const std::string file_name = item_file_name(id);
    const fs::path item = target.inbox / file_name;
    if (!keeps_copy) {
        auto delivered = create_file_atomic(item, document);
        if (!delivered) return std::move(delivered).take_error();
        return *delivered == FileCreation::created ? InboxWrite::written : InboxWrite::id_taken;
    }

    const fs::path sent_copy = target.sent / file_name;
    std::error_code ec;
    // An old sent copy whose inbox item was put away already holds the id.
    if (fs::exists(fs::symlink_status(sent_copy, ec))) return InboxWrite::id_taken;

    // The copy is on disk before the item leaves, so an item delivered is
    // never without it; its pending name keeps it from showing as sent.
    const fs::path pending = target.sent / fresh_temporary_file_name(file_name, kPendingEnding);
    if (auto kept = create_file_atomic(pending, document); !kept || *kept != FileCreation::created)
        return fail("Could not keep a copy in " + target.sent.string() + ", so " + std::string(id) +
                    " was not sent. " + with_full_stop(kept ? "Its name was taken" : kept.error()));
    if (reached) reached(SendStep::copy_kept);

    auto delivered = create_file_atomic(item, document);
    if (!delivered || *delivered == FileCreation::name_taken) {
        fs::remove(pending, ec);
        if (!delivered) return std::move(delivered).take_error();
        return InboxWrite::id_taken;
    }
    if (reached) reached(SendStep::delivered);

    if (const std::error_code named = rename_without_replacing(pending, sent_copy)) {
        const bool taken = named == std::errc::file_exists;
        // Another copy took the name meanwhile: this one is not needed. Any
        // other failure leaves it pending for tidy_cut_short_sends.
        if (taken) fs::remove(pending, ec);
        return fail("The item " + std::string(id) + " was delivered to " + target.inbox.string() +
                    ", but its copy could not be kept in " + target.sent.string() + ": " +
                    with_full_stop(taken ? "another file named " + file_name + " appeared there" : named.message()) +
                    " Its reply will not be matched to it until the copy is there.");
    }
    return InboxWrite::written;
}

Status write_reply(const fs::path& inbox, std::string_view id, std::string_view document) {
    KETTERLY_TRY(check_item(id, document));
    KETTERLY_TRY(create_folder(inbox));
    return write_file_atomic(inbox / item_file_name(id), document);
}

Result<std::string> send_inbox_item(const InboxTarget& target, std::string_view prefix,
                                    const std::function<Result<std::string>(const std::string& id)>& document,
                                    const IdSource& source) {
    for (int attempt = 0; attempt < kIdTries; ++attempt) {
        std::string id = item_id(prefix, source.utc_now(), source.number());
        auto bytes = document(id);
        if (!bytes) return std::move(bytes).take_error();
        auto written = write_inbox_item(target, id, *bytes);
        if (!written) return std::move(written).take_error();
        if (*written == InboxWrite::written) return id;
    }
    return fail("Could not find a free name in " + target.inbox.string() + ": " + std::to_string(kIdTries) +
                " new ids in a row were taken already. Nothing was sent; try again in a moment.");
}

std::string numbered_file_name(std::string_view name, int attempt) {
    if (attempt <= 1) return std::string(name);
    const size_t dot = name.rfind('.');
    const size_t cut = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    return std::string(name.substr(0, cut)) + "-" + std::to_string(attempt) + std::string(name.substr(cut));
}

namespace {

std::string no_free_name_text(const fs::path& folder, std::string_view name) {
    return folder.string() + " already holds " + std::to_string(kNameTries) + " files named like " +
           std::string(name) + "; move some of them elsewhere and try again.";
}

}  // namespace

Status create_done_folder(const fs::path& folder) { return create_folder(folder / std::string(kInboxDone)); }

Result<std::string> file_into_done(const fs::path& folder, const fs::path& from, std::string_view name,
                                   std::string_view shown) {
    const fs::path done = folder / std::string(kInboxDone);
    KETTERLY_TRY(create_done_folder(folder));
    const std::string could_not = "Could not file " + (shown.empty() ? from.string() : std::string(shown)) + ": ";
    for (int attempt = 1; attempt <= kNameTries; ++attempt) {
        std::string candidate = numbered_file_name(name, attempt);
        const std::error_code ec = rename_without_replacing(from, done / candidate);
        if (!ec) return candidate;
        if (ec != std::errc::file_exists) return fail(could_not + ec.message());
    }
    return fail(could_not + no_free_name_text(done, name));
}

std::string unread_file_name(std::string_view file_name) {
    while (file_name.ends_with(".json")) file_name.remove_suffix(5);
    return std::string(file_name) + ".unread.json";
}

Result<std::optional<ClaimedFile>> claim_inbox_file(const fs::path& folder, std::string_view file_name) {
    const fs::path from = folder / std::string(file_name);
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(from, ec).type();
    if (type == fs::file_type::not_found) return std::optional<ClaimedFile>{};
    if (type != fs::file_type::regular)
        return fail(from.string() + " is not a regular file, so it is not an inbox item.");
    ClaimedFile claimed{folder, std::string(file_name), folder / fresh_temporary_file_name(file_name, kClaimEnding)};
    ec = rename_without_replacing(from, claimed.path);
    if (ec == std::errc::no_such_file_or_directory) return std::optional<ClaimedFile>{};
    if (ec) return fail("Could not take " + from.string() + ": " + ec.message());
    return std::optional<ClaimedFile>{std::move(claimed)};
}

Result<std::string> read_claimed_file(const ClaimedFile& claimed) {
    return read_file_in(claimed.folder, claimed.path.filename());
}

void give_back(const ClaimedFile& claimed) {
    const std::error_code ec = rename_without_replacing(claimed.path, claimed.folder / claimed.file_name);
    if (ec != std::errc::file_exists) return;
    (void)file_into_done(claimed.folder, claimed.path, unread_file_name(claimed.file_name));
}

bool is_abandoned_claim(std::string_view claim_name, std::chrono::system_clock::time_point now,
                        const std::function<bool(std::uint64_t pid)>& running) {
    const auto owner = temporary_file_writer(claim_name, kClaimEnding);
    const auto taken_nanos = temporary_file_nanos(claim_name, kClaimEnding);
    if (!owner || !taken_nanos) return false;
    // Both as nanoseconds since 1970.
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    // A claim taken "after" now was named by a clock set back since: its age
    // tells nothing, so only whether its owner still runs does.
    if (since < 0 || *taken_nanos > static_cast<std::uint64_t>(since)) return !running(*owner);
    const std::chrono::nanoseconds age{since - static_cast<std::int64_t>(*taken_nanos)};
    return age > kClaimLimit || (age > kClaimGrace && !running(*owner));
}

namespace {

// What tells an item document whole, the id it names, and, for an answer,
// when it was written.
struct NamedItem {
    std::optional<std::string> id;
    std::optional<std::string> replied_utc;
};

const RecordShape<NamedItem>& named_item_shape() {
    static const RecordShape<NamedItem> shape{"NamedItem",
                                              {optional("id", &NamedItem::id, text_kind),
                                               optional("replied_utc", &NamedItem::replied_utc, text_kind)}};
    return shape;
}

// Whether the claim named `claim_name` of the item `id` was answered before
// its program ended (return_abandoned_claims).
bool claim_was_answered(const AnswerInbox& answers, std::string_view claim_name, std::string_view id) {
    const auto taken_nanos = temporary_file_nanos(claim_name, kClaimEnding);
    if (!taken_nanos || !id.starts_with(answers.prefix)) return false;
    // Both as the UTC text of a whole second, which compares as text.
    const std::string taken = utc_text_from_unix_seconds(*taken_nanos / 1'000'000'000);
    const std::string file_name = item_file_name(id);
    for (const fs::path& answer : {answers.inbox / file_name, answers.inbox / std::string(kInboxDone) / file_name}) {
        if (!is_plain_file_at(answer)) continue;
        auto bytes = read_whole_file(answer);
        if (!bytes) continue;
        const auto read = read_document_leniently(*bytes, any_json_text, named_item_shape());
        const std::optional<std::string>& replied = read.record.replied_utc;
        if (read.verdict && read.record.id == id && replied && replied->size() >= taken.size() &&
            std::string_view(*replied).substr(0, taken.size()) >= taken)
            return true;
    }
    return false;
}

}  // namespace

void return_abandoned_claims(const fs::path& folder, std::chrono::system_clock::time_point now,
                             const std::function<bool(std::uint64_t pid)>& running,
                             const std::optional<AnswerInbox>& answers) {
    auto entries = list_folder(folder);
    if (!entries) return;
    for (const FolderEntry& entry : *entries) {
        if (!entry.is_plain_file() || !is_abandoned_claim(entry.name, now, running)) continue;
        const std::string_view name = temporary_target_name(entry.name, kClaimEnding);
        // Only an item is ever claimed; a file given back under another name
        // ("done", say) could stand where the inbox's own folders belong.
        const auto id = inbox_item_id(name);
        if (!is_plain_file_name(name) || !id) continue;
        const fs::path claim = folder / entry.name;
        if (answers && claim_was_answered(*answers, entry.name, *id)) {
            (void)file_into_done(folder, claim, answers->filed_name(*id));
            continue;
        }
        give_back(ClaimedFile{folder, std::string(name), claim});
    }
}

void file_copies_of_filed_replies(const fs::path& own, std::string_view prefix) {
    auto entries = list_folder(own / std::string(kInboxSent));
    if (!entries) return;
    for (const FolderEntry& entry : *entries) {
        const auto id = inbox_item_id(entry.name);
        if (!id || !id->starts_with(prefix) || !is_plain_id(*id) || entry.name != item_file_name(*id)) continue;
        if (!entry.is_plain_file() || !is_plain_file_at(own / std::string(kInboxDone) / entry.name)) continue;
        (void)file_into_done(own, own / std::string(kInboxSent) / entry.name, filed_sent_copy_name(*id));
    }
}

void settle_own_inbox(const fs::path& shared, std::chrono::system_clock::time_point now,
                      const std::function<bool(std::uint64_t pid)>& running) {
    const fs::path own = inbox_folder(shared, kOwnProgram);
    return_abandoned_claims(own, now, running,
                            AnswerInbox{inbox_folder(shared, kCaseProgram), kCaseSuggestionIdPrefix,
                                        filed_case_suggestion_name});
    file_copies_of_filed_replies(own, kSuggestionIdPrefix);
}

bool is_whole_item(std::string_view bytes, std::string_view id) {
    auto read = read_document_leniently(bytes, any_json_text, named_item_shape());
    return read.verdict && read.record.id == id;
}

namespace {

// Whether a read's failure says that no regular file of the folder's own
// stands at the name: nothing, a link (never followed) or a folder, say.
bool no_plain_file(const std::string& error) {
    return is_missing_file_text(error) || is_link_text(error) || error == kNotRegularFileText;
}

// The item's copy from the abandoned temporary file of its sent copy.
void complete_sent_copy(const InboxTarget& target, const fs::path& temporary, const std::string& file_name,
                        std::string_view id) {
    std::optional<std::string> copy;
    std::error_code ec;
    auto delivered = read_file_in(target.inbox, file_name);
    if (delivered) {
        copy = std::move(*delivered);
    } else if (no_plain_file(delivered.error())) {
        if (auto bytes = read_file_in(target.sent, temporary.filename()); bytes && is_whole_item(*bytes, id))
            copy = std::move(*bytes);
    }
    if (copy && !create_file_atomic(target.sent / file_name, *copy)) return;
    fs::remove(temporary, ec);
}

// Settles the pending copy of a send that ended before the copy took its
// name: its item is delivered, or delivered now, and the copy takes its name,
// or goes into done beside its reply when that was filed away meanwhile.
void finish_pending_send(const InboxTarget& target, const fs::path& pending, const std::string& file_name,
                         std::string_view id) {
    std::error_code ec;
    auto bytes = read_file_in(target.sent, pending.filename());
    if (!bytes) return;
    const fs::path sent_copy = target.sent / file_name;
    const fs::path item = target.inbox / file_name;
    // Replies arrive in the sender's own inbox, the sent folder's parent, and
    // are filed into its done folder.
    const fs::path replies = target.sent.parent_path();
    const bool answered = is_plain_file_at(replies / file_name);
    const bool filed_away = is_plain_file_at(replies / std::string(kInboxDone) / file_name);
    // The addressee files what it has taken into its own done folder, where
    // an item waits while the user reviews it, not yet answered.
    const bool taken = is_plain_file_at(target.inbox / std::string(kInboxDone) / file_name);
    bool delivered = false;
    if (is_whole_item(*bytes, id) && !fs::exists(fs::symlink_status(sent_copy, ec))) {
        auto there = read_file_in(target.inbox, file_name);
        if (there) {
            delivered = *there == *bytes;
        } else if (!no_plain_file(there.error())) {
            return;
        } else if (answered || filed_away || taken) {
            delivered = true;
        } else {
            auto made = create_file_atomic(item, *bytes);
            if (!made) return;
            delivered = *made == FileCreation::created;
        }
    }
    if (delivered && filed_away && !answered) {
        // In sent/ the copy would wait for a reply that is filed already.
        (void)file_into_done(replies, pending, filed_sent_copy_name(id));
        return;
    }
    if (delivered && !rename_without_replacing(pending, sent_copy)) return;
    fs::remove(pending, ec);
}

}  // namespace

void tidy_cut_short_sends(const InboxTarget& target, std::string_view prefix, fs::file_time_type now,
                          const std::function<bool(std::uint64_t pid)>& running) {
    if (!target.sent.empty()) {
        if (auto entries = list_folder(target.sent)) {
            for (const FolderEntry& entry : *entries) {
                const auto pending_writer = temporary_file_writer(entry.name, kPendingEnding);
                const auto writer = pending_writer ? pending_writer : temporary_file_writer(entry.name);
                if (!writer || !entry.is_plain_file()) continue;
                const std::string file_name(
                    temporary_target_name(entry.name, pending_writer ? kPendingEnding : std::string_view(".tmp")));
                const auto id = inbox_item_id(file_name);
                if (!id || !id->starts_with(prefix) || !is_plain_id(*id)) continue;
                const fs::path path = target.sent / entry.name;
                if (!is_abandoned_temporary(path, *writer, now, running)) continue;
                if (pending_writer)
                    finish_pending_send(target, path, file_name, *id);
                else
                    complete_sent_copy(target, path, file_name, *id);
            }
        }
        // The temporary files of pending copies whose writing was cut short.
        sweep_abandoned_temporaries(target.sent, now, running, kPendingEnding.substr(1), prefix);
    }
    sweep_abandoned_temporaries(target.inbox, now, running, "json", prefix);
}

}  // namespace ketterly::exchange
