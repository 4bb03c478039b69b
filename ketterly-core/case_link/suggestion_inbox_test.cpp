/*
 * Checks what the listing makes of the files in an inbox folder, how single values are judged
 * against the open design, and when a suggestion gives way to a newer one. The folder tests write
 * real files through InboxFolder and read them back with list_case_suggestions; the judging and
 * currency tests work on suggestions and designs built in memory. Many expectations compare whole
 * sentences, so rewording one in the listing or the judge means changing it here as well.
 */
#include "case_link/suggestion_inbox.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "json/parse.hpp"
#include "support/inbox_files.hpp"
#include "support/read_file.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCase = "wcc_0123456789abcdef01234567";
constexpr const char* kDesignA = "ktd_aaaaaaaaaaaaaaaaaaaaaaaa";
constexpr const char* kDesignB = "ktd_bbbbbbbbbbbbbbbbbbbbbbbb";

// The JSON text of a suggestion file with one good value. motor goes in as raw JSON, so that null
// or a whole object can be given, and case_revision is 64 bits wide so that a number too large for
// the 32-bit field can be written.
std::string suggestion_text(const std::string& id, std::uint64_t case_revision = 4, const std::string& created = "2026-12-16T10:00:00Z",
                            const std::string& motor = "null") {
    return R"({"format":"brennock.case-suggestion","version":1,"id":")" + id + R"(","case":{"id":")" + kCase +
           R"(","name":"Tube","revision":)" + std::to_string(case_revision) + R"(},"motor":)" + motor +
           R"(,"values":[{"key":"grain_od","value":0.05,"unit":"m"}],"created_utc":")" + created + R"("})";
}

// The values are left empty because neither the currency check nor the design test reads them.
// With created left empty too, suggestions of the same revision are ordered by id alone.
Suggestion suggestion(const std::string& id, std::uint32_t revision, const std::string& created = "",
                      std::optional<MotorRef> motor = std::nullopt) {
    return Suggestion{id, CaseRef{kCase, revision, "Tube"}, std::move(motor), {}, "", created};
}

Motor design_with(std::optional<std::string> id, std::vector<double> grain_ods = {}) {
    Motor m;
    m.id = std::move(id);
    for (double od : grain_ods) {
        Grain g;
        g.od = od;
        g.length = 0.1;
        m.grains.push_back(g);
    }
    return m;
}

SuggestedValue value(std::string key, double v, std::string unit) {
    SuggestedValue s;
    s.key = std::move(key);
    s.value = v;
    s.unit = std::move(unit);
    return s;
}

// Each test gets a fresh folder, removed afterwards. The stream in put is a temporary, closed at
// the end of its statement, so the bytes are written out before the folder is listed.
struct InboxFolder : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fresh_test_folder("ketterly-suggestions");
    }
    void TearDown() override { fs::remove_all(dir); }
    void put(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
};

// What the listing keeps of the inbox's files is taken from one budget, the
// files named as case suggestions first, so that Ombrant's replies sharing
// the inbox never crowd them out; the suggestions past it are named by one
// entry with a sentence, and a file of another program read and dropped
// costs nothing.
TEST_F(InboxFolder, SuggestionsAreKeptWithinOneBudgetBeforeTheOtherFiles) {
    // Spaces after the document are still valid JSON, so each suggestion is read as usual but
    // costs a little over 1 MiB. Fifteen fit in the 16 MiB budget; sixteen pass it by the bytes of
    // their own text.
    const std::string pad(1024 * 1024, ' ');
    for (int i = 0; i < 20; ++i) {
        const std::string id = "wnd_s" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        put(id + ".json", suggestion_text(id) + pad);
    }
    // Replies of the propellant program, before them by name.
    for (int i = 0; i < 4; ++i) put("kts_r" + std::to_string(i) + ".json", "{}" + pad);
    const SuggestionListing listing = list_case_suggestions(dir);
    ASSERT_EQ(listing.waiting.size(), 15u);
    EXPECT_EQ(listing.waiting.back().id, "wnd_s14");
    // Twenty suggestions less the 15 kept. The four replies sort before them by name but are read
    // after them, and do not add to the count.
    EXPECT_EQ(listing.not_read, 5u);
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].file, "wnd_s15.json");
    EXPECT_EQ(listing.unreadable[0].reason,
              "Ketterly did not list wnd_s15.json, wnd_s16.json, wnd_s17.json and 2 more this time: the entries listed "
              "before them took the 16 MiB that one listing keeps. File away the suggestions you have dealt with, and "
              "they are listed next time.");
}

