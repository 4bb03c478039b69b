#include "propellant_link/reply_listing.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "support/inbox_files.hpp"
#include "support/link_swap_test_support.hpp"
#include "support/read_file.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

struct InboxFolders : ::testing::Test {
    fs::path root, own, ombrant;
    void SetUp() override {
        root = fresh_test_folder("ketterly-replies");
        own = root / "Inbox" / "Ketterly";
        ombrant = root / "Inbox" / "Ombrant";
    }
    void TearDown() override { fs::remove_all(root); }
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string listed() { return to_compact(write_reply_listing(list_replies(own, ombrant))); }
};

std::string reply(const std::string& id, int version, const std::string& rest = "") {
    return R"({"format":"brennock.inbox-reply","version":)" + std::to_string(version) + R"(,"id":")" + id +
           R"(","propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":4})" + rest + "}";
}

const std::string kResults =
    R"({"created_utc":"2025-03-07T09:05:02Z","propellant":{"id":"bkp_0123456789abcdef01234567"},"items":[)"
    R"({"item_id":"cal1","kind":"erosive_calibration","method":"M-TL"},)"
    R"({"item_id":"v1","kind":"value","key":"a"},{"item_id":"v2","kind":"value","key":"b"}]})";

TEST_F(InboxFolders, NoInboxFolderListsNothing) {
    EXPECT_EQ(listed(), R"({"replies":[],"waiting":[],"unreadable":[]})");
}

TEST_F(InboxFolders, DamagedAndForeignFilesAreToldApartFromReplies) {
    write(own / "kts_a1.JSON", reply("kts_a1", 1));
    write(own / "kts_bom.json", " \xEF\xBB\xBF" + reply("kts_bom", 1));
    write(own / "kts_new.json", reply("kts_new", 3));
    write(own / "kts_old.json", reply("kts_old", 0));
    write(own / "kts_tail.json", reply("kts_tail", 1) + " trailing");
    write(own / "kts_twice.json", reply("kts_twice", 1, R"(,"accepted":[],"accepted":[])"));
    write(own / "kts_kind.json", R"({"format":"brennock.inbox-suggestion","version":1})");
    write(own / "kts_x-1.json", "[1,2]");
    write(own / "wnd_case.json", "not even JSON");
    write(own / "other.json", R"({"format":"brennock.case-suggestion"})");
    write(own / "other-twice.json", R"({"format":"brennock.case-suggestion","id":"a","id":"b"})");
    // A reply's members listed by position read as the reply.
    write(own / "kts_arr.json", R"(["brennock.inbox-reply",1,"kts_arr",["bkp_0123456789abcdef01234567",3]])");
    write(own / "kts_arr9.json", R"(["brennock.inbox-suggestion",1,"kts_arr9",["bkp_x",4]])");
    write(own / ".json", reply("kts_dot", 1));
    write(own / "kts_tmp.json.tmp", reply("kts_tmp", 1));
    fs::create_directories(own / "x.json");

    const ReplyListing listing = list_replies(own, ombrant);
    ASSERT_EQ(listing.replies.size(), 2u);
    EXPECT_EQ(listing.replies[0].reply.id, "kts_a1");
    EXPECT_EQ(listing.replies[0].file, "kts_a1.JSON");
    EXPECT_EQ(listing.replies[1].reply.id, "kts_arr");
    EXPECT_EQ(listing.replies[1].reply.propellant.revision_seen, 3u);
    EXPECT_EQ(listing.replies[1].file, "kts_arr.json");
    struct Row {
        std::string file, reason;
        std::optional<std::string> id;
    };
    const std::string parts = "It does not have the parts a reply needs (the suggestion id and the propellant).";
    const Row want[] = {
        {"kts_arr9.json", "It is not an Ombrant reply.", "kts_arr9"},
        {"kts_bom.json", "It is not JSON.", "kts_bom"},
        {"kts_kind.json", "It is not an Ombrant reply.", "kts_kind"},
        {"kts_new.json", "It is version 3 of the reply format, from a newer Ombrant. Update Ketterly to read it.",
         "kts_new"},
        {"kts_old.json", parts, "kts_old"},
        {"kts_tail.json", "It is not JSON.", "kts_tail"},
        {"kts_twice.json", parts, "kts_twice"},
        {"kts_x-1.json", "It is not an Ombrant reply.", std::nullopt},
    };
    ASSERT_EQ(listing.unreadable.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(listing.unreadable[i].file, want[i].file);
        EXPECT_EQ(listing.unreadable[i].reason, want[i].reason);
        EXPECT_EQ(listing.unreadable[i].id, want[i].id);
    }
}

