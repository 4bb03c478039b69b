/*
 * Runs the sending, replying, filing, claiming and settling calls against real folders in a fresh
 * test folder and checks which files and bytes they leave. In most tests put() lays out what other
 * programs or an interrupted run would have left, the call under test runs, and files(), text_of()
 * or read_whole_file() read the outcome back from disk. What would vary between runs is scripted:
 * ids come from a ScriptedSource, whether a process lives from a lambda on its id, and ages from
 * times set on files or written into their names. The table tests that touch the disk clear their
 * folders before each case, so no case sees another's leftovers.
 */
#include "exchange/inbox.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <tuple>

#include "files/read_file.hpp"
#include "support/test_folder_test_support.hpp"
#include "support/utc_time.hpp"

namespace ketterly::exchange {
namespace {

namespace fs = std::filesystem;

struct InboxTest : ::testing::Test {
    // The root of all that a test writes. files() walks it, so it has to exist whenever files() is
    // called: the directory iterator throws on a missing folder.
    fs::path dir;
    InboxTarget target;
    void SetUp() override {
        dir = fresh_test_folder("ketterly-inbox");
        // The two folders are named here but not created, so a test that sends an item also checks
        // that the sending code creates them. The sent folder lies inside Ketterly's own inbox,
        // which is why later tests reach that inbox as target.sent.parent_path().
        target = InboxTarget{dir / "Inbox" / "Ombrant", dir / "Inbox" / "Ketterly" / "sent"};
    }
    // remove_all deletes a symbolic link itself and does not go through it. The tests that link a
    // folder to /proc rely on this.
    void TearDown() override { fs::remove_all(dir); }

