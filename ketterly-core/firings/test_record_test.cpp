/*
 * Checks two things: which file in a firing folder find_test_record takes as a trace's test
 * record, and how a record's members become a FiringRecord. The folder tests write files below the
 * fixture's root and look at the three parts of an answer: the record found, a refusal sentence,
 * or a mark that the byte budget ran out. The summary tests write no files; they parse JSON text
 * with read_test_record_text, hand the record to read_firing_folder under a made-up path, and
 * compare single fields or the whole compact JSON.
 */
#include "firings/test_record.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "firings/firing_fixture_test_support.hpp"
#include "firings/firing_record_json.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;
using test_support::record_text;

struct TestRecordFolder : test_support::FiringTree {
    fs::path folder() { return root / "Firings" / "f"; }
    void put(const std::string& name, const std::string& text) { write(fs::path("Firings/f") / name, text); }
    // Folds an answer into one string for the tests that expect no refusal. A refusal fails here
    // with its sentence, so "(none)" passes only when the lookup found nothing and had nothing to
    // object to.
    std::string found_name(std::string_view trace = "samples.csv") {
        auto lookup = find_test_record(folder(), trace);
        EXPECT_TRUE(lookup.refusal.empty()) << lookup.refusal;
        return lookup.found ? lookup.found->path.filename().string() : std::string("(none)");
    }
};

TEST_F(TestRecordFolder, OneLookupPrefersTheEvidenceRecordThenTheOneNamedAfterTheTraceThenASingleOne) {
    // Each step adds a stronger candidate and leaves the weaker ones in place, so the expectations
    // show precedence and not mere presence.
    put("samples.json", record_text("A"));
    put("other.json", record_text("B"));
    EXPECT_EQ(found_name(), "samples.json");
    put("samples.evidence.json", record_text("C"));
    EXPECT_EQ(found_name(), "samples.evidence.json");
    // The same rule for a trace of another name: its own records win.
    put("run2.json", record_text("D"));
    // samples.evidence.json is still in the folder, but its stem is that of another trace, so it
    // does not outrank run2.json.
    EXPECT_EQ(found_name("run2.csv"), "run2.json");
}

TEST_F(TestRecordFolder, ASingleRecordNeedsNoMatchingNameAndNonRecordsAreNotCounted) {
    // Only this file may count. The plan has another schema and the numbered one a test_id that is
    // not text, while synthetic-test.json and .json hold full records and are passed over for
    // their names. If one more counted, there would be two records with neither named after the
    // trace, and found_name would fail on the refusal.
    put("record.JSON", record_text("A"));
    put("plan.json", R"({"schema":"brennock.test-plan","test_id":"X"})");
    put("numbered.json", R"({"schema":"brennock.erosive","test_id":5})");
    put("synthetic-test.json", record_text("S"));
    put(".json", record_text("H"));
    EXPECT_EQ(found_name(), "record.JSON");
}

TEST_F(TestRecordFolder, SeveralRecordsNoneNamedAfterTheTraceAreRefusedWithATrueSentence) {
    put("a.json", record_text("A"));
    put("b.json", record_text("B"));
    auto lookup = find_test_record(folder(), "samples.csv");
    EXPECT_FALSE(lookup.found);
    EXPECT_EQ(lookup.refusal, folder().string() +
                                  " holds 2 Tamsel test records and none is named after samples.csv, so Ketterly "
                                  "cannot tell which firing this trace is. Keep one test per folder, or name the "
                                  "record after the CSV.");
    // Two records that are both named after the trace are not "none named after it".
    put("samples.evidence.json", record_text("C"));
    // This name differs from the last only in case, so the test needs a file system that tells the
    // two apart; elsewhere the second write would replace the first and the counts below would be
    // 3 and 1.
    put("samples.evidence.JSON", record_text("D"));
    lookup = find_test_record(folder(), "samples.csv");
    EXPECT_FALSE(lookup.found);
    EXPECT_NE(lookup.refusal.find("4 Tamsel test records, and 2 of them"), std::string::npos) << lookup.refusal;
    EXPECT_EQ(lookup.refusal.find("none is named"), std::string::npos);
    // Three are listed as a sentence lists them.
    put("samples.evidence.Json", record_text("E"));
    lookup = find_test_record(folder(), "samples.csv");
    // The names come in byte order, not in the order they were written: capitals sort before small
    // letters, so JSON, Json, json.
    EXPECT_NE(lookup.refusal.find("3 of them (samples.evidence.JSON, samples.evidence.Json and samples.evidence.json) "
                                  "are named after samples.csv"),
              std::string::npos)
        << lookup.refusal;
}