TEST_F(InboxFolders, WaitingSuggestionsSayWhatWasSentAndWhetherOmbrantTookIt) {
    write(own / "sent" / "kts_res.json", kResults);
    write(ombrant / "kts_res.json", kResults);
    write(own / "sent" / "kts_empty.json", R"({"created_utc":"2024"})");
    write(own / "sent" / "kts_bad.json", "{");
    write(own / "sent" / "notes.json", "{}");
    // A reply that cannot be read still answers its suggestion; one that cannot
    // be opened does not (tested where files can be made unreadable).
    write(own / "sent" / "kts_x.json", R"({"values":[{"key":"rho_p"}]})");
    write(own / "kts_x.json", "not JSON");

    const std::string text = listed();
    EXPECT_EQ(text,
              R"({"replies":[],"waiting":[)"
              R"({"id":"kts_empty","propellant_id":"","what":"A suggestion","sent":"2024","in_inbox":false,)"
              R"("fields":[]},)"
              R"({"id":"kts_res","propellant_id":"bkp_0123456789abcdef01234567",)"
              R"x("what":"The M-TL calibration and 2 values (a, b)","sent":"2025-03-07","in_inbox":true,)x"
              R"("fields":[{"key":"a","label":null,"symbol":null},{"key":"b","label":null,"symbol":null}]}],)"
              R"("unreadable":[{"file":"kts_x.json","reason":"It is not JSON.","id":"kts_x",)"
              // The SHA-256 of "not JSON", which the page hands back to file this version away.
              R"("digest":"62b8125a6f6d924ec53345b5fcd58ca3ed3f5e7d51e2e146e5f1346508acce69","sent_copy":false}]})");
}

// A reply that is there but cannot be read still answers its suggestion: it
// is not shown as waiting, where "Stop waiting" would be refused for a reply
// the page cannot show.
TEST_F(InboxFolders, AFileThatCannotBeReadAnswersItsSuggestionAndAPipeIsNeverOpened) {
    write(own / "sent" / "kts_big.json", R"({"values":[{"key":"rho_p"}]})");
    write(own / "kts_big.json", std::string(9 * 1024 * 1024, ' '));  // over the cap: refused unread
    ASSERT_EQ(::mkfifo((own / "kts_pipe.json").c_str(), 0600), 0);  // reading it would hang
    const ReplyListing listing = list_replies(own, ombrant);
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].file, "kts_big.json");
    EXPECT_TRUE(listing.unreadable[0].reason.starts_with("The file could not be opened: it is over 8 MiB"))
        << listing.unreadable[0].reason;
    EXPECT_EQ(listing.unreadable[0].id, "kts_big");
    EXPECT_FALSE(listing.unreadable[0].digest);
    EXPECT_TRUE(listing.waiting.empty());
}

TEST_F(InboxFolders, ReadsExactlyTheFilesTheInboxListerTakesInItsOrder) {
    for (const char* name : {"kts_b.json", "kts_b-2.json", "kts_c.JSON", ".json", "kts_d.json.12-34-5.tmp"})
        write(own / name, "not JSON");
    fs::create_directories(own / "kts_folder.json");
    fs::create_symlink(own / "kts_b.json", own / "kts_link.json");
    ASSERT_EQ(::mkfifo((own / "kts_fifo.json").c_str(), 0600), 0);
    write(own / "sent" / "kts_sa.json", "{}");
    write(own / "sent" / "kts_s.json", "{}");
    fs::create_symlink(own / "sent" / "kts_s.json", own / "sent" / "kts_t.json");

    const ReplyListing listing = list_replies(own, ombrant);
    std::vector<std::string> read;
    for (const auto& f : listing.unreadable) read.push_back(f.file);
    std::vector<std::string> listed;
    const auto files = exchange::inbox_files(own, exchange::kAnySize);
    ASSERT_TRUE(files.ok()) << files.error();
    for (const auto& f : *files) listed.push_back(f.file_name);
    EXPECT_EQ(read, listed);
    EXPECT_EQ(read, (std::vector<std::string>{"kts_b-2.json", "kts_b.json", "kts_c.JSON"}));
    std::vector<std::string> waiting;
    for (const auto& w : listing.waiting) waiting.push_back(w.id);
    EXPECT_EQ(waiting, (std::vector<std::string>{"kts_s", "kts_sa"}));  // not the link kts_t
}

