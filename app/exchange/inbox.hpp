#pragma once
// Items one program of the family leaves for another in Documents/Brennock/
// Inbox/<program>: writing a suggestion or request into the addressee's inbox
// (with Ketterly's own copy in its sent folder), answering an item with a
// reply, claiming an item before answering it, and putting a taken item away
// into done/. Each item is one file named "<id>.json"; no item and nothing
// filed is ever replaced, so two senders can never overwrite each other's
// items. Only a reply takes the place of an older reply to the same item.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/atomic_write.hpp"
#include "support/exchange_folders.hpp"
#include "support/inbox_files.hpp"
#include "support/read_file.hpp"
#include "support/result.hpp"

namespace ketterly::exchange {

// ---- Ids of what Ketterly sends ----

// `item_id` and the prefixes are in support/exchange_folders.hpp.

// Where the parts of a new id come from: the UTC time text and a random
// number. Tests script both.
struct IdSource {
    std::function<std::string()> utc_now;
    std::function<std::uint32_t()> number;
};

// The clock and the system's random source (getrandom).
IdSource system_id_source();

// ---- Writing ----

// The two folders one sent item goes to: the addressee's inbox, and the
// sender's own sent folder, where its replies are matched to it later.
// An empty `sent` keeps no copy: the item is only delivered.
struct InboxTarget {
    std::filesystem::path inbox;
    std::filesystem::path sent;
};

// What write_inbox_item did: wrote both copies, or found the id already
// taken in either folder and wrote nothing.
enum class InboxWrite { written, id_taken };

// The sent copy under the name that marks it not yet delivered:
// "<id>.json.<pid>-<nanos>-<counter>.pending". No lister takes it.
inline constexpr std::string_view kPendingEnding = ".pending";

// The points of a send after which a program may end; tests stop a send there.
enum class SendStep { copy_kept, delivered };

// Writes `document` as "<id>.json" into the sent folder and the inbox, each
// atomically and never replacing a file, creating the folders as needed. The
// sent copy is written and flushed first under its pending name; the item is
// delivered next, and only then does the copy take its own name. A program
// that ends between the steps leaves a pending copy that
// tidy_cut_short_sends settles, so what was delivered always keeps its copy
// and nothing shows as sent that the addressee never got. `reached` runs
// after each step. Failures: "Could not create <folder>: <error>", the
// messages of the atomic writer, a document too large for the addressee to
// read, and, when the item was delivered but its copy could not take its
// name, a sentence saying so.
Result<InboxWrite> write_inbox_item(const InboxTarget& target, std::string_view id, std::string_view document,
                                    const std::function<void(SendStep)>& reached = {});

// How many fresh ids send_inbox_item draws before it gives up.
inline constexpr int kIdTries = 8;

// Draws an id with `prefix` from `source`, makes the document for it (which
// usually carries the id) and writes it with write_inbox_item; an id already
// taken is drawn again, up to kIdTries times. The answer is the id written.
Result<std::string> send_inbox_item(const InboxTarget& target, std::string_view prefix,
                                    const std::function<Result<std::string>(const std::string& id)>& document,
                                    const IdSource& source = system_id_source());

// Writes the reply to the item `id` as "<id>.json" into `inbox`, creating
// the folder as needed. Unlike an item, a reply takes the place of an older
// reply of that name: the addressee reads its answer under the id of what it
// sent, and a later answer to the same item is the one that counts. Written
// whole and atomically. Failures: an id or document write_inbox_item refuses,
// "Could not create <folder>: <error>", and the messages of the atomic writer.
Status write_reply(const std::filesystem::path& inbox, std::string_view id, std::string_view document);

// ---- Listing ----

// `InboxFile` and `inbox_files`, the lister of every inbox, are in
// support/inbox_files.hpp, where the readers of the core library reach them.

// ---- Filing without replacing ----

// How many names file_into_done tries before it gives up.
inline constexpr int kNameTries = 100;

// `name` with the fresh suffix of its `attempt`: the name itself for 1, else
// "-<attempt>" before its extension ("kts_a.sent.json" gives
// "kts_a.sent-2.json").
std::string numbered_file_name(std::string_view name, int attempt);

// Creates `folder`/done as needed: an answer goes out only once what it
// answers can be filed there. Failure: "Could not create <done>: <error>".
Status create_done_folder(const std::filesystem::path& folder);

// Files the file `from` of the inbox `folder` into `folder`/done as `name`,
// creating done as needed, or under the first free numbered name when that is
// taken; never replaces a file there. Answers the name it now has. Failures:
// "Could not create <done>: <error>", and "Could not file <shown>: <error>",
// `shown` being the file as the user knows it (`from` when empty). Every
// failure means nothing moved.
Result<std::string> file_into_done(const std::filesystem::path& folder, const std::filesystem::path& from,
                                   std::string_view name, std::string_view shown = {});

// The name a file that was never read is filed under in done: the name less
// every trailing ".json", then ".unread.json".
std::string unread_file_name(std::string_view file_name);

// ---- Claiming an item before answering it ----

// An inbox file taken under a private name, "<name>.<pid>-<nanos>-<n>.claimed",
// before it is read: what is read, answered and filed is then one version
// of it, and a file the other program writes under the name meanwhile is a
// new item that waits.
struct ClaimedFile {
    std::filesystem::path folder;  // the inbox
    std::string file_name;         // its name there
    std::filesystem::path path;    // where it is while claimed
};

inline constexpr std::string_view kClaimEnding = ".claimed";

// Claims the file `file_name` of `folder`: none when nothing stands at the
// name. Failures: "<path> is not a regular file, so it is not an inbox
// item.", and "Could not take <path>: <error>".
Result<std::optional<ClaimedFile>> claim_inbox_file(const std::filesystem::path& folder, std::string_view file_name);

// The bytes of a claimed file, opened in its inbox without following a
// link: a link that stood at the name when it was claimed is refused with
// kSymbolicLinkText, never read. The failures of read_whole_file besides.
Result<std::string> read_claimed_file(const ClaimedFile& claimed);

// Puts a claimed file back under its name. When a newer file took the name
// meanwhile, that one waits and the claimed one is filed into done as
// unread_file_name. A failure leaves the claim for return_abandoned_claims.
void give_back(const ClaimedFile& claimed);

// How long a claim of a program that is no longer running is kept, in case
// its owner runs where this program cannot see its process.
inline constexpr std::chrono::seconds kClaimGrace{10};
// How long any claim is kept: far longer than an answer takes.
inline constexpr std::chrono::seconds kClaimLimit{600};

// Whether the claim named `claim_name` was left by a program that ended while
// answering: its owner (the process id in the name) no longer runs and it was
// taken more than kClaimGrace ago or after `now` (the clock was set back
// since), or it was taken more than kClaimLimit ago.
// Judged by when it was taken, the time in its name, and never by the file's
// own time, which is the item's: an item written hours ago and claimed now is
// a live claim. False for a name that is not a claim's.
bool is_abandoned_claim(std::string_view claim_name, std::chrono::system_clock::time_point now,
                        const std::function<bool(std::uint64_t pid)>& running = process_is_running);

// Where the program whose items are claimed reads Ketterly's answers to
// them: each as "<id>.json" in its inbox, or in that inbox's done folder once
// it has taken it. `prefix` begins the ids of its items, and `filed_name`
// gives the name an answered item is filed under in done.
struct AnswerInbox {
    std::filesystem::path inbox;
    std::string_view prefix;
    std::string (*filed_name)(std::string_view id);
};

// Gives back the claims in `folder` of programs that ended while answering
// (is_abandoned_claim), each under its item's name "<id>.json"; a claim of any
// other name is left where it is. A claim whose answer is in `answers`' inbox
// or its done folder, naming the item's id and with a "replied_utc" not
// earlier than the second the claim was taken, is filed into done under its
// filed_name instead: its answer went out, and given back the item would be
// answered twice. An older answer is to an earlier version of the item, which
// the other program may write again under the same id. Every failure is
// ignored.
void return_abandoned_claims(const std::filesystem::path& folder, std::chrono::system_clock::time_point now,
                             const std::function<bool(std::uint64_t pid)>& running = process_is_running,
                             const std::optional<AnswerInbox>& answers = std::nullopt);

// Files into `own`/done, as "<id>.sent.json" beside its reply, each sent copy
// "<id>.json" of `own`/sent (an id beginning with `prefix`) whose reply is in
// done as "<id>.json" already; a filed file is never replaced. Filing a reply
// away moves the reply first, and a program that ended before it moved the
// copy would leave the suggestion listed as waiting for the answer it has.
// Every failure is ignored.
void file_copies_of_filed_replies(const std::filesystem::path& own, std::string_view prefix);

// Settles what programs that ended part way through answering or filing away
// left in Ketterly's own inbox in the `shared` folder: its abandoned claims
// are given back, or filed as answered when their case suggestion's answer
// is in Wendle's inbox (return_abandoned_claims), and the sent copies of
// replies filed away are filed beside them (file_copies_of_filed_replies).
void settle_own_inbox(const std::filesystem::path& shared, std::chrono::system_clock::time_point now,
                      const std::function<bool(std::uint64_t pid)>& running = process_is_running);

// ---- Sends cut short ----

// Whether `bytes` are the whole document of the item `id`, one JSON value
// naming it as its "id": a write cut off part way leaves no complete JSON.
bool is_whole_item(std::string_view bytes, std::string_view id);

// Completes what sends cut short left in the sent folder, once abandoned
// (is_abandoned_temporary). A pending copy becomes the sent copy when its item
// is in the inbox with its bytes, in the addressee's done folder, or when a
// reply to it has come (the addressee took it); otherwise the item is
// delivered now and then the copy takes its name. When the reply was filed
// away already, the copy is filed into done beside it ("<id>.sent.json"). A
// pending copy whose item the inbox holds with other bytes, or that is not
// the item's whole document, goes. A temporary file an older
// Ketterly left after delivering becomes the copy, with the bytes delivered
// while the item still waits in the inbox, or else its own bytes when they are
// that item's whole document. Then the abandoned temporary files of items
// named with `prefix` in the inbox go. A failure leaves the file for the next
// call.
void tidy_cut_short_sends(const InboxTarget& target, std::string_view prefix, std::filesystem::file_time_type now,
                          const std::function<bool(std::uint64_t pid)>& running = process_is_running);

}  // namespace ketterly::exchange
