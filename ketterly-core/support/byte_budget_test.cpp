/*
 * Checks the budget arithmetic by itself, then its effect on the listings that read folders shared
 * with other programs. The listing tests are tables: each case writes its files under the
 * fixture's root, runs one listing and reduces the answer to text or to a Named, so that one loop
 * can judge them all. One table shows that a huge foreign file costs the other files nothing, the
 * other that tens of thousands of tiny files stop at the budget for what is kept. Both loops empty
 * the root before each case, because the cases share it.
 */
#include "support/byte_budget.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "case_link/case_design.hpp"
#include "case_link/suggestion_inbox.hpp"
#include "firings/firing_texts_test_support.hpp"
#include "firings/firings_listing.hpp"
#include "firings/trace_loading.hpp"
#include "propellant_link/reply_listing.hpp"
#include "support/read_file.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;
using test_support::record_text;
using test_support::samples_text;

TEST(ByteBudget, AnEntryCostsItsBytesAndAFixedCostBesides) {
    ByteBudget budget(3 * kEntryBytes);
    EXPECT_TRUE(take_entry(budget, 0));
    // The budget starts at 3 x 512 = 1536 bytes. The empty entry takes 512 and leaves 1024; this
    // one takes 511 + 512 = 1023 and leaves 1, too little even for an empty entry.
    EXPECT_TRUE(take_entry(budget, kEntryBytes - 1));
    EXPECT_EQ(budget.left, 1u);
    EXPECT_FALSE(has_room_for_entry(budget));
    EXPECT_FALSE(take_entry(budget, 0));
    // Only the failed taking counts as a refusal; asking whether there is room does not.
    EXPECT_EQ(budget.refused, 1u);
}

TEST(ByteBudget, FilesLeftUnreadAreNamedByTheFirstFewAndCounted) {
    struct Case {
        int files;
        const char* text;
    };
    for (const Case& c : {Case{1, "f0"}, Case{2, "f0 and f1"}, Case{3, "f0, f1 and f2"}, Case{4, "f0, f1, f2 and 1 more"},
                          Case{1000, "f0, f1, f2 and 997 more"}}) {
        UnreadFiles unread;
        for (int i = 0; i < c.files; ++i) note_unread(unread, "f" + std::to_string(i));
        EXPECT_EQ(unread_files_text(unread), c.text);
        // The names stop at three while the count goes on, so 1000 files give three names and "997
        // more".
        EXPECT_EQ(unread.named.size(), std::min<size_t>(c.files, kUnreadNamed));
        EXPECT_EQ(unread.count, static_cast<size_t>(c.files));
    }
}

// The shared folder of the family as the listings read it.
struct SharedFolder : ::testing::Test {
    fs::path root;
    void SetUp() override { root = fresh_test_folder("ketterly-listing-budget"); }
    void TearDown() override { fs::remove_all(root); }
    fs::path write(const fs::path& relative, const std::string& text) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        // Binary mode keeps the size on disk equal to that of the text, which the cases near the
        // size cap depend on. The temporary stream closes at the end of the statement, so the file
        // is complete before a listing reads it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path own() const { return root / "Inbox" / "Ketterly"; }
};

std::string reply_text(const std::string& id) {
    return R"({"format":"brennock.inbox-reply","version":1,"id":")" + id +
           R"(","propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":4}})";
}
std::string sent_text() { return R"({"values":[{"key":"rho_p"}],"created_utc":"2026-01-02T03:04:05Z"})"; }
std::string suggestion_text(const std::string& id) {
    return R"({"format":"brennock.case-suggestion","version":1,"id":")" + id +
           R"(","case":{"id":"wcc_0123456789abcdef01234567","name":"Tube","revision":4},"motor":null,)"
           R"("values":[{"key":"grain_od","value":0.05,"unit":"m"}],"created_utc":"2026-12-16T10:00:00Z"})";
}
std::string case_text(const std::string& id) {
    return R"({"format":"brennock.wendle.design","version":1,"case":{"id":")" + id + R"(","revision":1,"name":"Tube"}})";
}
std::string campaign_text(const std::string& test_id) {
    return R"({"format":"brennock.eb-campaign-status","version":1,"campaigns":[{"campaign_id":"C","tests":[{"test_id":")" +
           test_id + R"("}]}]})";
}

// A JSON object of another kind, padded to just under the cap on one file.
const std::string& foreign_at_the_cap() {
    // Built once and shared by the cases, as it is nearly as large as one file may be. The padding
    // leaves room for the head and the two closing characters, so the whole is exactly 10 bytes
    // under the cap and is still read rather than turned away for its size.
    static const std::string text = [] {
        const std::string head = R"({"format":"somebody.else","pad":")";
        return head + std::string(kMaxDocumentBytes - 10 - head.size() - 2, 'x') + "\"}";
    }();
    return text;
}