TEST_F(InboxFolders, AVersionTwoReplyFoldsItsValueItemsIntoItsLists) {
    write(own / "sent" / "kts_res.json", kResults);
    write(own / "kts_res.json",
          reply("kts_res", 2,
                R"(,"accepted":[{"key":"k0"}],"items":[{"item_id":"cal1","outcome":"accepted"},)"
                R"({"item_id":"v1","outcome":"accepted"},{"item_id":"v2","outcome":"Accepted"}])"));
    // A reply file named apart from the suggestion it answers.
    write(own / "kts_elsewhere.json", reply("kts_gone", 1, R"(,"items":[{"item_id":"v1","outcome":"accepted"}])"));

    const ReplyListing listing = list_replies(own, ombrant);
    ASSERT_EQ(listing.replies.size(), 2u);
    const InboxReply& other = listing.replies[0];
    EXPECT_EQ(other.file, "kts_elsewhere.json");
    EXPECT_EQ(other.reply.id, "kts_gone");
    EXPECT_FALSE(other.sent);
    EXPECT_TRUE(other.reply.accepted.empty());  // never folded in a version 1 reply

    const InboxReply& results = listing.replies[1];
    ASSERT_TRUE(results.sent);
    ASSERT_EQ(results.reply.accepted.size(), 2u);
    EXPECT_EQ(results.reply.accepted[1].key, "a");
    ASSERT_EQ(results.reply.declined.size(), 1u);  // "Accepted" is not "accepted"
    EXPECT_EQ(results.reply.declined[0].key, "b");
    EXPECT_EQ(results.reply.declined[0].code, "");
    EXPECT_TRUE(listing.waiting.empty());
}

TEST_F(InboxFolders, AReplyToAnArchivedSuggestionFindsItsCopyInDone) {
    write(own / "done" / "kts_a.sent.json", R"({"values":[{"key":"rho_p"}]})");
    write(own / "kts_a.json", reply("kts_a", 1));
    const ReplyListing listing = list_replies(own, ombrant);
    ASSERT_EQ(listing.replies.size(), 1u);
    ASSERT_TRUE(listing.replies[0].sent);
    EXPECT_EQ(to_compact(*listing.replies[0].sent), R"({"values":[{"key":"rho_p"}]})");
}

// What the listing keeps of the replies and the sent copies they answer is
// taken from one budget: the replies past it are named by one entry, the
// first of them, whose sentence names them, with nothing offered to file
// them away unseen.
TEST_F(InboxFolders, RepliesAndTheirCopiesAreKeptWithinOneBudget) {
    const std::string pad(1536 * 1024, ' ');
    for (int i = 0; i < 12; ++i) {
        const std::string id = "kts_r" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        write(own / (id + ".json"), reply(id, 1));
        write(own / "sent" / (id + ".json"), R"({"values":[{"key":"rho_p"}]})" + pad);
    }
    write(own / "kts_r12.json", reply("kts_r12", 1) + std::string(1u << 20, ' '));
    const ReplyListing listing = list_replies(own, ombrant);
    ASSERT_EQ(listing.replies.size(), 10u);
    EXPECT_TRUE(listing.replies.back().sent);
    // The suggestions whose replies were left are answered, not waiting.
    EXPECT_TRUE(listing.waiting.empty());
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].file, "kts_r10.json");
    EXPECT_EQ(listing.unreadable[0].reason,
              "Ketterly did not list kts_r10.json, kts_r11.json and kts_r12.json this time: the entries listed before "
              "them took the 16 MiB that one listing keeps. File away the replies you have dealt with, and they are "
              "listed next time.");
    EXPECT_FALSE(listing.unreadable[0].id);
    EXPECT_FALSE(listing.unreadable[0].digest);
}