TEST(JudgeCaseValue, TheCaseValuesAndTheirBoundsUnitsAndDesigns) {
    const Motor open = design_with(kDesignA);
    const Suggestion any = suggestion("wnd_a", 4);
    struct Case {
        SuggestedValue v;
        std::optional<std::string> code;
        std::string reason;
    };
    // Both bounds are excluded, so 0.5 and 0.005 are refused and 0.4999 passes. Keys match by
    // exact letter case. The sentence writes large and small numbers without an exponent, and NaN
    // is refused because it fails both comparisons with the bounds.
    const Case cases[] = {
        {value("grain_od", 0.5, "m"), "outside_physical", "grain_od = 0.5 m is not a size or pressure a motor case can have."},
        {value("grain_od", 0.4999, "m"), std::nullopt, ""},
        {value("grain_od", 0.005, "m"), "outside_physical", "grain_od = 0.005 m is not a size or pressure a motor case can have."},
        {value("grain_od", 98, "mm"), "wrong_unit", "grain_od must be in m, and came in mm."},
        {value("Grain_od", 0.1, "m"), "unknown_key", "Ketterly has no case value called Grain_od."},
        {value("throat_d", 0.01, "m"), "unknown_key", "Ketterly has no case value called throat_d."},
        {value("max_pressure", 250000000, "Pa"), "outside_physical",
         "max_pressure = 250000000 Pa is not a size or pressure a motor case can have."},
        {value("grain_length", 0.0001, "m"), "outside_physical",
         "grain_length = 0.0001 m is not a size or pressure a motor case can have."},
        {value("max_pressure", 6.5e6, "Pa"), std::nullopt, ""},
        {value("grain_length", std::nan(""), "m"), "outside_physical",
         "grain_length = NaN m is not a size or pressure a motor case can have."},
    };
    for (const Case& c : cases) {
        const auto refusal = judge_case_value(any, c.v, open);
        EXPECT_EQ(refusal ? std::optional<std::string>(refusal->code) : std::nullopt, c.code) << c.v.key;
        if (refusal) EXPECT_EQ(refusal->reason, c.reason);
    }
}

TEST(JudgeCaseValue, ASuggestionForAnotherDesignIsRefusedBeforeItsKey) {
    const Suggestion for_a = suggestion("wnd_a", 4, "", MotorRef{kDesignA, 2u});
    // The key, unit and number are all bad as well, so the code shows that the design is looked at
    // first.
    const auto other = judge_case_value(for_a, value("nonsense", -1, "furlong"), design_with(kDesignB));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->code, "not_this_motor");
    EXPECT_EQ(other->reason, std::string("This suggestion is for design ") + kDesignA + ", and the design open is " +
                                 kDesignB + ".");
    const auto unsaved = judge_case_value(for_a, value("grain_od", 0.05, "m"), design_with(std::nullopt));
    ASSERT_TRUE(unsaved);
    EXPECT_TRUE(unsaved->reason.ends_with("unsaved.")) << unsaved->reason;
    EXPECT_FALSE(judge_case_value(for_a, value("grain_od", 0.05, "m"), design_with(kDesignA)));
}

TEST(GrainsWiderThan, CountsOnlyGrainsWiderByMoreThanOnePartInABillion) {
    EXPECT_EQ(grains_wider_than(design_with(kDesignA, {0.1, 0.1, 0.12}), 0.11), 1u);
    // Half a part in a billion over 0.11 lies within the margin, so neither grain counts.
    EXPECT_EQ(grains_wider_than(design_with(kDesignA, {0.11 * (1 + 5e-10), 0.11}), 0.11), 0u);
    // A greater-than comparison with NaN is false, so that grain is not counted.
    EXPECT_EQ(grains_wider_than(design_with(kDesignA, {0.1, std::nan("")}), 0.05), 1u);
}