    // Every file under the test's folder, as paths relative to it.
    std::vector<std::string> files() const {
        // Folders are left out, so an empty list means no file was written, not that no folder was
        // made. A link to a file is listed like a file, while a link to a folder counts as a
        // folder and is not entered.
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (!e.is_directory()) out.push_back(fs::relative(e.path(), dir).string());
        // The directory iterator gives entries in no fixed order. Sorting lets a test compare the
        // whole listing with a literal one, and that also catches a leftover pending, claimed or
        // temporary file no test names. Expected lists must therefore be written in sorted order.
        std::sort(out.begin(), out.end());
        return out;
    }
    static void put(const fs::path& path, std::string_view bytes) {
        // Creates the parents, so a test can place a file in done or sent without any other
        // set-up. Opening the stream truncates, so putting to a name that exists replaces its
        // bytes.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The file's bytes, or why there are none.
    static std::string text_of(const fs::path& path) {
        // A failed read becomes its message in parentheses instead of a dereferenced error, so a
        // missing file shows up as a readable mismatch in EXPECT_EQ and the test goes on.
        auto bytes = read_whole_file(path);
        return bytes ? *bytes : "(" + bytes.error() + ")";
    }
};

// A clock fixed at one second and numbers played back in order.
struct ScriptedSource {
    // Must hold at least one number before the first draw, since front() of an empty deque is
    // undefined.
    std::deque<std::uint32_t> numbers;
    // Counts the draws, including those that repeat the last number, so a test can tell how many
    // ids were tried.
    int drawn = 0;
    // The number function captures `this`, so the ScriptedSource must outlive the IdSource it
    // hands out and must not be moved meanwhile.
    IdSource source() {
        return IdSource{[] { return std::string("2025-03-07T09:05:02"); },
                        [this] {
                            ++drawn;
                            const std::uint32_t n = numbers.front();
                            // The last number is never removed, so it repeats for as long as ids
                            // are drawn. {1, 2} plays 1, 2, 2, 2 and so on, and a single number
                            // makes each try collide with the same name.
                            if (numbers.size() > 1) numbers.pop_front();
                            return n;
                        }};
    }
};

// The smallest document that is_whole_item accepts for `id`: one JSON value whose "id" is that id.
// Tests that look for the copy compare these exact bytes, the final newline included.
Result<std::string> document_naming(const std::string& id) { return "{\"id\": \"" + id + "\"}\n"; }

TEST_F(InboxTest, SendingWritesTheSameDocumentIntoTheInboxAndTheSentFolderNamedByItsId) {
    // 439'041'101 is 0x1A2B3C4D. The id takes the low 24 bits as six lower-case hex digits,
    // 2b3c4d, after the time text with its dashes and colons removed.
    ScriptedSource script{{439'041'101}};
    auto id = send_inbox_item(target, kSuggestionIdPrefix, document_naming, script.source());
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(*id, "kts_20250307T090502_2b3c4d");
    const std::string expected = "{\"id\": \"kts_20250307T090502_2b3c4d\"}\n";
    EXPECT_EQ(*read_whole_file(target.inbox / "kts_20250307T090502_2b3c4d.json"), expected);
    EXPECT_EQ(*read_whole_file(target.sent / "kts_20250307T090502_2b3c4d.json"), expected);
    // The full listing also shows that the pending copy has been renamed: it would stand here as a
    // third file.
    EXPECT_EQ(files(), (std::vector<std::string>{"Inbox/Ketterly/sent/kts_20250307T090502_2b3c4d.json",
                                                  "Inbox/Ombrant/kts_20250307T090502_2b3c4d.json"}));
}

TEST_F(InboxTest, AnIdTakenInTheInboxOrTheSentFolderIsDrawnAgainAndNothingIsReplaced) {
    // The first two numbers agree in their low 24 bits, so both make the taken id.
    put(target.inbox / "kts_20250307T090502_2b3c4d.json", "theirs");
    put(target.sent / "kts_20250307T090502_000000.json", "an earlier one of ours");
    // The four draws give 2b3c4d, taken in the inbox, then 2b3c4d again from 0xFF2B3C4D, then
    // 000000, taken in the sent folder, and last abcdef, since 11'259'375 is 0xABCDEF. The zero
    // also shows that the digits are padded to six.
    ScriptedSource script{{439'041'101, 0xFF2B3C4D, 0, 11'259'375}};
    auto id = send_inbox_item(target, kSuggestionIdPrefix, document_naming, script.source());
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(*id, "kts_20250307T090502_abcdef");
    EXPECT_EQ(script.drawn, 4);
    EXPECT_EQ(*read_whole_file(target.inbox / "kts_20250307T090502_2b3c4d.json"), "theirs");
    EXPECT_EQ(*read_whole_file(target.sent / "kts_20250307T090502_000000.json"), "an earlier one of ours");
    // Neither taken id left a copy in the other folder.
    EXPECT_EQ(files(), (std::vector<std::string>{"Inbox/Ketterly/sent/kts_20250307T090502_000000.json",
                                                  "Inbox/Ketterly/sent/kts_20250307T090502_abcdef.json",
                                                  "Inbox/Ombrant/kts_20250307T090502_2b3c4d.json",
                                                  "Inbox/Ombrant/kts_20250307T090502_abcdef.json"}));
}

TEST_F(InboxTest, SendingGivesUpWithASentenceAfterBoundedTriesOfTakenIds) {
    put(target.inbox / "kts_20250307T090502_2b3c4d.json", "theirs");
    // One number repeats for each draw, so all kIdTries ids are the one already taken in the
    // inbox.
    ScriptedSource script{{439'041'101}};
    auto id = send_inbox_item(target, kSuggestionIdPrefix, document_naming, script.source());
    ASSERT_FALSE(id.ok());
    EXPECT_EQ(script.drawn, kIdTries);
    EXPECT_NE(id.error().find("Could not find a free name in " + target.inbox.string()), std::string::npos)
        << id.error();
    // Each try that found the id taken has also removed its pending copy, or up to eight of them
    // would be listed in the sent folder.
    EXPECT_EQ(files(), std::vector<std::string>{"Inbox/Ombrant/kts_20250307T090502_2b3c4d.json"});
}

TEST_F(InboxTest, AFailedInboxWriteLeavesNoSentCopy) {
    // The inbox folder's place is taken by a file: the item cannot reach it.
    put(target.inbox, "not a folder");
    ScriptedSource script{{439'041'101}};
    auto id = send_inbox_item(target, kSuggestionIdPrefix, document_naming, script.source());
    ASSERT_FALSE(id.ok());
    EXPECT_TRUE(id.error().starts_with("Could not create " + target.inbox.string() + ": ")) << id.error();
    EXPECT_FALSE(fs::exists(target.sent / "kts_20250307T090502_2b3c4d.json"));
    // The one file left is the blocker itself. The copy is written before delivery is tried, so
    // this also checks that a failed delivery takes the pending copy away again and leaves nothing
    // for a later clean-up to deliver.
    EXPECT_EQ(files(), std::vector<std::string>{"Inbox/Ombrant"});
}

TEST_F(InboxTest, AnInboxFolderThatTakesNoFilesLeavesNoSentCopy) {
    // The inbox is a folder where no file can be made, not even by the
    // superuser the tests may run as: /proc.
    fs::create_directories(target.inbox.parent_path());
    // Here the inbox folder exists and only the write into it fails, a later point than in the
    // test before, where the folder could not be created.
    fs::create_directory_symlink("/proc", target.inbox);
    auto written = write_inbox_item(target, "kts_20250307T090502_2b3c4d", "{}\n");
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().starts_with("Could not write " + target.inbox.string())) << written.error();
    EXPECT_TRUE(fs::is_directory(target.sent));
    // The folder was made and is empty, so neither the named copy nor the pending one outlived the
    // failed delivery.
    EXPECT_TRUE(fs::is_empty(target.sent));
}

TEST_F(InboxTest, ASentFolderThatCannotBeMadeStopsTheItemBeforeItIsDelivered) {
    put(target.sent, "not a folder");
    auto written = write_inbox_item(target, "kts_20250307T090502_2b3c4d", "{}\n");
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().starts_with("Could not create " + target.sent.string() + ": ")) << written.error();
    // No file stands under Ombrant: the sent folder is dealt with before the item is delivered, so
    // the addressee never gets an item of which no copy can be kept.
    EXPECT_EQ(files(), std::vector<std::string>{"Inbox/Ketterly/sent"});
}

TEST_F(InboxTest, ASentFolderThatTakesNoFilesStopsTheItemBeforeItIsDelivered) {
    fs::create_directories(target.sent.parent_path());
    fs::create_directory_symlink("/proc", target.sent);
    auto written = write_inbox_item(target, "kts_20250307T090502_2b3c4d", "{}\n");
    // The message joins two parts, what did not happen to the item and the atomic writer's own
    // reason, so the user learns that nothing was sent.
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().starts_with("Could not keep a copy in " + target.sent.string() +
                                            ", so kts_20250307T090502_2b3c4d was not sent. Could not write "))
        << written.error();
    EXPECT_TRUE(fs::is_empty(target.inbox));
}

