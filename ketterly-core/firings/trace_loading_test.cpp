#include "firings/trace_loading.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "firings/firing_fixture_test_support.hpp"
#include "firings/loaded_trace_json.hpp"
#include "json/write.hpp"
#include "support/link_swap_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;
using test_support::record_text;
using test_support::samples_text;

// Rows "t,p" from the given times.
std::string trace_of(const std::vector<std::string>& lines) {
    std::string out = "t_s,P_head_Pa\n";
    for (const auto& l : lines) out += l + "\n";
    return out;
}

std::vector<std::string> even_rows(int n, double dt = 0.001) {
    std::vector<std::string> rows;
    for (int i = 0; i < n; ++i) rows.push_back(std::to_string(i * dt) + ",1000");
    return rows;
}

std::string error_of(std::string_view text) {
    auto r = read_trace_samples(text);
    return r.ok() ? std::string("(loaded)") : r.error();
}

TEST(TraceSamples, HowManyRowsMakeATrace) {
    EXPECT_EQ(error_of(samples_text(49)), "A fit needs a recorded trace, and this one has almost no samples.");
    auto fifty = read_trace_samples(samples_text(50));
    ASSERT_TRUE(fifty.ok()) << fifty.error();
    EXPECT_EQ(fifty->p_head.size(), 50u);
    EXPECT_NEAR(fifty->dt, 0.001, 1e-15);
}