// A reply left for want of room still answers its suggestion: the suggestion
// is not shown as waiting, where "Stop waiting" would be refused for a reply
// the page cannot show. One with no reply still waits.
TEST_F(InboxFolders, ASuggestionWhoseReplyWasLeftUnlistedIsNotWaiting) {
    for (int i = 0; i < 7; ++i) {
        const std::string id = "kts_r" + std::to_string(i);
        write(own / (id + ".json"), reply(id, 1) + std::string(2u << 20, ' '));
        write(own / "sent" / (id + ".json"), R"({"values":[{"key":"rho_p"}]})");
    }
    write(own / "kts_r7.json", reply("kts_r7", 1) + std::string(3u << 20, ' '));
    write(own / "sent" / "kts_r7.json", R"({"values":[{"key":"rho_p"}]})");
    write(own / "sent" / "kts_w.json", R"({"values":[{"key":"rho_p"}]})");
    const ReplyListing listing = list_replies(own, ombrant);
    EXPECT_EQ(listing.replies.size(), 7u);
    ASSERT_EQ(listing.waiting.size(), 1u);
    EXPECT_EQ(listing.waiting[0].id, "kts_w");
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].file, "kts_r7.json");
}

// A suggestion Ketterly sent and that waits for its answer is never dropped
// for want of room: its copy, left unread, is named as such, with nothing
// that could file it away unseen.
TEST_F(InboxFolders, AWaitingSentCopyPastTheBudgetIsNamedAsLeftUnread) {
    const std::string key(1u << 20, 'k');
    for (int i = 0; i < 10; ++i) {
        const std::string id = "kts_s" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        write(own / "sent" / (id + ".json"), R"({"values":[{"key":")" + key + R"("}]})");
    }
    const ReplyListing listing = list_replies(own, ombrant);
    ASSERT_EQ(listing.waiting.size(), 7u);
    EXPECT_EQ(listing.waiting.back().id, "kts_s06");
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(to_compact(write_reply_listing(listing)["unreadable"]),
              R"([{"file":"kts_s07.json","reason":"Ketterly did not list kts_s07.json, kts_s08.json and )"
              R"(kts_s09.json this time: the entries listed before them took the 16 MiB that one listing keeps. File )"
              R"(away the replies you have dealt with, and they are listed next time.","id":null,"digest":null,)"
              R"("sent_copy":true}])");
}

// How the page names each value that a reply or a waiting suggestion names:
// by the names handed in, beside its key, and null for a key they do not know.
TEST_F(InboxFolders, EveryValueNamedIsWrittenWithItsFieldsName) {
    write(own / "sent" / "kts_a.json", R"({"values":[{"key":"rho_p"},{"key":"zz"}]})");
    write(own / "kts_a.json", reply("kts_a", 1,
                                    R"(,"accepted":[{"key":"rho_p"}],"declined":[{"key":"zz","code":"no_such_field",)"
                                    R"("reason":"Not a field."},{"key":"T_s","code":"needs_citation"}])"));
    write(own / "sent" / "kts_w.json", kResults);
    const FieldNames names = [](std::string_view key) -> std::optional<FieldName> {
        if (key == "rho_p") return FieldName{"Propellant density", "ρp"};
        if (key == "a" || key == "T_s") return FieldName{"Field " + std::string(key), std::string(key)};
        return std::nullopt;
    };
    const OrderedJson written = write_reply_listing(list_replies(own, ombrant), names);
    const OrderedJson& reply = written["replies"][0]["reply"];
    EXPECT_EQ(to_compact(reply["accepted"]), R"([{"key":"rho_p","label":"Propellant density","symbol":"ρp"}])");
    EXPECT_EQ(to_compact(reply["declined"]),
              R"([{"key":"zz","label":null,"symbol":null,"code":"no_such_field","reason":"Not a field."},)"
              R"({"key":"T_s","label":"Field T_s","symbol":"T_s","code":"needs_citation","reason":""}])");
    // The sent copy goes to the page as it was written.
    EXPECT_EQ(to_compact(written["replies"][0]["sent"]), R"({"values":[{"key":"rho_p"},{"key":"zz"}]})");
    EXPECT_EQ(to_compact(written["waiting"][0]["fields"]),
              R"([{"key":"a","label":"Field a","symbol":"a"},{"key":"b","label":null,"symbol":null}])");
    EXPECT_EQ(written["waiting"][0]["what"], "The M-TL calibration and 2 values (a, b)");
}