TEST_F(InboxTest, AnIdThatIsNotAPlainNameOrADocumentTooLargeToReadIsRefusedBeforeAnythingIsWritten) {
    // The id becomes a file name, so an empty one, one with a slash or a parent step, which could
    // lead out of the folder, and one with a space are each refused.
    for (std::string_view id : {"", "../kts_x", "kts_a/b", "kts x"}) {
        auto written = write_inbox_item(target, id, "{}\n");
        EXPECT_FALSE(written.ok()) << id;
    }
    // One byte over the limit, so the check is tested at its edge. 8 MiB is 8,388,608 bytes, and
    // the message gives the item's size in millions of bytes, hence 8.4 MB beside 8 MiB.
    const std::string huge(kMaxDocumentBytes + 1, ' ');
    auto written = write_inbox_item(target, "kts_20250307T090502_2b3c4d", huge);
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().starts_with("The item would be 8.4 MB, larger than the 8 MiB")) << written.error();
    EXPECT_TRUE(files().empty());
}

TEST_F(InboxTest, FilingIntoDoneNeverReplacesATakenNameAndKeepsTheEarlierBytes) {
    struct Case {
        std::string name;                // filed as
        std::vector<std::string> taken;  // already in done
        std::string filed;               // the name it gets
    };
    // The first free name is taken, counting from the plain one. With only "wnd_a.case-2.json" in
    // done the plain name is still free and is used. "kts_a.json" beside "kts_a.sent.json" does
    // not matter, because whole names are compared.
    const Case cases[] = {
        {"wnd_a.case.json", {}, "wnd_a.case.json"},
        {"wnd_a.case.json", {"wnd_a.case.json"}, "wnd_a.case-2.json"},
        {"wnd_a.case.json", {"wnd_a.case.json", "wnd_a.case-2.json"}, "wnd_a.case-3.json"},
        {"wnd_a.case.json", {"wnd_a.case-2.json"}, "wnd_a.case.json"},
        {"kts_a.sent.json", {"kts_a.sent.json", "kts_a.json"}, "kts_a.sent-2.json"},
        {"wnd_b.unread.json", {"wnd_b.unread.json"}, "wnd_b.unread-2.json"},
    };
    const fs::path& inbox = target.inbox;
    for (const Case& c : cases) {
        fs::remove_all(dir);
        // Each earlier file holds its own name in its bytes, so the check further down would
        // notice an overwritten file and also two that changed places.
        for (const std::string& taken : c.taken) put(inbox / "done" / taken, "earlier " + taken);
        put(inbox / "item.json", "the item");
        auto filed = file_into_done(inbox, inbox / "item.json", c.name, "item.json");
        ASSERT_TRUE(filed.ok()) << filed.error();
        EXPECT_EQ(*filed, c.filed) << c.name;
        EXPECT_EQ(*read_whole_file(inbox / "done" / c.filed), "the item") << c.name;
        for (const std::string& taken : c.taken)
            EXPECT_EQ(*read_whole_file(inbox / "done" / taken), "earlier " + taken) << c.name;
        // Filing is a move: the item must not stay in the inbox, where it would be listed and
        // answered again.
        EXPECT_FALSE(fs::exists(inbox / "item.json")) << c.name;
    }
}

TEST_F(InboxTest, FilingIntoADoneThatCannotBeMadeMovesNothing) {
    put(target.inbox / "done", "not a folder");
    put(target.inbox / "item.json", "the item");
    auto filed = file_into_done(target.inbox, target.inbox / "item.json", "item.json");
    ASSERT_FALSE(filed.ok());
    EXPECT_TRUE(filed.error().starts_with("Could not create " + (target.inbox / "done").string() + ": "))
        << filed.error();
    // The done folder has to be there before the item is touched, so when it cannot be made the
    // item stays whole under its old name and can be filed later.
    EXPECT_EQ(*read_whole_file(target.inbox / "item.json"), "the item");
}

TEST_F(InboxTest, AReplyTakesThePlaceOfAnOlderReplyOfItsName) {
    const fs::path replies = dir / "Inbox" / "Wendle";
    ASSERT_TRUE(write_reply(replies, "wnd_a", "{\"first\": 1}\n").ok());
    EXPECT_EQ(*read_whole_file(replies / "wnd_a.json"), "{\"first\": 1}\n");
    // The second write goes to a name that exists, which for an item would give
    // InboxWrite::id_taken. For a reply the later answer wins, and the listing below shows that no
    // numbered or temporary file remains beside it.
    ASSERT_TRUE(write_reply(replies, "wnd_a", "{\"second\": 2}\n").ok());
    EXPECT_EQ(*read_whole_file(replies / "wnd_a.json"), "{\"second\": 2}\n");
    EXPECT_EQ(files(), std::vector<std::string>{"Inbox/Wendle/wnd_a.json"});

    // The same ids that write_inbox_item refuses, since here too the id becomes the file name.
    for (std::string_view id : {"", "../wnd_a", "wnd_a/b", "wnd a"})
        EXPECT_FALSE(write_reply(replies, id, "{}").ok()) << id;
    put(dir / "Inbox" / "Skarrow", "not a folder");
    auto blocked = write_reply(dir / "Inbox" / "Skarrow", "wnd_a", "{}");
    ASSERT_FALSE(blocked.ok());
    EXPECT_TRUE(blocked.error().starts_with("Could not create " + (dir / "Inbox" / "Skarrow").string() + ": "))
        << blocked.error();
    EXPECT_EQ(files(), (std::vector<std::string>{"Inbox/Skarrow", "Inbox/Wendle/wnd_a.json"}));
}