TEST(TraceSamples, HeaderAndCellRefusals) {
    const std::string kColumns =
        "; a samples file names its columns there: t_s, the time in seconds, and P_head_Pa, the head-end pressure in "
        "pascals, with any others beside them.";
    struct Case { std::string text; std::string error; };
    auto rows = even_rows(60);
    auto with = [&](size_t at, std::string line) {
        auto r = rows;
        r[at] = std::move(line);
        return trace_of(r);
    };
    const Case cases[] = {
        {"", "The file is empty."},
        {"\n", "No t_s column: this is not a Brennock samples file. The first line of the file is empty" + kColumns},
        {"T_S,P_head_Pa\n",
         "No t_s column: this is not a Brennock samples file. The first line of the file reads \"T_S,P_head_Pa\"" +
             kColumns},
        // openMotor's export of a firing.
        {"Time (s),force (n),pressure (pa)\n0,0,101325\n",
         "No t_s column: this is not a Brennock samples file. The first line of the file reads \"Time (s),force "
         "(n),pressure (pa)\"" + kColumns},
        {"t_s,p_head_pa\n", "No P_head_Pa column: a fit needs the head-end pressure."},
        // The data row on file line 6 (rows[4]) holds no pressure cell.
        {with(4, "0.004"), "Row 6: " + std::string() + " is not a pressure."},
        // Not a number a fit can use: the words, and overflow, as well as text.
        {with(4, "nan,1000"), "Row 6: nan is not a time."},
        {with(4, "0.004,inf"), "Row 6: inf is not a pressure."},
        {with(4, "0.004,-Infinity"), "Row 6: -Infinity is not a pressure."},
        {with(4, "0.004,1e400"), "Row 6: 1e400 is not a pressure."},
        {with(4, "0.004,0x10"), "Row 6: 0x10 is not a pressure."},
        {with(4, "0.004,1,000"), "(loaded)"},  // the third cell is another column
        // A huge cell is quoted by its start only.
        {with(4, "0.004," + std::string(1'000'000, '7') + "x"), "Row 6: " + std::string(40, '7') + "… is not a pressure."},
        // As spreadsheets save a CSV: a byte-order mark before the header.
        {"\xEF\xBB\xBF" + trace_of(rows), "(loaded)"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + trace_of(rows), "(loaded)"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text.substr(0, 60);
}

TEST(TraceSamples, RowNumbersAreTheFilesOwnLinesBlankLinesIncluded) {
    auto rows = even_rows(60);
    rows[20] = "0.0203,1000";  // the step 19 -> 20 is long
    std::vector<std::string> lines(rows.begin(), rows.end());
    // Two blank lines above: the step's earlier sample stands on file line 23.
    lines.insert(lines.begin() + 3, "");
    lines.insert(lines.begin() + 5, "   ");
    EXPECT_EQ(error_of(trace_of(lines)),
              "The samples are not evenly spaced (row 23). Ketterly's analysis assumes a fixed sample rate.");
    lines[7] = "abc,1";  // file line 9
    EXPECT_EQ(error_of(trace_of(lines)), "Row 9: abc is not a time.");
}

TEST(TraceSamples, SpacingAndAdvance) {
    auto rows = even_rows(60);
    rows[11] = "0.0113,1000";  // file line 13: the step 12 -> 13 is 0.0013 against about 0.001
    EXPECT_EQ(error_of(trace_of(rows)),
              "The samples are not evenly spaced (row 12). Ketterly's analysis assumes a fixed sample rate.");
    std::vector<std::string> falling, equal, huge;
    for (int i = 0; i < 60; ++i) {
        falling.push_back(std::to_string(1.0 - i * 0.001) + ",1");
        equal.push_back("5,1");
        huge.push_back((i == 0 ? "-1.7e308" : i == 59 ? "1.7e308" : "0") + std::string(",1"));
    }
    EXPECT_EQ(error_of(trace_of(falling)), "The sample times do not advance.");
    EXPECT_EQ(error_of(trace_of(equal)), "The sample times do not advance.");
    // Finite times whose span overflows would make an infinite interval slip past the spacing test.
    EXPECT_NE(error_of(trace_of(huge)), "(loaded)");
    // CRLF line ends, spaces around names and cells, columns in any place.
    std::string crlf = "time , t_s ,p_aft_pa, P_head_Pa\r\n";
    for (int i = 0; i < 50; ++i) crlf += "x, " + std::to_string(i * 0.002) + " ,0, 7\r\n";
    auto r = read_trace_samples(crlf);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_NEAR(r->dt, 0.002, 1e-15);
    EXPECT_EQ(r->p_head.front(), 7.0);
}

// A trace at `dt` with one pressure spike at sample `peak`.
std::string spiked_trace(size_t rows, double dt, size_t peak) {
    std::string out = "t_s,P_head_Pa\n";
    out.reserve(rows * 24);
    char line[64];
    for (size_t i = 0; i < rows; ++i) {
        std::snprintf(line, sizeof line, "%.9g,%d\n", static_cast<double>(i) * dt, i == peak ? 9000000 : 2000000);
        out += line;
    }
    return out;
}

TEST(TraceSamples, ALongTraceIsThinnedKeepingItsPeak) {
    // Twice the samples kept and one more: every third is kept, the spike with them.
    const size_t rows = 2 * kMostTraceSamples + 1;
    for (size_t peak : {size_t{12'347}, rows - 1}) {
        auto r = read_trace_samples(spiked_trace(rows, 1e-4, peak));
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_LE(r->p_head.size(), kMostTraceSamples);
        EXPECT_GE(r->p_head.size(), rows / 3);
        EXPECT_NEAR(r->dt, 3e-4, 1e-12);
        EXPECT_EQ(*std::max_element(r->p_head.begin(), r->p_head.end()), 9e6) << peak;
    }
    // At 1000 a second, thinning would leave too few samples for an erosive fit.
    EXPECT_EQ(error_of(spiked_trace(kMostTraceSamples + 1, 1e-3, 7)),
              "This trace holds 500,001 samples, more than Ketterly keeps of one firing (500,000 at 1000 or more a "
              "second, as an erosive fit needs). Cut the trace to the firing and load it again.");
}

struct TraceFolder : test_support::FiringTree {
    fs::path trace() { return root / "Firings" / "f" / "samples.csv"; }
    void put(const std::string& name, const std::string& text) { write(fs::path("Firings/f") / name, text); }
    std::string load_error() {
        auto r = load_trace(trace());
        return r.ok() ? std::string("(loaded)") : r.error();
    }
};

TEST_F(TraceFolder, ATraceAloneTakesItsDefaults) {
    put("samples.csv", samples_text(60));
    auto t = load_trace(trace());
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t->id, "samples");
    EXPECT_EQ(t->p_amb, 101325.0);
    EXPECT_EQ(t->test_type, "unknown");
    EXPECT_EQ(t->provenance, ProvenanceKind::unknown);
    EXPECT_EQ(t->truth_peak_pa, std::nullopt);
    EXPECT_EQ(t->record_id, std::nullopt);
    EXPECT_EQ(t->path, trace().string());
}

TEST_F(TraceFolder, AFileOfOtherColumnsIsNamedWithTheColumnsASamplesFileHas) {
    put("samples.csv", "Time (s),force (n),pressure (pa)\n0,0,101325\n");
    EXPECT_EQ(load_error(), "No t_s column: this is not a Brennock samples file. The first line of " +
                                trace().string() +
                                " reads \"Time (s),force (n),pressure (pa)\"; a samples file names its columns there: "
                                "t_s, the time in seconds, and P_head_Pa, the head-end pressure in pascals, with any "
                                "others beside them.");
}

TEST_F(TraceFolder, RecordSampleRateWithinOnePercent) {
    put("samples.json", record_text("T-1", R"("sample_rate_hz":1000)"));
    struct Case { double dt; bool loads; };
    for (const Case& c : {Case{0.00101, true}, Case{0.00102, false}, Case{0.001, true}, Case{0.00099, false}}) {
        put("samples.csv", samples_text(60, c.dt));
        const std::string e = load_error();
        EXPECT_EQ(e == "(loaded)", c.loads) << c.dt << ": " << e;
    }
    put("samples.csv", samples_text(60, 0.00102));
    EXPECT_EQ(load_error(), (trace().parent_path() / "samples.json").string() +
                                " says the firing was sampled at 1000 Hz, but the trace beside it is at 980.4 Hz. The "
                                "record and the trace are not from the same recording.");
}

TEST_F(TraceFolder, NewerRecordAndAmbiguousRecordsFailTheLoad) {
    put("samples.csv", samples_text(60));
    put("samples.json", R"({"schema":"brennock.erosive","schema_version":3,"test_id":"T"})");
    EXPECT_EQ(load_error(), (trace().parent_path() / "samples.json").string() +
                                " cannot be used: it was written by a newer Tamsel (test record version 3; this "
                                "Ketterly reads up to 2). Update Ketterly.");
    fs::remove(trace().parent_path() / "samples.json");
    put("a.json", record_text("A"));
    put("b.json", record_text("B"));
    EXPECT_NE(load_error().find("holds 2 Tamsel test records and none is named after samples.csv"), std::string::npos);
}

TEST_F(TraceFolder, SyntheticDescriptionAndRecordTogether) {
    put("samples.csv", samples_text(60));
    put("synthetic-test.json",
        R"({"test":{"id":"SYN-1","provenance":"synthetic","p_amb_pa":95000,"throat_d_pre_m":0,"truth":{"peak_p_head_pa":3e6}}})");
    put("samples.json", record_text("T-7", R"("test_number":"7","provenance":"measured","conditions":{"throat_d_pre_m":0.008,"p_amb_Pa":90000})"));
    auto t = load_trace(trace());
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t->id, "SYN-1");
    EXPECT_EQ(t->p_amb, 95000.0);
    EXPECT_EQ(t->provenance, ProvenanceKind::synthetic);
    EXPECT_EQ(t->throat_d_m, 0.008);
    EXPECT_EQ(t->record_id, "T-7");
    EXPECT_EQ(t->truth_peak_pa, 3e6);

    // Not JSON: ignored, the record's members are used.
    put("synthetic-test.json", "{not json");
    t = load_trace(trace());
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t->id, "7");
    EXPECT_EQ(t->p_amb, 90000.0);
    EXPECT_EQ(t->provenance, ProvenanceKind::measured);
}

// Members of another type give nothing, an object given as a list among them,
// and a description that parses counts as read whatever it holds.
TEST_F(TraceFolder, MembersOfAnotherTypeGiveNothing) {
    put("samples.csv", samples_text(60));
    put("samples.json", record_text("T-7", R"("test_number":7,"test_type":["x"],"provenance":5,)"
                                           R"("reference_design":["ktd_0123456789abcdef01234567"],)"
                                           R"("motor":{"id":"ktd_0123456789abcdef01234567"},)"
                                           R"("conditions":[0.008,0.009,90000],"sample_rate_hz":"5")"));
    auto t = load_trace(trace());
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t->id, "T-7");  // the test id, as the number is no text
    EXPECT_EQ(t->test_type, "unknown");
    EXPECT_EQ(t->provenance, ProvenanceKind::unknown);
    EXPECT_EQ(t->design_id, "ktd_0123456789abcdef01234567");
    EXPECT_EQ(t->throat_d_m, std::nullopt);
    EXPECT_EQ(t->p_amb, 101325.0);

    struct Case { const char* synthetic; std::string id; };
    for (const Case& c : {Case{"[1]", "samples"}, Case{R"({"test":["SYN-1"]})", "samples"},
                          Case{R"({"test":{"id":5,"truth":[3e6],"p_amb_pa":"9"}})", "samples"},
                          Case{R"({"test":{"id":"SYN-1","truth":{"peak_p_head_pa":"3e6"}}})", "SYN-1"}}) {
        put("synthetic-test.json", c.synthetic);
        t = load_trace(trace());
        ASSERT_TRUE(t.ok()) << t.error();
        EXPECT_EQ(t->id, c.id) << c.synthetic;
        EXPECT_EQ(t->provenance, ProvenanceKind::unknown) << c.synthetic;
        EXPECT_EQ(t->truth_peak_pa, std::nullopt) << c.synthetic;
        EXPECT_EQ(t->p_amb, 101325.0) << c.synthetic;
        EXPECT_EQ(t->record_id, "T-7") << c.synthetic;
    }
}