TEST(SuggestionCurrency, LinkedRevisionAndNewerSuggestionsForTheSameCase) {
    Motor linked = design_with(kDesignA);
    linked.case_ref = CaseRef{kCase, 4, "Tube"};
    // Nothing is waiting here, so the design's link alone decides: revision 3 is behind the linked
    // 4, while 4 and 5 are not.
    EXPECT_EQ(check_suggestion_current(suggestion("wnd_a", 3), linked, {}),
              "This design is already linked to revision 4 of this case; this suggestion is for revision 3. Decline it.");
    EXPECT_FALSE(check_suggestion_current(suggestion("wnd_a", 4), linked, {}));
    EXPECT_FALSE(check_suggestion_current(suggestion("wnd_a", 5), linked, {}));

    const Motor open = design_with(kDesignA);
    const std::vector<Suggestion> waiting = {suggestion("wnd_a", 2), suggestion("wnd_b", 3)};
    EXPECT_EQ(check_suggestion_current(waiting[0], open, waiting),
              "A newer suggestion for this case (revision 3) is waiting. Answer that one, and decline this.");
    EXPECT_FALSE(check_suggestion_current(waiting[1], open, waiting));

    // With equal revisions the creation time decides before the id: wnd_z is the older though its
    // id sorts later. The sentence gives no number, since the newer suggestion's revision is no
    // higher.
    const std::vector<Suggestion> same_revision = {suggestion("wnd_z", 3, "2026-01-01"), suggestion("wnd_a", 3, "2026-02-01")};
    EXPECT_EQ(check_suggestion_current(same_revision[0], open, same_revision),
              "A newer suggestion for this case is waiting. Answer that one, and decline this.");

    // One meant for the open design is not replaced by one meant for another.
    const std::vector<Suggestion> mixed = {suggestion("wnd_a", 2), suggestion("wnd_b", 3, "", MotorRef{kDesignB, 1u})};
    // The same case and a higher revision would let wnd_b replace wnd_a, were it not for the
    // design it names; wnd_a names none and so fits the open one.
    EXPECT_FALSE(check_suggestion_current(mixed[0], open, mixed));
}

TEST_F(InboxFolder, MissingFolderListsNothing) {
    const auto listing = list_case_suggestions(dir / "nowhere");
    EXPECT_TRUE(listing.waiting.empty());
    EXPECT_TRUE(listing.unreadable.empty());
}

TEST_F(InboxFolder, GoodDamagedForeignAndMisnamedFiles) {
    put("wnd_a.json", suggestion_text("wnd_a"));
    put("wnd_b.json", "{not json");
    put("reply.json", R"({"format":"brennock.inbox-reply","version":1})");
    fs::create_directories(dir / "done");
    fs::create_directories(dir / "wnd_folder.json");
    // Not named as a suggestion, but its format says it is one, so its refusal is listed all the
    // same.
    put("x.json", R"({"format":"brennock.case-suggestion","version":2})");
    // Named after another id: an answer could never find it.
    put("wnd_c.json", suggestion_text("wnd_other"));
    // The lister takes the extension in any letter case, but the name is compared with wnd_d.json
    // exactly, so this one counts as misnamed.
    put("wnd_d.JSON", suggestion_text("wnd_d"));
    fs::create_symlink(dir / "wnd_a.json", dir / "wnd_link.json");

    const auto listing = list_case_suggestions(dir);
    ASSERT_EQ(listing.waiting.size(), 1u);
    EXPECT_EQ(listing.waiting[0].id, "wnd_a");
    ASSERT_EQ(listing.unreadable.size(), 4u);
    EXPECT_EQ(listing.unreadable[0].file, "wnd_b.json");
    EXPECT_EQ(listing.unreadable[0].reason, "It is named as a case suggestion and is not one Ketterly can read.");
    EXPECT_EQ(listing.unreadable[1].file, "wnd_c.json");
    EXPECT_NE(listing.unreadable[1].reason.find("not named after its id"), std::string::npos);
    EXPECT_EQ(listing.unreadable[2].file, "wnd_d.JSON");
    EXPECT_NE(listing.unreadable[2].reason.find("not named after its id"), std::string::npos);
    EXPECT_EQ(listing.unreadable[3].file, "x.json");
    EXPECT_EQ(listing.unreadable[3].reason,
              "It is a case suggestion from a newer Wendle (version 2). Update Ketterly to read it.");
}