// A results suggestion of `count` value items "v<i>" of keys "k<i>".
std::string many_items(int count) {
    std::string sent = R"({"created_utc":"2025-03-07T09:05:02Z","items":[)";
    for (int i = 0; i < count; ++i)
        sent += (i ? "," : "") + std::string(R"({"item_id":"v)") + std::to_string(i) + R"(","kind":"value","key":"k)" +
                std::to_string(i) + R"(","value":1700.5})";
    return sent + "]}";
}

// Each reply carries the copy in the answer, and each takes the copy's room
// in the listing's budget again: replies past it are named, and the answer
// stays within the budget however many replies name one large suggestion.
TEST_F(InboxFolders, RepliesNamingOneSuggestionShareOneCopyOfItAndEachCarriesItWithinTheBudget) {
    const std::string sent = many_items(5000);
    write(own / "sent" / "kts_big.json", sent);
    constexpr int kReplies = 100;
    for (int i = 0; i < kReplies; ++i)
        write(own / ("kts_r" + std::to_string(1000 + i) + ".json"),
              reply("kts_big", 2, R"(,"items":[{"item_id":"v)" + std::to_string(i) + R"(","outcome":"accepted"}])"));
    const ReplyListing listing = list_replies(own, ombrant);
    const size_t listed = listing.replies.size();
    // No more than the budget holds copies of the suggestion, the rest named.
    EXPECT_GT(listed, 1u);
    EXPECT_LE(listed, size_t{kListingBytes / sent.size()});
    // The replies left are named in one entry, the first few by name and the rest counted.
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].file, "kts_r" + std::to_string(1000 + listed) + ".json");
    EXPECT_NE(listing.unreadable[0].reason.find(" and " + std::to_string(kReplies - listed - kUnreadNamed) + " more"),
              std::string::npos)
        << listing.unreadable[0].reason;
    ASSERT_TRUE(listing.replies[0].sent);
    for (size_t i = 0; i < listed; ++i) {
        EXPECT_EQ(listing.replies[i].sent.get(), listing.replies[0].sent.get()) << i;
        ASSERT_EQ(listing.replies[i].reply.accepted.size(), 1u);
        EXPECT_EQ(listing.replies[i].reply.accepted[0].key, "k" + std::to_string(i));
    }
    const OrderedJson written = write_reply_listing(listing);
    for (size_t i = 0; i < listed; ++i)
        EXPECT_EQ(to_compact(written["replies"][i]["sent"]), to_compact(*parse_json(sent))) << i;
    EXPECT_LT(to_compact(written).size(), kListingBytes + kReplies * 1000);
}

TEST_F(InboxFolders, MatchingManyItemAnswersToManyItemsTakesOneLookUpEach) {
    constexpr int kItems = 20'000;
    write(own / "sent" / "kts_big.json", many_items(kItems));
    // Answered last item first: a search through the list from its start would
    // pass over every item before the one it seeks.
    std::string answers = R"(,"items":[)";
    for (int i = kItems - 1; i >= 0; --i)
        answers += std::string(i == kItems - 1 ? "" : ",") + R"({"item_id":"v)" + std::to_string(i) +
                   R"(","outcome":"accepted"})";
    write(own / "kts_big.json", reply("kts_big", 2, answers + "]"));
    // Reading both documents sets the scale, whatever the machine and its load.
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& file : {own / "kts_big.json", own / "sent" / "kts_big.json"})
        ASSERT_TRUE(parse_json(*read_whole_file(file)).ok());
    const auto reading = std::chrono::steady_clock::now() - start;
    const ReplyListing listing = list_replies(own, ombrant);
    const auto took = std::chrono::steady_clock::now() - start - reading;
    ASSERT_EQ(listing.replies.size(), 1u);
    const auto& accepted = listing.replies[0].reply.accepted;
    ASSERT_EQ(accepted.size(), size_t{kItems});
    EXPECT_EQ(accepted.front().key, "k19999");
    EXPECT_EQ(accepted.back().key, "k0");
    // A search through the items for each answer would take hundreds of times longer.
    EXPECT_LT(took, 5 * reading);
}