TEST_F(TraceFolder, ASyntheticDescriptionNeverClaimsMoreThanTheTestRecord) {
    put("samples.csv", samples_text(60));
    put("synthetic-test.json", R"({"test":{"id":"S","provenance":"measured"}})");
    struct Case { const char* recorded; ProvenanceKind expected; };
    for (const Case& c : {Case{R"("provenance":"synthetic")", ProvenanceKind::synthetic},
                          Case{R"("provenance":"fictitious")", ProvenanceKind::fictitious},
                          Case{R"("test_type":"x")", ProvenanceKind::unknown},
                          Case{R"("provenance":"measured")", ProvenanceKind::measured}}) {
        put("samples.json", record_text("T", c.recorded));
        auto t = load_trace(trace());
        ASSERT_TRUE(t.ok()) << t.error();
        EXPECT_EQ(t->provenance, c.expected) << c.recorded;
    }
}

TEST_F(TraceFolder, EveryLoadedTraceReadsBackFromItsJson) {
    put("samples.csv", samples_text(60));
    put("synthetic-test.json",
        R"({"test":{"id":"S","p_amb_pa":-5,"truth":{"peak_p_head_pa":3.5e6},"throat_d_post_m":0.0091,"design_id":""}})");
    put("samples.json", record_text("T", R"("motor":{"id":"ktd_0123456789abcdef01234567"},"conditions":{"throat_d_pre_m":0.008})"));
    auto t = load_trace(trace());
    ASSERT_TRUE(t.ok()) << t.error();
    const Json written = to_value(write_loaded_trace(*t));
    auto back = read_loaded_trace(written);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, *t);
}