TEST(NumberedFileName, TheSuffixGoesBeforeTheLastExtension) {
    // Only the last extension is split off, so "kts_a.sent.json" keeps ".sent" in front of the
    // number. A name without an extension gets the number at its end, and so does ".json", whose
    // leading dot starts a name and not an extension.
    const std::tuple<std::string_view, int, std::string> cases[] = {
        {"kts_a.json", 1, "kts_a.json"},          {"kts_a.json", 2, "kts_a-2.json"},
        {"kts_a.sent.json", 3, "kts_a.sent-3.json"}, {"wnd_b.JSON.unread.json", 2, "wnd_b.JSON.unread-2.json"},
        {"notes", 2, "notes-2"},                  {".json", 2, ".json-2"},
    };
    for (const auto& [name, attempt, expected] : cases) EXPECT_EQ(numbered_file_name(name, attempt), expected) << name;
}

TEST_F(InboxTest, FilingNeverReplacesAndGivesUpAfterBoundedTries) {
    const fs::path done = dir / "done";
    put(done / "r.json", "0");
    put(done / "r-2.json", "1");
    put(dir / "r.json", "2");
    // "r.json" and "r-2.json" are taken, so attempt 3 is the first that fits.
    auto filed = file_into_done(dir, dir / "r.json", "r.json");
    ASSERT_TRUE(filed.ok()) << filed.error();
    EXPECT_EQ(*filed, "r-3.json");
    EXPECT_EQ(*read_whole_file(done / "r.json"), "0");
    EXPECT_EQ(*read_whole_file(done / "r-2.json"), "1");
    EXPECT_EQ(*read_whole_file(done / "r-3.json"), "2");

    // Attempts 1 to 3 are taken by the files above. Filling 4 to 100 uses up all kNameTries names,
    // so the next filing has none left.
    for (int attempt = 4; attempt <= kNameTries; ++attempt) put(done / numbered_file_name("r.json", attempt), "x");
    put(dir / "s.json", "4");
    // The item is now called "s.json" but is to be filed as "r.json". The message has to name the
    // file as the user knows it and, separately, the name that is used up in done.
    auto full = file_into_done(dir, dir / "s.json", "r.json", "s.json");
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error(), "Could not file s.json: " + done.string() +
                                " already holds 100 files named like r.json; move some of them elsewhere and try again.");
    EXPECT_EQ(*read_whole_file(dir / "s.json"), "4");
    EXPECT_EQ(*read_whole_file(done / "r.json"), "0");
}

TEST_F(InboxTest, AClaimedItemIsReadUnderItsPrivateNameAndGivenBackBesideANewerOne) {
    const fs::path& inbox = target.inbox;
    auto none = claim_inbox_file(inbox, "wnd_a.json");
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_FALSE(*none);
    fs::create_directories(inbox / "wnd_dir.json");
    // A folder at the name is an error, unlike an empty name, which is a normal answer of none:
    // another program may simply have taken the item first.
    EXPECT_FALSE(claim_inbox_file(inbox, "wnd_dir.json").ok());

    put(inbox / "wnd_a.json", "first");
    auto claim = claim_inbox_file(inbox, "wnd_a.json");
    ASSERT_TRUE(claim.ok() && *claim);
    const ClaimedFile claimed = **claim;
    EXPECT_EQ(claimed.path.parent_path(), inbox);
    EXPECT_TRUE(claimed.path.filename().string().ends_with(".claimed")) << claimed.path;
    EXPECT_EQ(*read_whole_file(claimed.path), "first");
    EXPECT_FALSE(fs::exists(inbox / "wnd_a.json"));
    // Not an item any listing takes while claimed.
    auto items = inbox_files(inbox);
    ASSERT_TRUE(items.ok()) << items.error();
    // The folder "wnd_dir.json" made above is still there, so the empty listing shows that neither
    // a claimed file nor a folder with an item's name counts as an item.
    EXPECT_TRUE(items->empty());

    give_back(claimed);
    EXPECT_EQ(*read_whole_file(inbox / "wnd_a.json"), "first");

    auto again = claim_inbox_file(inbox, "wnd_a.json");
    ASSERT_TRUE(again.ok() && *again);
    put(inbox / "wnd_a.json", "second");  // the other program writes anew meanwhile
    give_back(**again);
    EXPECT_EQ(*read_whole_file(inbox / "wnd_a.json"), "second");
    // The newer file keeps the name, and the older one goes to done marked as unread. Neither
    // version is lost and neither hides the other.
    EXPECT_EQ(*read_whole_file(inbox / "done" / "wnd_a.unread.json"), "first");
    EXPECT_EQ(files(), (std::vector<std::string>{"Inbox/Ombrant/done/wnd_a.unread.json", "Inbox/Ombrant/wnd_a.json"}));
}

