#include "exchange/inbox.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <fstream>

#include "files/read_file.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly::exchange {
namespace {

namespace fs = std::filesystem;

struct InboxTest : ::testing::Test {
    fs::path dir;
    InboxTarget target;
    void SetUp() override {
        dir = fresh_test_folder("ketterly-inbox");
        target = InboxTarget{dir / "Inbox" / "Ombrant", dir / "Inbox" / "Ketterly" / "sent"};
    }
    void TearDown() override { fs::remove_all(dir); }

    // Every file under the test's folder, as paths relative to it.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (!e.is_directory()) out.push_back(fs::relative(e.path(), dir).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static void put(const fs::path& path, std::string_view bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

// A clock fixed at one second and numbers played back in order.
struct ScriptedSource {
    std::deque<std::uint32_t> numbers;
    int drawn = 0;
    IdSource source() {
        return IdSource{[] { return std::string("2025-03-07T09:05:02"); },
                        [this] {
                            ++drawn;
                            const std::uint32_t n = numbers.front();
                            if (numbers.size() > 1) numbers.pop_front();
                            return n;
                        }};
    }
};

Result<std::string> document_naming(const std::string& id) { return "{\"id\": \"" + id + "\"}\n"; }

TEST_F(InboxTest, SendingWritesTheSameDocumentIntoTheInboxAndTheSentFolderNamedByItsId) {
    ScriptedSource script{{439'041'101}};
    auto id = send_inbox_item(target, kSuggestionIdPrefix, document_naming, script.source());
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(*id, "kts_20250307T090502_2b3c4d");
    const std::string expected = "{\"id\": \"kts_20250307T090502_2b3c4d\"}\n";
    EXPECT_EQ(*read_whole_file(target.inbox / "kts_20250307T090502_2b3c4d.json"), expected);
    EXPECT_EQ(*read_whole_file(target.sent / "kts_20250307T090502_2b3c4d.json"), expected);
    EXPECT_EQ(files(), (std::vector<std::string>{"Inbox/Ketterly/sent/kts_20250307T090502_2b3c4d.json",
                                                  "Inbox/Ombrant/kts_20250307T090502_2b3c4d.json"}));
}

TEST_F(InboxTest, AnIdTakenInTheInboxOrTheSentFolderIsDrawnAgainAndNothingIsReplaced) {
    // The first two numbers agree in their low 24 bits, so both make the taken id.
    put(target.inbox / "kts_20250307T090502_2b3c4d.json", "theirs");
    put(target.sent / "kts_20250307T090502_000000.json", "an earlier one of ours");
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
    ScriptedSource script{{439'041'101}};
    auto id = send_inbox_item(target, kSuggestionIdPrefix, document_naming, script.source());
    ASSERT_FALSE(id.ok());
    EXPECT_EQ(script.drawn, kIdTries);
    EXPECT_NE(id.error().find("Could not find a free name in " + target.inbox.string()), std::string::npos)
        << id.error();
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
    EXPECT_EQ(files(), std::vector<std::string>{"Inbox/Ombrant"});
}

TEST_F(InboxTest, AnInboxFolderThatTakesNoFilesLeavesNoSentCopy) {
    // The inbox is a folder where no file can be made, not even by the
    // superuser the tests may run as: /proc.
    fs::create_directories(target.inbox.parent_path());
    fs::create_directory_symlink("/proc", target.inbox);
    auto written = write_inbox_item(target, "kts_20250307T090502_2b3c4d", "{}\n");
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().starts_with("Could not write " + target.inbox.string())) << written.error();
    EXPECT_TRUE(fs::is_directory(target.sent));
    EXPECT_TRUE(fs::is_empty(target.sent));
}

TEST_F(InboxTest, ASentFolderThatCannotBeMadeStopsTheItemBeforeItIsDelivered) {
    put(target.sent, "not a folder");
    auto written = write_inbox_item(target, "kts_20250307T090502_2b3c4d", "{}\n");
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().starts_with("Could not create " + target.sent.string() + ": ")) << written.error();
    EXPECT_EQ(files(), std::vector<std::string>{"Inbox/Ketterly/sent"});
}

TEST_F(InboxTest, AnItemDeliveredWhoseSentCopyCannotBeKeptSaysSo) {
    fs::create_directories(target.sent.parent_path());
    fs::create_directory_symlink("/proc", target.sent);
    auto written = write_inbox_item(target, "kts_20250307T090502_2b3c4d", "{}\n");
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().starts_with("The item kts_20250307T090502_2b3c4d was delivered to " +
                                            target.inbox.string() + ", but its copy could not be kept in " +
                                            target.sent.string() + ": Could not write "))
        << written.error();
    EXPECT_TRUE(written.error().ends_with(". Its reply will not be matched to it until the copy is there."))
        << written.error();
    EXPECT_EQ(*read_whole_file(target.inbox / "kts_20250307T090502_2b3c4d.json"), "{}\n");
}