TEST_F(TraceFolder, OnlyRegularFilesAreRead) {
    fs::create_directories(trace().parent_path());
    ASSERT_EQ(::mkfifo(trace().c_str(), 0600), 0);
    EXPECT_EQ(load_error(), "Could not read " + trace().string() + ": it is not a regular file");
    fs::remove(trace());
    EXPECT_EQ(load_error().rfind("Could not read " + trace().string() + ": ", 0), 0u);
}

TEST_F(TraceFolder, ATraceOverTheCapIsRefusedUnread) {
    put("samples.csv", "");
    // A sparse file: its size is on record, its bytes are never read.
    fs::resize_file(trace(), kMaxTraceBytes + 1);
    EXPECT_EQ(load_error(), "Could not read " + trace().string() + ": it is over 256 MiB, more than Ketterly reads of one file");
}

TEST_F(TraceFolder, LoadingSeveralStopsAtTheFirstFailure) {
    put("samples.csv", samples_text(60));
    write("Firings/g/samples.csv", samples_text(10));
    auto all = load_traces({trace(), root / "Firings/g/samples.csv"});
    ASSERT_FALSE(all.ok());
    EXPECT_EQ(all.error(), "A fit needs a recorded trace, and this one has almost no samples.");
    auto none = load_traces({});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
}

TEST_F(TraceFolder, OneLoadHoldsABoundedNumberOfSamples) {
    // Long traces one after another: the load stops with a sentence once the
    // samples together pass the bound, rather than holding trace after trace.
    static_assert(kMostLoadedSamples == 4 * kMostTraceSamples);
    const std::string long_trace = spiked_trace(kMostTraceSamples, 1e-4, 10);
    std::vector<fs::path> five;
    for (const char* name : {"a.csv", "b.csv", "c.csv", "d.csv", "e.csv"}) {
        put(name, long_trace);
        five.push_back(trace().parent_path() / name);
    }
    auto held = load_traces(std::vector<fs::path>(five.begin(), five.begin() + 4));
    ASSERT_TRUE(held.ok()) << held.error();
    EXPECT_EQ(held->size(), 4u);
    auto refused = load_traces(five);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "These traces hold more than 2,000,000 samples together, more than Ketterly takes for one fit. Choose "
              "fewer firings, or cut long traces to the firing.");
}