TEST_F(InboxFolder, ReadsExactlyTheFilesTheInboxListerTakesInItsOrder) {
    // None of these can be taken as a suggestion, so each file the lister gives ends up in
    // unreadable, and that list shows which files were reached. The bare .json and the .tmp name
    // are not expected there.
    for (const char* name : {"wnd_b.json", "wnd_b-2.json", "wnd_c.JSON", ".json", "wnd_d.json.12-34-5.tmp"})
        put(name, "{not json");
    put("wnd_big.json", std::string(kMaxDocumentBytes + 1, ' '));
    fs::create_directories(dir / "wnd_folder.json");
    fs::create_symlink(dir / "wnd_b.json", dir / "wnd_link.json");
    ASSERT_EQ(::mkfifo((dir / "wnd_fifo.json").c_str(), 0600), 0);  // reading it would hang

    const auto listing = list_case_suggestions(dir);
    std::vector<std::string> read;
    for (const auto& f : listing.unreadable) read.push_back(f.file);
    std::vector<std::string> listed;
    const auto files = exchange::inbox_files(dir, exchange::kAnySize);
    ASSERT_TRUE(files.ok()) << files.error();
    for (const auto& f : *files) listed.push_back(f.file_name);
    EXPECT_EQ(read, listed);
    // Names run in byte order, in which the hyphen comes before the dot and the dot before
    // letters.
    EXPECT_EQ(read, (std::vector<std::string>{"wnd_b-2.json", "wnd_b.json", "wnd_big.json", "wnd_c.JSON"}));
    EXPECT_TRUE(listing.unreadable[2].reason.starts_with("It could not be opened (it is over 8 MiB"))
        << listing.unreadable[2].reason;
}

TEST_F(InboxFolder, RevisionBeyondThirtyTwoBitsIsUnreadableNotWrapped) {
    // Cut to 32 bits, 4294967296 + 5 would become 5 and 4294967297 would become 1, both believable
    // revisions. The second number is the design's revision, not the case's.
    put("wnd_big.json", suggestion_text("wnd_big", 4294967296ull + 5));
    put("wnd_motor.json", suggestion_text("wnd_motor", 4, "", R"({"id":"ktd_aaaaaaaaaaaaaaaaaaaaaaaa","revision":4294967297})"));
    const auto listing = list_case_suggestions(dir);
    EXPECT_TRUE(listing.waiting.empty());
    ASSERT_EQ(listing.unreadable.size(), 2u);
    for (const auto& f : listing.unreadable)
        EXPECT_TRUE(f.reason.starts_with("It is a case suggestion Ketterly cannot read (")) << f.reason;
}

TEST_F(InboxFolder, WaitingSortedByCreationThenId) {
    // wnd_0 has the lowest id but the latest time, and the other two share a time, so sorting by
    // id alone would put wnd_0 first instead of last.
    put("wnd_b.json", suggestion_text("wnd_b", 4, "2026-01-01T00:00:00Z"));
    put("wnd_a.json", suggestion_text("wnd_a", 4, "2026-01-01T00:00:00Z"));
    put("wnd_0.json", suggestion_text("wnd_0", 4, "2026-02-01T00:00:00Z"));
    const auto listing = list_case_suggestions(dir);
    ASSERT_EQ(listing.waiting.size(), 3u);
    EXPECT_EQ(listing.waiting[0].id, "wnd_a");
    EXPECT_EQ(listing.waiting[1].id, "wnd_b");
    EXPECT_EQ(listing.waiting[2].id, "wnd_0");
}

}  // namespace
}  // namespace ketterly