TEST_F(InboxTest, ClaimsOfProgramsThatEndedAreGivenBackAndLiveOnesStay) {
    const fs::path& inbox = target.inbox;
    const auto now = std::chrono::system_clock::now();
    const auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
    // Process 200 stands for a program still running and 100 for one that has ended, so no real
    // process ids matter.
    auto running = [](std::uint64_t pid) { return pid == 200; };
    // A claim taken `age` ago, of an item its sender wrote two hours ago.
    auto leave = [&](const std::string& name, std::uint64_t pid, std::chrono::seconds age, const std::string& bytes) {
        // The age goes into the name, as nanoseconds since the epoch, because a claim is judged by
        // that time. A negative age gives a claim taken after `now`.
        const auto taken = std::chrono::duration_cast<std::chrono::nanoseconds>((now - age).time_since_epoch());
        const fs::path file =
            inbox / temporary_file_name(name, pid, static_cast<std::uint64_t>(taken.count()), 1, kClaimEnding);
        put(file, bytes);
        // Two hours is past both kClaimGrace and kClaimLimit. If the sweep went by the file's own
        // time, the claims that must stay, such as wnd_c and wnd_d, would be given back and the
        // checks below would fail.
        fs::last_write_time(file, two_hours_ago);
        return file;
    };
    // 30 seconds is more than the grace of 10, so a claim whose owner has ended is given back,
    // while wnd_d at 5 seconds has to wait.
    leave("wnd_a.json", 100, std::chrono::seconds(30), "a");               // its program ended: given back
    leave("wnd_b.json", 100, std::chrono::seconds(30), "b old");           // ended, and a newer one waits
    put(inbox / "wnd_b.json", "b new");
    // 700 seconds is past the limit of 600, after which even a running owner no longer keeps its
    // claim.
    leave("wnd_e.json", 200, std::chrono::seconds(700), "e");              // running, but stuck far too long
    const fs::path live = leave("wnd_c.json", 200, std::chrono::seconds(30), "c");    // still being answered
    const fs::path recent = leave("wnd_d.json", 100, std::chrono::seconds(5), "d");   // too recent to be sure
    // Old enough to be given back, but ".." is not of the form "<id>.json" and would name the
    // parent folder, so the claim is left alone.
    const fs::path dots = leave("..", 100, std::chrono::seconds(700), "x");  // not a name of the inbox
    // Taken "in the future": the clock was set back after its program ended.
    leave("wnd_f.json", 100, -std::chrono::hours(1), "f");
    const fs::path ahead = leave("wnd_g.json", 200, -std::chrono::hours(1), "g");  // its program still runs
    // Names that are no inbox item's: given back, they would stand where the
    // inbox's folders belong.
    const fs::path done = leave("done", 100, std::chrono::seconds(30), "d");
    const fs::path sent = leave("sent", 100, std::chrono::seconds(700), "s");
    return_abandoned_claims(inbox, now, running);
    EXPECT_EQ(text_of(inbox / "wnd_f.json"), "f");
    EXPECT_TRUE(fs::exists(ahead));
    EXPECT_TRUE(fs::exists(done));
    EXPECT_TRUE(fs::exists(sent));
    EXPECT_TRUE(fs::is_directory(inbox / "done"));
    EXPECT_FALSE(fs::exists(inbox / "sent"));
    EXPECT_EQ(text_of(inbox / "wnd_a.json"), "a");
    EXPECT_EQ(text_of(inbox / "wnd_b.json"), "b new");
    EXPECT_EQ(text_of(inbox / "done" / "wnd_b.unread.json"), "b old");
    EXPECT_EQ(text_of(inbox / "wnd_e.json"), "e");
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(recent));
    EXPECT_TRUE(fs::exists(dots));
}