TEST_F(TestRecordFolder, OversizedAndNonRegularFilesAreNeverOpened) {
    // The padding alone is 8,388,608 bytes, and the record around it adds more. Its name and
    // content would otherwise make it the first choice, so only its size can rule it out.
    put("samples.json", record_text("A", "\"pad\":\"" + std::string(8 * 1024 * 1024, 'x') + "\""));
    ASSERT_EQ(::mkfifo((folder() / "fifo.json").c_str(), 0600), 0);
    // A FIFO would hang a reader that waited for a writer; the big file is over the cap.
    EXPECT_EQ(found_name(), "(none)");
    // Both files are still there, and neither makes the lookup refuse, unlike a link whose name
    // could make it the trace's record.
    put("small.json", record_text("B"));
    EXPECT_EQ(found_name(), "small.json");
}

// The record named after the trace is read first, and the others only when
// the choice still depends on them: what a lookup reads is measured by the
// bytes it takes from its budget.
TEST_F(TestRecordFolder, ALookupReadsOnlyWhatTheChoiceNeeds) {
    // JSON allows blanks after the value, so a padded file still parses, while one needless read
    // would show as more than 65,536 extra bytes.
    const std::string pad(64 * 1024, ' ');
    const std::string evidence = record_text("E"), plain = record_text("P"), other = record_text("O") + pad,
                      plan = R"({"schema":"brennock.test-plan"})" + pad;
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::string found;
        std::uint64_t read;
    } cases[] = {
        {{{"samples.evidence.json", evidence}, {"samples.json", plain}, {"a.json", other}, {"b.json", other}},
         "samples.evidence.json", evidence.size()},
        {{{"samples.json", plain}, {"a.json", other}, {"plan.json", plan}}, "samples.json", plain.size()},
        // Nothing named after the trace: every file counts, to find the one.
        {{{"a.json", other}, {"plan.json", plan}}, "a.json", other.size() + plan.size()},
        // The evidence file is no record: the plain one is looked at next.
        {{{"samples.evidence.json", plan}, {"samples.json", plain}, {"a.json", other}},
         "samples.json",
         plan.size() + plain.size()},
    };
    for (const Case& c : cases) {
        // Files of the case before would be candidates in this one.
        fs::remove_all(folder());
        for (const auto& [name, text] : c.files) put(name, text);
        // A fresh budget for each case, so that total less left is what this one lookup read. In
        // the second case that is samples.json alone, though two padded files lie beside it.
        ByteBudget budget;
        auto lookup = find_test_record(folder(), "samples.csv", budget);
        ASSERT_TRUE(lookup.found) << c.found;
        EXPECT_EQ(lookup.found->path.filename(), c.found);
        EXPECT_EQ(budget.total - budget.left, c.read) << c.found;
    }
}

// A record linked into the folder from elsewhere is not the folder's own:
// never read, and named when the choice depends on it.
TEST_F(TestRecordFolder, ALinkedRecordIsNotTheFoldersOwn) {
    // The target is a valid record, so being a link is the only ground for refusing it.
    const fs::path outside = write("elsewhere.json", record_text("OUT"));
    // No put has made the folder yet, and a link cannot be created in a folder that does not
    // exist.
    fs::create_directories(folder());
    fs::create_symlink(outside, folder() / "samples.evidence.json");
    auto lookup = find_test_record(folder(), "samples.csv");
    EXPECT_FALSE(lookup.found);
    EXPECT_EQ(lookup.refusal, (folder() / "samples.evidence.json").string() +
                                  ": it is a symbolic link, which Ketterly does not follow. Ketterly cannot tell "
                                  "whether it is this firing's test record; put the record itself, as Tamsel wrote "
                                  "it, in the firing folder.");
    // The folder's own record has the same rank as the link, which could be a second record for
    // the trace, so the choice stays open.
    put("samples.evidence.JSON", record_text("OWN"));
    EXPECT_FALSE(find_test_record(folder(), "samples.csv").found);
    // Settled by a record of its own named before it, the choice needs no look at the link.
    fs::remove(folder() / "samples.evidence.json");
    fs::create_symlink(outside, folder() / "samples.json");
    EXPECT_EQ(found_name(), "samples.evidence.JSON");
}

// Files that do not fit what is left of the budget leave the lookup unable
// to tell, which it says rather than choosing among the rest.
TEST_F(TestRecordFolder, ALookupPastItsBudgetSaysSo) {
    put("a.json", record_text("A"));
    // The blanks alone are four times the budget of 1024, so this file cannot fit in whatever
    // order the two are read. Neither is named after the trace, so both matter to the choice.
    put("b.json", record_text("B") + std::string(4096, ' '));
    ByteBudget budget(1024);
    auto lookup = find_test_record(folder(), "samples.csv", budget);
    EXPECT_FALSE(lookup.found);
    // Running out is an answer of its own without a sentence; take_folder_files looks at
    // past_budget first and words the message itself.
    EXPECT_TRUE(lookup.refusal.empty());
    EXPECT_TRUE(lookup.past_budget);
}