TEST(SuggestionDescription, NamesResultsThenValues) {
    struct Case {
        const char* sent;
        const char* what;
    };
    const Case cases[] = {
        {R"({"values":[{"key":"a"}]})", "1 value (a)"},
        {R"({"items":[{"kind":"validation"},{"kind":"validation","method":"M-KG"},{"kind":"other"}]})",
         "The erosive validation and the M-KG validation"},
        {R"({"items":[{"kind":"erosive_calibration","method":"M-TL"},{"kind":"validation","method":"M-TL"},)"
         R"({"kind":"value","key":"a"},{"kind":"value","key":"b"}]})",
         "The M-TL calibration, the M-TL validation and 2 values (a, b)"},
        {R"({"values":[{"key":1}]})", "A suggestion"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe_suggestion(*parse_json(c.sent)), c.what) << c.sent;
}

TEST(SuggestionDescription, NamesValuesByTheNamesHandedInAndOthersByTheirKeys) {
    const FieldNames names = [](std::string_view key) -> std::optional<FieldName> {
        if (key == "rho_p") return FieldName{"Propellant density", "rho"};
        return std::nullopt;
    };
    const auto sent = parse_json(R"({"values":[{"key":"rho_p"}],"items":[{"kind":"validation","method":"M-KG"},)"
                                 R"({"kind":"value","key":"zz"}]})");
    EXPECT_EQ(describe_suggestion(*sent, names), "The M-KG validation and 2 values (Propellant density, zz)");
    EXPECT_EQ(describe_suggestion(*sent), "The M-KG validation and 2 values (rho_p, zz)");
}

}  // namespace
}  // namespace ketterly

namespace ketterly {
namespace {

// A sibling that swaps a reply, or a sent copy, with a link to a file outside
// the inbox, each swap one atomic step, while the replies are listed: no
// listing ever holds the outside file's digest or a word of what it says.
TEST_F(InboxFolders, ALinkSwappedInWhileListingIsNeverFollowed) {
    const std::string outside_reply = reply("kts_a", 1, R"(,"accepted":[{"key":"SECRET"}])");
    write(root / "elsewhere" / "reply.json", outside_reply);
    write(root / "elsewhere" / "sent.json", R"({"values":[{"key":"SECRET"}]})");
    write(own / "kts_a.json", reply("kts_a", 1));
    write(own / "sent" / "kts_a.json", R"({"values":[{"key":"rho_p"}]})");
    write(own / "sent" / "kts_b.json", R"({"values":[{"key":"rho_p"}]})");
    fs::create_symlink(root / "elsewhere" / "reply.json", own / "swap-reply");
    fs::create_symlink(root / "elsewhere" / "sent.json", own / "sent" / "swap-sent");
    const std::string outside_digest = reply_digest(outside_reply);
    for (const auto& [name, link] : {std::pair{own / "kts_a.json", own / "swap-reply"},
                                     std::pair{own / "sent" / "kts_a.json", own / "sent" / "swap-sent"},
                                     std::pair{own / "sent" / "kts_b.json", own / "sent" / "swap-sent"}}) {
        test_support::LinkSwapper swapper(name, link);
        for (int i = 0; i < 300; ++i) {
            const std::string text = listed();
            ASSERT_EQ(text.find(outside_digest), std::string::npos) << text;
            ASSERT_EQ(text.find("SECRET"), std::string::npos) << text;
        }
        EXPECT_GT(swapper.stop(), 0u) << name;
    }
}

}  // namespace
}  // namespace ketterly