// Every listing of another program's folder, with one foreign file at the
// cap on one file sorting first beside its real files: each real file is
// listed, and nothing is said to be left unread.
TEST_F(SharedFolder, OneFileAtTheCapSortingFirstHidesNoOtherFile) {
    ASSERT_EQ(foreign_at_the_cap().size(), kMaxDocumentBytes - 10);
    struct Case {
        const char* listing;
        std::function<void()> make;
        std::function<std::string()> listed;
        std::string expected;
    };
    const Case cases[] = {
        {"ombrant_replies",
         [&] {
             write("Inbox/Ketterly/a.json", foreign_at_the_cap());
             write("Inbox/Ketterly/kts_r.json", reply_text("kts_r"));
             write("Inbox/Ketterly/sent/kts_r.json", sent_text());
             // This one was sent but has no reply beside it, so it is the one counted as waiting;
             // kts_r has its reply.
             write("Inbox/Ketterly/sent/kts_w.json", sent_text());
         },
         [&] {
             const ReplyListing l = list_replies(own(), root / "Inbox" / "Ombrant");
             std::string out = std::to_string(l.replies.size()) + " replies, " + std::to_string(l.waiting.size()) +
                               " waiting, unreadable:";
             for (const UnreadableInboxFile& u : l.unreadable) out += " " + u.file;
             return out;
         },
         "1 replies, 1 waiting, unreadable: a.json"},
        {"case_suggestions",
         [&] {
             write("Inbox/Ketterly/wnd_0000.json", foreign_at_the_cap());
             write("Inbox/Ketterly/wnd_s1.json", suggestion_text("wnd_s1"));
         },
         [&] {
             const SuggestionListing l = list_case_suggestions(own());
             return std::to_string(l.waiting.size()) + " waiting, " + std::to_string(l.not_read) + " not read, " +
                    std::to_string(l.unreadable.size()) + " unreadable";
         },
         "1 waiting, 0 not read, 1 unreadable"},
        {"cases_list",
         [&] {
             write("Cases/a-junk.wndl", foreign_at_the_cap());
             write("Cases/wcc_0123456789abcdef01234567.wndl", case_text("wcc_0123456789abcdef01234567"));
         },
         [&] {
             const CaseDesignListing l = read_case_design(root / "Cases");
             return std::to_string(l.cases.size()) + " cases, " + std::to_string(l.unreadable.size()) + " unreadable";
         },
         "1 cases, 1 unreadable"},
        {"firings_list",
         [&] {
             // The record is not named after the trace, so every file of the
             // folder is read to find it.
             write("Firings/run_1/a.json", foreign_at_the_cap());
             write("Firings/run_1/rec.json", record_text("T-1"));
             write("Firings/run_1/samples.csv", samples_text(60));
             // This record is named after its trace, samples.csv, unlike the one in run_1, so both
             // ways of finding a record are covered.
             write("Firings/run_2/samples.evidence.json", record_text("T-2"));
             write("Firings/run_2/samples.csv", samples_text(60));
             // Together the two foreign files almost fill kListingBytes, which is twice the cap on
             // one file. Were their bytes charged to what the listing keeps, hardly anything would
             // be left for the real entries.
             write("Campaigns/a.json", foreign_at_the_cap());
             // The campaign names the test T-1, which places the firing of run_1 under it. No
             // campaign names T-2, so run_2 is listed as loose.
             write("Campaigns/c.json", campaign_text("T-1"));
         },
         [&] {
             const FiringsListing l = list_firings(root);
             std::string out;
             for (const CampaignProgress& c : l.campaigns)
                 for (const FiringRecord& f : c.firings) out += "campaign " + f.test_id + ", ";
             for (const FiringRecord& f : l.loose) out += "loose " + f.test_id + ", ";
             return out + std::to_string(l.warnings.size() + l.unreadable.size()) + " sentences";
         },
         "campaign T-1, loose T-2, 0 sentences"},
        {"load_traces",
         [&] {
             write("Firings/run_1/a.json", foreign_at_the_cap());
             write("Firings/run_1/rec.json", record_text("T-1"));
             write("Firings/run_1/samples.csv", samples_text(60));
         },
         [&] {
             auto loaded = load_traces({root / "Firings" / "run_1" / "samples.csv"});
             if (!loaded) return loaded.error();
             return "record " + loaded->front().record_id.value_or("none");
         },
         "record T-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing);
        // Files left by the case before would change the counts; write makes the folders it needs
        // again.
        fs::remove_all(root);
        c.make();
        EXPECT_EQ(c.listed(), c.expected);
    }
}

// What a listing said of the files it could not use: the sentences naming
// each, and the one naming those it left unread.
struct Named {
    std::vector<std::string> texts;  // each file named, with its reason
    std::string unread;              // the sentence of the files left unread
};

Named named_files(const std::vector<UnreadableFile>& unreadable) {
    Named out;
    for (const UnreadableFile& u : unreadable) {
        // The sentence on the files left unread arrives in the same list as the files named one by
        // one, and only its opening words tell them apart. It is taken out so that the remaining
        // texts number exactly the files that were named.
        if (u.reason.starts_with("Ketterly did not list")) out.unread = u.reason;
        else out.texts.push_back(u.file + u.reason);
    }
    return out;
}

// A folder of very many tiny files that each listing names as unreadable:
// each named file costs the listing its entry, so that it names no more than
// its budget holds and counts the rest, whose first few its sentence names.
TEST_F(SharedFolder, VeryManyTinyFilesAreNamedWithinTheBudgetAndTheRestCounted) {
    // The fixed cost alone exceeds the budget: 40000 x 512 = 20480000 bytes against 16777216. At
    // most 32768 entries could fit even without their texts, so some files must be left over.
    constexpr int kFiles = 40000;
    // Padding to five digits makes the order of the names that of the numbers: 7 becomes "00007"
    // and sorts before "00010". The numbers must stay below 100000, as a sixth digit would make
    // the unsigned width wrap.
    const auto numbered = [](int i) {
        std::string n = std::to_string(i);
        return std::string(5 - n.size(), '0') + n;
    };
    struct Case {
        const char* listing;
        std::function<void(int)> make;  // the i-th file
        std::function<Named()> named;
        std::string first_unread;
    };
    const Case cases[] = {
        {"ombrant_replies", [&](int i) { write("Inbox/Ketterly/kts_" + numbered(i) + ".json", ""); },
         [&] {
             Named out;
             for (const UnreadableInboxFile& u : list_replies(own(), root / "Inbox" / "Ombrant").unreadable) {
                 // An entry without a digest is the sentence on the files left unread. For the
                 // others the digest and the id are kept too, so they join the text whose size is
                 // added up below.
                 if (u.digest) out.texts.push_back(u.file + u.reason + *u.digest + u.id.value_or(""));
                 else out.unread = u.reason;
             }
             return out;
         },
         "kts_"},
        {"case_suggestions", [&](int i) { write("Inbox/Ketterly/wnd_" + numbered(i) + ".json", ""); },
         [&] {
             return named_files(list_case_suggestions(own()).unreadable);
         },
         "wnd_"},
        {"cases_list", [&](int i) { write("Cases/" + numbered(i) + ".wndl", ""); },
         [&] {
             return named_files(read_case_design(root / "Cases").unreadable);
         },
         ""},
        {"firings_list", [&](int i) { write("Campaigns/c" + numbered(i) + ".json", ""); },
         [&] {
             const FiringsListing l = list_firings(root);
             // Here the sentence comes among the warnings, as the last of them, and the list of
             // unreadable files holds the named ones only.
             Named out{l.unreadable, l.warnings.empty() ? "" : l.warnings.back()};
             return out;
         },
         "Campaigns/c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing);
        fs::remove_all(root);
        for (int i = 0; i < kFiles; ++i) c.make(i);
        const Named named = c.named();
        std::uint64_t kept = 0;
        // Charges each text as take_entry would, its bytes and the fixed cost, and so recomputes
        // from the answer what the listing kept.
        for (const std::string& text : named.texts) kept += text.size() + kEntryBytes;
        EXPECT_LE(kept, kListingBytes);
        // Must hold before going on: with every file named, `unread` would be 0 and taking
        // kUnreadNamed from it would wrap.
        ASSERT_LT(named.texts.size(), static_cast<size_t>(kFiles));
        const size_t unread = kFiles - named.texts.size();
        // Files are met in name order starting at 0, so the number named is also the number of the
        // first file left out. If 30000 were named, the sentence would begin with file 30000 and
        // end its list with "9997 more", as 10000 are left and three have names.
        EXPECT_TRUE(named.unread.starts_with("Ketterly did not list " + std::string(c.first_unread) +
                                             numbered(static_cast<int>(named.texts.size()))))
            << named.unread;
        EXPECT_NE(named.unread.find(" and " + std::to_string(unread - kUnreadNamed) + " more this time: the entries "
                                    "listed before them took the 16 MiB that one listing keeps."),
                  std::string::npos)
            << named.unread;
    }
}

}  // namespace
}  // namespace ketterly