// A claim of a program that ended once its answer had gone out is filed as
// answered, never given back to be answered twice. An answer written before
// the claim was taken is to an earlier version of the item, which the other
// program wrote again under its id: that claim goes back to be answered.
TEST_F(InboxTest, AClaimWhoseAnswerWentOutBeforeItsProgramEndedIsFiledAsAnswered) {
    const fs::path inbox = dir / "Inbox" / "Ketterly";
    const AnswerInbox answers{dir / "Inbox" / "Wendle", kCaseSuggestionIdPrefix, filed_case_suggestion_name};
    const auto now = std::chrono::system_clock::now();
    const auto ended = [](std::uint64_t) { return false; };
    // 30 seconds ago is past the grace, and `ended` reports no process as running, so the claim
    // counts as abandoned in each case. What happens to it then depends on the answer alone.
    const auto taken = std::chrono::duration_cast<std::chrono::nanoseconds>((now - std::chrono::seconds(30)).time_since_epoch());
    // An answer's time has whole seconds, while the claim's has nanoseconds. Here an offset of 0
    // gives the second the claim was taken, which can lie a fraction before the claim itself: a
    // claim at 05.7 and an answer marked 05 belong together, so the times must be compared by the
    // second.
    const auto utc = [&](std::chrono::seconds after_claim) {
        return utc_text_from_unix_seconds(static_cast<std::uint64_t>(
                   std::chrono::duration_cast<std::chrono::seconds>(taken + after_claim).count())) + "Z";
    };
    const auto answer = [](const std::string& id, const std::string& replied) {
        return R"({"format":"brennock.case-reply","version":1,"id":")" + id + R"(","replied_utc":")" + replied + "\"}";
    };
    struct Case {
        const char* what;
        std::string id;
        std::string answer_at;  // under the test's folder; empty for none
        std::string answer;
        bool filed_before;                // done holds an answered version of the id already
        // Empty when the item has to be back under its own name, ready to be answered again. That
        // is the result for any answer that cannot be tied to this version of the item.
        std::optional<std::string> filed;  // where the claimed item goes in done; none: given back
    };
    const Case cases[] = {
        {"answered, in Wendle's inbox", "wnd_a", "Inbox/Wendle/wnd_a.json", answer("wnd_a", utc(std::chrono::seconds(0))),
         false, "wnd_a.case.json"},
        {"answered, Wendle took it into its done", "wnd_a", "Inbox/Wendle/done/wnd_a.json",
         answer("wnd_a", utc(std::chrono::seconds(2))), false, "wnd_a.case.json"},
        {"answered, an earlier version filed before", "wnd_a", "Inbox/Wendle/wnd_a.json",
         answer("wnd_a", utc(std::chrono::seconds(1))), true, "wnd_a.case-2.json"},
        {"no answer", "wnd_a", "", "", false, std::nullopt},
        {"an answer to an earlier version", "wnd_a", "Inbox/Wendle/wnd_a.json",
         answer("wnd_a", utc(-std::chrono::seconds(3600))), true, std::nullopt},
        {"an answer that tells no time", "wnd_a", "Inbox/Wendle/wnd_a.json", R"({"id":"wnd_a"})", false, std::nullopt},
        {"an answer to another item", "wnd_a", "Inbox/Wendle/wnd_a.json", answer("wnd_b", utc(std::chrono::seconds(0))),
         false, std::nullopt},
        {"an answer cut off", "wnd_a", "Inbox/Wendle/wnd_a.json", R"({"id":"wnd_a","replied_utc":"2)", false, std::nullopt},
        // A reply being filed away is no item Wendle is answered on.
        {"no item of Wendle's", "kts_a", "Inbox/Wendle/kts_a.json", answer("kts_a", utc(std::chrono::seconds(0))), false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir / "Inbox");
        const std::string item = c.id + ".json";
        put(inbox / temporary_file_name(item, 100, static_cast<std::uint64_t>(taken.count()), 1, kClaimEnding), "claimed");
        if (!c.answer_at.empty()) put(dir / c.answer_at, c.answer);
        if (c.filed_before) put(inbox / "done" / filed_case_suggestion_name(c.id), "filed before");
        return_abandoned_claims(inbox, now, ended, answers);
        if (c.filed) {
            EXPECT_EQ(text_of(inbox / "done" / *c.filed), "claimed") << c.what;
            EXPECT_FALSE(fs::exists(inbox / item)) << c.what;
        } else {
            EXPECT_EQ(text_of(inbox / item), "claimed") << c.what;
        }
        // Whether the claim is filed or given back, the version filed earlier keeps its name and
        // bytes. A second answered version goes beside it as "wnd_a.case-2.json".
        if (c.filed_before) EXPECT_EQ(text_of(inbox / "done" / filed_case_suggestion_name(c.id)), "filed before") << c.what;
        // The answer stays as it was, and no claim is left.
        if (!c.answer_at.empty()) EXPECT_EQ(text_of(dir / c.answer_at), c.answer) << c.what;
        for (const std::string& left : files()) EXPECT_FALSE(left.ends_with(kClaimEnding)) << c.what << ": " << left;
    }
}

// Filing a reply away moves the reply, then its sent copy; a copy left in
// sent by a program that ended between the two follows its reply into done,
// and nothing filed there is replaced.
TEST_F(InboxTest, ASentCopyWhoseReplyWasFiledAwayIsFiledBesideIt) {
    const fs::path own = dir / "Inbox" / "Ketterly";
    put(own / "sent" / "kts_a.json", "copy a");
    put(own / "done" / "kts_a.json", "reply a");
    put(own / "sent" / "kts_b.json", "copy b");
    put(own / "done" / "kts_b.json", "reply b");
    put(own / "done" / "kts_b.sent.json", "copy b filed before");
    put(own / "sent" / "kts_c.json", "copy c");  // its reply is not filed yet
    put(own / "kts_c.json", "reply c");
    put(own / "sent" / "kts_d.json", "copy d");  // only a file given back unread is in done
    put(own / "done" / "kts_d.unread.json", "not a reply");
    // A file of the same name is in done, so the prefix is all that keeps this copy from being
    // filed.
    put(own / "sent" / "wnq_e.json", "another kind of item");
    put(own / "done" / "wnq_e.json", "filed");
    put(dir / "elsewhere.json", "a file outside");
    // Its reply is in done as well, so kts_f would be filed if it were a regular file.
    fs::create_symlink(dir / "elsewhere.json", own / "sent" / "kts_f.json");
    put(own / "done" / "kts_f.json", "reply f");
    file_copies_of_filed_replies(own, kSuggestionIdPrefix);
    // A link in sent is no copy of Ketterly's: it stays where it is.
    EXPECT_TRUE(fs::is_symlink(own / "sent" / "kts_f.json"));
    // Removes the link and not the file it points to, which is why "elsewhere.json" is still in
    // the listing below. With the link in place, files() would list it too.
    fs::remove(own / "sent" / "kts_f.json");
    EXPECT_EQ(files(), (std::vector<std::string>{
                           "Inbox/Ketterly/done/kts_a.json", "Inbox/Ketterly/done/kts_a.sent.json",
                           "Inbox/Ketterly/done/kts_b.json", "Inbox/Ketterly/done/kts_b.sent-2.json",
                           "Inbox/Ketterly/done/kts_b.sent.json", "Inbox/Ketterly/done/kts_d.unread.json",
                           "Inbox/Ketterly/done/kts_f.json", "Inbox/Ketterly/done/wnq_e.json",
                           "Inbox/Ketterly/kts_c.json", "Inbox/Ketterly/sent/kts_c.json",
                           "Inbox/Ketterly/sent/kts_d.json", "Inbox/Ketterly/sent/wnq_e.json",
                           "elsewhere.json"}));
    EXPECT_EQ(text_of(own / "done" / "kts_a.sent.json"), "copy a");
    EXPECT_EQ(text_of(own / "done" / "kts_b.sent.json"), "copy b filed before");
    EXPECT_EQ(text_of(own / "done" / "kts_b.sent-2.json"), "copy b");
}