// A firing named again, however the path is spelled, is answered once, where
// it was first named: a record's long texts are not copied into the answer
// once for every time the page names its trace.
TEST_F(TraceFolder, ATraceNamedAgainIsAnsweredOnce) {
    const std::string long_id(300'000, 'T');
    const fs::path f = firing("f", record_text(long_id, R"("test_number":"1")")) / "samples.csv";
    const fs::path g = firing("g", record_text("T-2", R"("test_number":"2")")) / "samples.csv";
    std::vector<fs::path> paths(100, f);
    paths.insert(paths.begin() + 1, g);
    paths.push_back(root / "Firings" / "f" / "." / "samples.csv");
    paths.push_back(root / "Firings" / "g" / "samples.csv");
    auto loaded = load_traces(paths);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ((*loaded)[0].id, "1");
    EXPECT_EQ((*loaded)[0].record_id, long_id);
    EXPECT_EQ((*loaded)[1].id, "2");
}

// Firings whose records hold texts far beyond any label are refused together
// with a sentence once their texts pass the bound.
TEST_F(TraceFolder, OneLoadHoldsABoundedAmountOfText) {
    // Without a test number the test id is also the firing's label: each
    // firing carries it twice, half the bound.
    const std::string long_id(kMostLoadedTextBytes / 4, 'T');
    std::vector<fs::path> paths;
    for (const char* folder : {"a", "b"}) paths.push_back(firing(folder, record_text(long_id)) / "samples.csv");
    auto one = load_traces({paths[0]});
    ASSERT_TRUE(one.ok()) << one.error();
    auto both = load_traces(paths);
    ASSERT_FALSE(both.ok());
    EXPECT_EQ(both.error(),
              "The names, paths and test ids of these traces take more than 1 MiB of text together, far more than any "
              "firing's labels. Check the test_id and test_number of the test records beside them, or choose fewer "
              "firings.");
}

// Traces of one folder share its test records, each read for them all; the
// record of each trace is still the one named after it.
TEST_F(TraceFolder, TracesOfOneFolderShareItsRecords) {
    put("a.csv", samples_text(60));
    put("b.csv", samples_text(60));
    put("a.json", record_text("T-A"));
    put("b.json", record_text("T-B"));
    const fs::path folder = trace().parent_path();
    auto loaded = load_traces({folder / "a.csv", folder / "b.csv"});
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ((*loaded)[0].record_id, "T-A");
    EXPECT_EQ((*loaded)[1].record_id, "T-B");
}

// Traces whose paths alternate between two folders: each folder's files are
// read once for the whole load, not again each time its turn comes round.
TEST_F(TraceFolder, EachFolderIsReadOncePerLoadWhateverTheOrder) {
    std::vector<fs::path> paths;
    std::uint64_t beside = 0;
    for (const char* folder : {"a", "b"}) {
        const std::string record = record_text(std::string("T-") + folder);
        const std::string synthetic = R"({"test":{"id":"SYN"}})";
        write(fs::path("Firings") / folder / "samples.json", record);
        write(fs::path("Firings") / folder / "synthetic-test.json", synthetic);
        beside += record.size() + synthetic.size();
    }
    for (int i = 0; i < 6; ++i)
        for (const char* folder : {"a", "b"}) {
            const fs::path trace = write(fs::path("Firings") / folder / ("run" + std::to_string(i) + ".csv"),
                                         samples_text(60));
            paths.push_back(trace);
        }
    ByteBudget budget;
    auto loaded = load_traces(paths, budget);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_EQ(loaded->size(), 12u);
    EXPECT_EQ((*loaded)[1].record_id, "T-b");
    EXPECT_EQ((*loaded)[2].record_id, "T-a");
    EXPECT_EQ(budget.total - budget.left, beside);
}

// The files beside the traces of one load are read within one budget, and a
// load whose records would take more is refused with a sentence rather than
// loaded without them.
TEST_F(TraceFolder, RecordsBeyondTheBudgetRefuseTheLoad) {
    std::vector<fs::path> paths;
    const std::string pad(3u << 20, ' ');
    for (const char* folder : {"a", "b", "c"})
        paths.push_back(firing(folder, record_text(std::string("T-") + folder) + pad) / "samples.csv");
    ByteBudget budget(8u << 20);
    auto two = load_traces({paths[0], paths[1]}, budget);
    ASSERT_TRUE(two.ok()) << two.error();
    budget = ByteBudget(8u << 20);
    auto three = load_traces(paths, budget);
    ASSERT_FALSE(three.ok());
    EXPECT_EQ(three.error(),
              "The test records beside these traces take more than the 8 MiB Ketterly reads for one load. Choose "
              "fewer firings, or move other files out of their folders.");
}

// One firing reached through many linked folders is one firing: loaded once.
TEST_F(TraceFolder, AFiringReachedThroughLinkedFoldersLoadsOnce) {
    const fs::path real = firing("run_1", record_text("T-1", R"("test_number":"1")"));
    std::vector<fs::path> paths;
    for (int i = 0; i < 50; ++i) {
        const fs::path link = root / "Firings" / ("link_" + std::to_string(i));
        fs::create_directory_symlink(real, link);
        paths.push_back(link / "samples.csv");
    }
    auto loaded = load_traces(paths);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ((*loaded)[0].id, "1");
    EXPECT_EQ((*loaded)[0].path, paths[0].string());  // as the page named it
}

// The record and the description of a trace are the files of its folder: a
// link to a file elsewhere is not one of them, so nothing of what it holds
// reaches the answer or a refusal. A description behind a link describes
// nothing; a link where the record may be refuses the load, saying so,
// rather than loading the trace as if the firing had no record.
TEST_F(TraceFolder, FilesLinkedInFromElsewhereAreNotTheFiringsOwn) {
    put("samples.csv", samples_text(60));
    const fs::path record = write("elsewhere/record.json", record_text("OUT", R"("sample_rate_hz":500)"));
    const fs::path synthetic = write("elsewhere/synthetic.json", R"({"test":{"id":"OUTSIDE"}})");
    fs::create_symlink(synthetic, trace().parent_path() / "synthetic-test.json");
    auto t = load_trace(trace());
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t->id, "samples");
    EXPECT_FALSE(t->record_id);

    fs::create_symlink(record, trace().parent_path() / "samples.evidence.json");
    EXPECT_EQ(load_error(), (trace().parent_path() / "samples.evidence.json").string() +
                                ": it is a symbolic link, which Ketterly does not follow. Ketterly cannot tell whether "
                                "it is this firing's test record; put the record itself, as Tamsel wrote it, in the "
                                "firing folder.");
    // A record of the folder's own named after the trace settles the choice
    // without the link, which may be anything.
    fs::remove(trace().parent_path() / "samples.evidence.json");
    fs::create_symlink(record, trace().parent_path() / "notes.json");
    put("samples.json", record_text("T-1", R"("test_number":"1")"));
    t = load_trace(trace());
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t->id, "1");
}