TEST_F(InboxTest, AnIdThatIsNotAPlainNameOrADocumentTooLargeToReadIsRefusedBeforeAnythingIsWritten) {
    for (std::string_view id : {"", "../kts_x", "kts_a/b", "kts x"}) {
        auto written = write_inbox_item(target, id, "{}\n");
        EXPECT_FALSE(written.ok()) << id;
    }
    const std::string huge(kMaxDocumentBytes + 1, ' ');
    auto written = write_inbox_item(target, "kts_20250307T090502_2b3c4d", huge);
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().starts_with("The item would be 8.4 MB, larger than the 8 MiB")) << written.error();
    EXPECT_TRUE(files().empty());
}

Result<std::string> json_only(std::string_view bytes) {
    if (!bytes.starts_with("{")) return fail("It is not a JSON document.");
    return std::string(bytes);
}

TEST_F(InboxTest, ListingTakesOnlyRegularJsonFilesWithinTheCapSortedByIdAndNamesTheUnreadable) {
    const fs::path inbox = target.inbox;
    put(inbox / "kts_b.JSON", "{\"b\":1}");
    put(inbox / "kts_a.json", "{\"a\":1}");
    put(inbox / "kts_bad.json", "not json");
    put(inbox / "kts_big.json", "{" + std::string(100, ' ') + "}");
    put(inbox / "notes.txt", "{}");
    put(inbox / ".json", "{}");
    put(inbox / "kts_c.json.tmp", "{}");
    fs::create_directories(inbox / "kts_folder.json");
    fs::create_symlink(inbox / "kts_a.json", inbox / "kts_link.json");
    ASSERT_EQ(::mkfifo((inbox / "kts_fifo.json").c_str(), 0600), 0);

    auto items = list_inbox<std::string>(inbox, json_only, 64);
    ASSERT_TRUE(items.ok()) << items.error();
    std::vector<std::string> ids;
    for (const auto& item : *items) ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"kts_a", "kts_b", "kts_bad"}));
    EXPECT_EQ((*items)[0].record, "{\"a\":1}");
    EXPECT_EQ((*items)[1].file_name, "kts_b.JSON");
    EXPECT_EQ((*items)[1].record, "{\"b\":1}");
    EXPECT_FALSE((*items)[2].record);
    EXPECT_EQ((*items)[2].problem, "It is not a JSON document.");
}

TEST_F(InboxTest, AMissingInboxHoldsNothing) {
    auto items = list_inbox<std::string>(target.inbox, json_only);
    ASSERT_TRUE(items.ok()) << items.error();
    EXPECT_TRUE(items->empty());
}

TEST_F(InboxTest, ReadingAListedFileThatWentAwaySaysWhichFile) {
    auto bytes = read_inbox_file(target.inbox, InboxFile{"kts_gone", "kts_gone.json"});
    ASSERT_FALSE(bytes.ok());
    EXPECT_TRUE(bytes.error().starts_with("Could not read " + (target.inbox / "kts_gone.json").string() + ": "))
        << bytes.error();
}

TEST_F(InboxTest, MovingToDoneTakesTheFileOutOfTheInbox) {
    put(target.inbox / "kts_a.json", "{}");
    ASSERT_TRUE(move_to_done(target.inbox, "kts_a.json").ok());
    EXPECT_EQ(files(), std::vector<std::string>{"Inbox/Ombrant/done/kts_a.json"});
    auto items = list_inbox<std::string>(target.inbox, json_only);
    ASSERT_TRUE(items.ok());
    EXPECT_TRUE(items->empty());
}

TEST_F(InboxTest, MovingToDoneRefusesNamesOutsideTheFolderMissingFilesAndLinksAndNeverReplaces) {
    put(target.inbox / "kts_a.json", "new");
    put(target.inbox / "done" / "kts_a.json", "old");
    put(dir / "Inbox" / "x", "outside");
    put(dir / "Inbox" / "x.json", "outside");
    fs::create_symlink(target.inbox / "kts_a.json", target.inbox / "kts_link.json");
    const std::vector<std::string> before = files();

    for (std::string_view name : {"../x", "../x.json", "", ".", "..", "done/kts_a.json", "kts_gone.json",
                                  "kts_link.json", "kts_a.json"}) {
        const Status moved = move_to_done(target.inbox, name);
        ASSERT_FALSE(moved.ok()) << name;
        EXPECT_NE(moved.error().find("nothing was moved"), std::string::npos) << moved.error();
    }
    EXPECT_EQ(files(), before);
    EXPECT_EQ(*read_whole_file(target.inbox / "done" / "kts_a.json"), "old");
    EXPECT_EQ(*read_whole_file(target.inbox / "kts_a.json"), "new");
}

}  // namespace
}  // namespace ketterly::exchange