TEST(TestRecordVersion, OnlyWholeNumbersAboveTwoAreNewer) {
    struct Case { const char* member; bool newer; };
    // The member is spliced in as raw JSON, so the quoted 3 is a text and 3.0 a number not written
    // as whole; neither counts as a newer version.
    for (const Case& c : {Case{"3", true}, Case{"2", false}, Case{"3.0", false}, Case{"\"3\"", false},
                          Case{"-4", false}, Case{"null", false}}) {
        auto record = read_test_record_text(std::string(R"({"schema":"brennock.erosive","test_id":"T","schema_version":)") +
                                            c.member + "}");
        ASSERT_TRUE(record) << c.member;
        EXPECT_EQ(newer_record_version(*record).has_value(), c.newer) << c.member;
    }
    // It starts in lower case because check_trace_record puts it after the record's path and
    // "cannot be used: ".
    EXPECT_EQ(newer_record_clause(3),
              "it was written by a newer Tamsel (test record version 3; this Ketterly reads up to 2). Update Ketterly.");
}

// Takes members as raw JSON pairs without braces, beside the test_id T-1. Text that does not read
// as a record fails the test, and an empty TestRecord then stands in so that no empty optional is
// dereferenced.
FiringRecord firing_of(const std::string& members) {
    auto record = read_test_record_text(record_text("T-1", members));
    EXPECT_TRUE(record) << members;
    return read_firing_folder("/x/f", record ? *record : TestRecord{});
}

TEST(FiringRecordSummary, SampleRateAndTooSlowFor) {
    struct Case { const char* rate; std::optional<double> kept; std::optional<double> too_slow; };
    // The limit lies one percent below 1000: 990 passes and 989.9 does not. A rate of 0 is not
    // kept but still counts as too slow, while a text gives neither value.
    for (const Case& c : {Case{"500", 500.0, 1000.0}, Case{"989.9", 989.9, 1000.0}, Case{"990", 990.0, std::nullopt},
                          Case{"0", std::nullopt, 1000.0}, Case{"\"1000\"", std::nullopt, std::nullopt}}) {
        const FiringRecord f = firing_of(std::string("\"sample_rate_hz\":") + c.rate);
        EXPECT_EQ(f.sample_rate_hz, c.kept) << c.rate;
        EXPECT_EQ(f.too_slow_for, c.too_slow) << c.rate;
    }
}

TEST(FiringRecordSummary, DesignLabels) {
    const std::string id = "ktd_0123456789abcdef01234567";
    // An empty reference design_id gives way to the motor. With a revision the label drops both
    // .kty endings; the next case, in capitals and without a revision, keeps the file name as it
    // is.
    auto f = firing_of(R"("reference_design":{"design_id":""},"motor":{"id":")" + id +
                       R"(","file_name":"Test.kty.kty","revision":4})");
    EXPECT_EQ(f.design, "Test, revision 4");
    EXPECT_EQ(f.design_id, id);
    EXPECT_EQ(f.design_revision, 4u);
    f = firing_of(R"("motor":{"id":")" + id + R"(","file_name":"Test.KTY"})");
    EXPECT_EQ(f.design, "Test.KTY");
    // An id of the wrong form is dropped, yet the revision beside it is kept.
    f = firing_of(R"("motor":{"id":"not-an-id","revision":4})");
    EXPECT_EQ(f.design, "not recorded");
    EXPECT_EQ(f.design_id, std::nullopt);
    EXPECT_EQ(f.design_revision, 4u);
    f = firing_of(R"("reference_design":{"design_id":"REF-BATES-50","nozzle":"N2"})");
    EXPECT_EQ(f.design, "REF-BATES-50 / N2");
}