TEST_F(InboxTest, AnItemWrittenLongAgoAndClaimedNowIsALiveClaim) {
    const fs::path& inbox = target.inbox;
    put(inbox / "wnd_a.json", "old");
    // The claimed file still carries this old time. Judged by it the claim would be 7200 seconds
    // old, past the limit of 600, and would be taken from this running program in the middle of
    // its answer.
    fs::last_write_time(inbox / "wnd_a.json", fs::file_time_type::clock::now() - std::chrono::hours(2));
    auto claim = claim_inbox_file(inbox, "wnd_a.json");
    ASSERT_TRUE(claim.ok() && *claim);
    // Another instance's sweep, this program still answering.
    return_abandoned_claims(inbox, std::chrono::system_clock::now());
    EXPECT_TRUE(fs::exists((*claim)->path));
    EXPECT_FALSE(fs::exists(inbox / "wnd_a.json"));
}

TEST_F(InboxTest, ASendCutShortAfterDeliveryGetsItsSentCopyAndNothingElseShowsAsSent) {
    const auto now = fs::file_time_type::clock::now();
    auto running = [](std::uint64_t pid) { return pid == 200; };
    const std::string whole = "{\"id\": \"kts_x\"}\n";
    struct Case {
        std::string what;
        bool still_in_inbox;      // Ombrant has not taken the item yet
        std::string temporary;    // what the cut-short write left
        std::uint64_t writer;
        std::chrono::seconds age;
        // Empty when no sent copy may appear. While the item waits in the inbox its bytes there
        // complete a copy that was cut off. Once it has been taken, the leftover's own bytes
        // count, and only if they are the whole document of kts_x.
        std::optional<std::string> copy;  // the sent copy afterwards
        bool temporary_stays;
    };
    const Case cases[] = {
        {"whole, item waiting", true, whole, 100, std::chrono::seconds(120), whole, false},
        {"cut off, item waiting", true, "{\"id\": \"kt", 100, std::chrono::seconds(120), whole, false},
        {"whole, item taken", false, whole, 100, std::chrono::seconds(120), whole, false},
        {"cut off, item taken", false, "{\"id\": \"kt", 100, std::chrono::seconds(120), std::nullopt, false},
        {"another item's document", false, "{\"id\": \"kts_y\"}\n", 100, std::chrono::seconds(120), std::nullopt, false},
        {"its program still writes", true, whole, 200, std::chrono::seconds(120), std::nullopt, true},
        {"too recent to be sure", true, whole, 100, std::chrono::seconds(5), std::nullopt, true},
        {"older than any write", false, whole, 200, std::chrono::seconds(700), whole, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir / "Inbox");
        if (c.still_in_inbox) put(target.inbox / "kts_x.json", whole);
        // The time in the name is the same for all cases, so the ages in the table can only come
        // from the write time set below. Claims work the other way round and are judged by the
        // time in their name.
        const fs::path temporary = target.sent / temporary_file_name("kts_x.json", c.writer, 1797400000123456789u, 2);
        put(temporary, c.temporary);
        fs::last_write_time(temporary, now - c.age);
        tidy_cut_short_sends(target, kSuggestionIdPrefix, now, running);
        auto copy = read_whole_file(target.sent / "kts_x.json");
        EXPECT_EQ(copy ? std::optional<std::string>(*copy) : std::nullopt, c.copy) << c.what;
        EXPECT_EQ(fs::exists(temporary), c.temporary_stays) << c.what;
    }

    // A copy kept already is never replaced, and Ketterly's own temporary
    // files in Ombrant's inbox go once abandoned; another sender's stay.
    fs::remove_all(dir / "Inbox");
    // With a copy already in place, the leftover has nothing to add and is removed even though its
    // bytes are a whole document.
    put(target.sent / "kts_x.json", "kept");
    const fs::path late = target.sent / temporary_file_name("kts_x.json", 100, 1, 2);
    const fs::path ours = target.inbox / temporary_file_name("kts_z.json", 100, 1, 2);
    const fs::path theirs = target.inbox / temporary_file_name("bkb_z.json", 100, 1, 2);
    const fs::path live = target.inbox / temporary_file_name("kts_w.json", 200, 1, 2);
    // All four are equally old, so what becomes of each depends on its name: the item's prefix and
    // the process id in it.
    for (const fs::path& file : {late, ours, theirs, live}) {
        put(file, whole);
        fs::last_write_time(file, now - std::chrono::seconds(120));
    }
    tidy_cut_short_sends(target, kSuggestionIdPrefix, now, running);
    EXPECT_EQ(*read_whole_file(target.sent / "kts_x.json"), "kept");
    EXPECT_FALSE(fs::exists(late));
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(theirs));
    EXPECT_TRUE(fs::exists(live));
}