// A sibling that swaps the record or the description of a trace with a link
// to a file outside, each swap one atomic step, while traces load: no load
// ever takes a byte of the outside files, as a record or in a refusal. (The
// trace itself, a file the user chose, is read where its links lead; one in
// Firings is opened as the page's paths are, which its tests race.)
TEST_F(TraceFolder, ALinkSwappedInWhileLoadingIsNeverFollowed) {
    put("samples.csv", samples_text(60));
    put("samples.evidence.json", record_text("T-1", R"("test_number":"1")"));
    const fs::path outside_record = write("elsewhere/record.json", record_text("SECRET", R"("test_number":"SECRET")"));
    const fs::path outside_synthetic = write("elsewhere/synthetic.json", R"({"test":{"id":"SECRET"}})");
    put("synthetic-test.json", R"({"test":{"id":"own"}})");
    const fs::path folder = trace().parent_path();
    fs::create_symlink(outside_record, folder / "swap.json.link");
    fs::create_symlink(outside_synthetic, folder / "swap-synthetic.link");
    for (const auto& [name, link] : {std::pair{"samples.evidence.json", "swap.json.link"},
                                     std::pair{"synthetic-test.json", "swap-synthetic.link"}}) {
        test_support::LinkSwapper swapper(folder / name, folder / link);
        size_t loaded = 0;
        for (int i = 0; i < 300; ++i) {
            auto t = load_trace(trace());
            if (!t) {
                ASSERT_EQ(t.error().find("SECRET"), std::string::npos) << t.error();
                continue;
            }
            ++loaded;
            ASSERT_NE(t->id, "SECRET");
            ASSERT_NE(t->record_id, std::optional<std::string>("SECRET"));
        }
        EXPECT_GT(swapper.stop(), 0u) << name;
        EXPECT_GT(loaded, 0u) << name;
    }
}

}  // namespace
}  // namespace ketterly