TEST(FiringRecordSummary, BatchFormulationAdvisoriesAndExclusion) {
    // The empty batch takes its revision with it, and the formulation's file name wins over its
    // name. Of four advisories the number and the object without a code are dropped; the flag is
    // true for the one given as plain text. A blank reason falls back to the code, with its
    // underscore turned into a space.
    auto f = firing_of(R"("batch":"","batch_revision":3,"formulation":{"file_name":"Prop.bkprop","name":"P","id":""},)"
                       R"("advisories":["clipping",{"code":"x"},5,{"detail":"d"}],"user_exclusion":{"reason":"  ","code":"a_b"})");
    EXPECT_EQ(f.batch, std::nullopt);
    ASSERT_TRUE(f.formulation);
    EXPECT_EQ(f.formulation->name, "Prop");
    EXPECT_EQ(f.formulation->id, std::nullopt);
    ASSERT_EQ(f.advisories.size(), 2u);
    EXPECT_EQ(f.advisories[0], (Advisory{"clipping", "", true}));
    EXPECT_EQ(f.advisories[1], (Advisory{"x", "", false}));
    EXPECT_EQ(f.excluded, "a b");
    // The object's presence alone excludes the firing.
    EXPECT_EQ(firing_of(R"("user_exclusion":{})").excluded, "no reason given");
    EXPECT_EQ(firing_of(R"("batch":"bkb_1","batch_revision":3)").batch, (BatchRef{"bkb_1", 3u}));
}

// A member of another type counts as absent, an object given as a list too:
// each record sums up as the one without those members.
TEST(FiringRecordSummary, MembersOfAnotherTypeCountAsAbsent) {
    const std::string plain = to_compact(write_firing_record(firing_of("")));
    for (const char* members : {
             R"("test_number":7,"test_type":null,"sample_rate_hz":"1000","started_utc":[],"provenance":{})",
             R"("reference_design":["REF-1","N1"],"motor":["ktd_0123456789abcdef01234567","M.kty",4])",
             R"("reference_design":{"design_id":3},"motor":{"id":"ktd_0123456789abcdef01234567x"})",
             R"("batch":["bkb_1"],"batch_revision":"3","formulation":["P.bkprop","P","bkp_1",2])",
             R"("conditions":[298.0],"advisories":{"code":"clipping"},"user_exclusion":["late"])",
             R"("conditions":{"T_grain_K":-1},"advisories":[["clipping"],{"code":5},{"detail":"d"}])",
         })
        EXPECT_EQ(to_compact(write_firing_record(firing_of(members))), plain) << members;
    // A version of another type, given once: a version given twice is a damaged record.
    const auto text_version = read_test_record_text(
        R"({"schema":"brennock.erosive","schema_version":"9","test_id":"T-1","conditions":{"T_grain_K":"298"}})");
    ASSERT_TRUE(text_version);
    EXPECT_EQ(to_compact(write_firing_record(read_firing_folder("/x/f", *text_version))), plain);
}

TEST(FiringRecordSummary, RevisionsKeepTheirLow32Bits) {
    // 4294967301 is 2^32 + 5 and gives 5; 2^32 itself gives 0, which is kept as a revision and not
    // taken as absent. A negative revision is absent and does not wrap.
    const auto f = firing_of(R"("motor":{"revision":4294967301},"batch":"bkb_1","batch_revision":4294967296,)"
                             R"("formulation":{"revision":4294967298})");
    EXPECT_EQ(f.design_revision, 5u);
    EXPECT_EQ(f.batch, (BatchRef{"bkb_1", 0u}));
    ASSERT_TRUE(f.formulation);
    EXPECT_EQ(f.formulation->revision, 2u);
    EXPECT_EQ(firing_of(R"("motor":{"revision":-1})").design_revision, std::nullopt);
}

TEST(TestRecordText, OnlyARecordWithATextTestIdIsOne) {
    // An empty test_id is still text, which is why check_trace_record tests for an empty one
    // before using it as a label.
    EXPECT_TRUE(read_test_record_text(R"({"schema":"brennock.erosive","test_id":""})"));
    for (const char* text : {R"({"schema":"brennock.erosive","test_id":5})", R"({"schema":"brennock.erosive"})",
                             R"({"schema":"brennock.erosive","test_id":null})", R"(["brennock.erosive","T"])",
                             R"({"schema":"brennock.erosivE","test_id":"T"})", "{\"schema\":\"brennock.erosive\",\"test_id\":\"\xff\"}"})
        EXPECT_FALSE(read_test_record_text(text)) << text;
}

TEST(FiringRecordSummary, WrittenKeysInOrderWithNullsForNone) {
    const std::string text = to_compact(write_firing_record(firing_of("")));
    // Compared whole, so adding, renaming or moving a key fails here. Absent values are still
    // written, as null, an empty list or a fixed text such as "unknown".
    EXPECT_EQ(text,
              R"({"test_id":"T-1","test_number":"?","folder":"/x/f","samples":"/x/f/samples.csv","test_type":"unknown",)"
              R"("sample_rate_hz":null,"too_slow_for":null,"fired_on":null,"provenance":"unknown","design":"not recorded",)"
              R"("design_id":null,"design_revision":null,"batch":null,"usable":null,"reason_code":null,"notes":"",)"
              R"("formulation":null,"t_grain_k":null,"advisories":[],"excluded":null})");
}

}  // namespace
}  // namespace ketterly