// A program that ends part way through a send leaves a pending copy; the
// next start settles it, so a delivered item always has its copy, nothing
// shows as sent that was not delivered, and nothing is delivered twice.
TEST_F(InboxTest, ASendCutShortAtEitherStepIsSettledAtTheNextStart) {
    // Thrown from the `reached` callback to leave the send at a chosen step, as if its program had
    // ended there. A type of its own makes sure that no other exception passes for the planned
    // stop.
    struct Stopped {};
    const std::string id = "kts_20250307T090502_2b3c4d";
    const std::string file = id + ".json";
    const std::string document = "{\"id\": \"" + id + "\"}\n";
    const fs::path own = target.sent.parent_path();
    // The reply carries no "id", so it can be matched to the item only by its file name.
    const std::string reply = "{\"format\": \"brennock.inbox-reply\"}";
    enum class Then { nothing, taken_and_answered, other_item_there, taken_into_done, answered_and_filed };
    struct Case {
        const char* what;
        SendStep stop;
        Then then;
        std::string copy_at;                  // where the copy is after the start; empty for nowhere
        std::optional<std::string> in_inbox;  // Ombrant's inbox after the start
    };
    const std::string kept = "Inbox/Ketterly/sent/" + file;
    const Case cases[] = {
        {"copy written, not delivered: delivered now", SendStep::copy_kept, Then::nothing, kept, document},
        {"delivered, copy still pending", SendStep::delivered, Then::nothing, kept, document},
        {"delivered, taken and answered", SendStep::delivered, Then::taken_and_answered, kept, std::nullopt},
        {"not delivered, another item took the name", SendStep::copy_kept, Then::other_item_there, "", "theirs"},
        // Ombrant files what it took into its done folder while the user reviews it.
        {"delivered, taken into Ombrant's done", SendStep::delivered, Then::taken_into_done, kept, std::nullopt},
        // Its reply was filed away before the copy was settled.
        {"delivered, answered and filed away", SendStep::delivered, Then::answered_and_filed,
         "Inbox/Ketterly/done/" + id + ".sent.json", std::nullopt},
    };
    const auto now = fs::file_time_type::clock::now();
    const auto ended = [](std::uint64_t) { return false; };
    for (const Case& c : cases) {
        fs::remove_all(dir / "Inbox");
        EXPECT_THROW((void)write_inbox_item(target, id, document, [&](SendStep step) {
                         if (step == c.stop) throw Stopped{};
                     }),
                     Stopped)
            << c.what;
        // Nothing shows as sent yet, and while its program runs the pending copy stays.
        EXPECT_FALSE(fs::exists(target.sent / file)) << c.what;
        // The pending name carries this test's own process id, and the default check finds that
        // process running, so the call must neither finish the send nor deliver the item a second
        // time.
        tidy_cut_short_sends(target, kSuggestionIdPrefix, now);
        EXPECT_FALSE(fs::exists(target.sent / file)) << c.what;
        EXPECT_EQ(fs::exists(target.inbox / file), c.stop == SendStep::delivered) << c.what;

        // In both cases Ombrant has taken the item, so it is missing from the inbox and the reply
        // is the only sign of its delivery. If the reply were overlooked, the item would be
        // delivered again and the check of the inbox would find it.
        if (c.then == Then::taken_and_answered || c.then == Then::answered_and_filed) {
            fs::remove(target.inbox / file);
            put(c.then == Then::taken_and_answered ? own / file : own / "done" / file, reply);
        }
        if (c.then == Then::taken_into_done) {
            fs::create_directories(target.inbox / "done");
            fs::rename(target.inbox / file, target.inbox / "done" / file);
        }
        if (c.then == Then::other_item_there) put(target.inbox / file, "theirs");
        // Moving `now` ahead by 120 seconds and reporting each process as ended makes the copy
        // abandoned without waiting or changing its file time.
        tidy_cut_short_sends(target, kSuggestionIdPrefix, now + std::chrono::seconds(120), ended);

        std::vector<std::string> copies;
        // Collects each file under Ketterly's folder that holds the document, whatever its name,
        // so a copy that was duplicated or filed in the wrong place fails the comparison as surely
        // as a missing one.
        for (const std::string& left : files())
            if (left.find("Ketterly") != std::string::npos && *read_whole_file(dir / left) == document)
                copies.push_back(left);
        EXPECT_EQ(copies, c.copy_at.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.copy_at})
            << c.what;
        auto delivered = read_whole_file(target.inbox / file);
        EXPECT_EQ(delivered ? std::optional<std::string>(*delivered) : std::nullopt, c.in_inbox) << c.what;
        // No pending copy or temporary file is left behind.
        for (const std::string& left : files())
            EXPECT_TRUE(left.ends_with(".json")) << c.what << ": " << left;
    }
}

}  // namespace
}  // namespace ketterly::exchange
