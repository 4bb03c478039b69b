/*
 * Pins the JSON form of loaded traces: exact written text, the input forms that must give equal
 * traces, and the wording of refusals. A full and a bare trace, each with its text, feed nearly
 * every case. The object and array forms are tested against the same expected traces, and the list
 * form is tested on top of the single one. Values are compared with the record's own equality, so
 * doubles must survive the trip through text exactly.
 */
#include "firings/loaded_trace_json.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "design/testdata/reader_cases.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using testing::parse;

// All five optional members are set and the defaulted ones, such as `p_amb` and `test_type`,
// differ from their defaults, so a member lost on the way cannot go unnoticed.
LoadedTrace full_trace() {
    LoadedTrace t;
    t.id = "EB-014";
    t.dt = 0.001;
    t.p_head = {101325.0, 2.5e6, 4.1e6};
    t.p_amb = 98000.0;
    t.test_type = "static";
    t.provenance = ProvenanceKind::measured;
    t.path = "C:/Firings/EB-014/samples.csv";
    t.truth_peak_pa = 4.2e6;
    t.design_id = "bkd_0123456789abcdef01234567";
    t.throat_d_m = 0.0125;
    t.throat_d_post_m = 0.0131;
    t.record_id = "T-2026-014";
    return t;
}

const char* const full_trace_text =
    R"({"id":"EB-014","dt":0.001,"p_head":[101325.0,2500000.0,4100000.0],"p_amb":98000.0,"test_type":"static",)"
    R"("provenance":"measured","path":"C:/Firings/EB-014/samples.csv","truth_peak_pa":4200000.0,)"
    R"("design_id":"bkd_0123456789abcdef01234567","throat_d_m":0.0125,"throat_d_post_m":0.0131,)"
    R"("record_id":"T-2026-014"})";

// A trace as the loader builds it from a lone samples.csv.
LoadedTrace bare_trace() {
    // `p_amb`, `test_type` and `provenance` are left at the struct's defaults, 101325.0 and twice
    // "unknown". The reader requires all three, so bare_trace_text has to spell them out.
    LoadedTrace t;
    t.id = "samples";
    t.dt = 0.001;
    t.p_head = {1.0, 2.5};
    t.path = "samples.csv";
    return t;
}

// Input only: it holds integers and no `truth_peak_pa`, so it differs from what the writer gives
// for the same trace.
const char* const bare_trace_text =
    R"({"id":"samples","dt":0.001,"p_head":[1,2.5],"p_amb":101325,"test_type":"unknown","provenance":"unknown",)"
    R"("path":"samples.csv"})";

// Comparing the text as well as the trace matters because reader and writer share one table: a
// misspelt key would still read back.
TEST(LoadedTraceWriter, WritesEveryMemberInOrderAndReadsBack) {
    const LoadedTrace trace = full_trace();
    EXPECT_EQ(to_compact(write_loaded_trace(trace)), full_trace_text);
    auto back = read_loaded_trace(parse(to_compact(write_loaded_trace(trace))));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, trace);
}

// An absent `truth_peak_pa` is written as null, while the other four optional members lose their
// keys. Both must come back as none, or a trace would change by being sent out and returned.
TEST(LoadedTraceWriter, WritesTruthAsNullAndLeavesOutOtherAbsentMembers) {
    const LoadedTrace trace = bare_trace();
    const std::string written = to_compact(write_loaded_trace(trace));
    EXPECT_EQ(written,
              R"({"id":"samples","dt":0.001,"p_head":[1.0,2.5],"p_amb":101325.0,"test_type":"unknown",)"
              R"("provenance":"unknown","path":"samples.csv","truth_peak_pa":null})");
    auto back = read_loaded_trace(parse(written));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, trace);
}

// The cases differ in form, not in content. The array of eight is the shortest allowed and ends
// with null for `truth_peak_pa`; the array of twelve spells out the remaining nulls. The key
// `channel` belongs to no member and is skipped.
TEST(LoadedTraceReader, FormsThatGiveTheSameTrace) {
    // Integers read as floats; null and a missing optional member both give none.
    const struct {
        const char* json;
        LoadedTrace expected;
    } cases[] = {
        {bare_trace_text, bare_trace()},
        {R"({"id":"samples","dt":0.001,"p_head":[1,2.5],"p_amb":101325,"test_type":"unknown","provenance":"unknown",)"
         R"("path":"samples.csv","truth_peak_pa":null,"design_id":null,"throat_d_m":null,"throat_d_post_m":null,)"
         R"("record_id":null,"channel":"P_head_Pa"})",
         bare_trace()},
        {R"(["samples",0.001,[1,2.5],101325,"unknown","unknown","samples.csv",null])", bare_trace()},
        {R"(["samples",0.001,[1,2.5],101325,"unknown","unknown","samples.csv",null,null,null,null,null])",
         bare_trace()},
        {R"(["EB-014",0.001,[101325,2.5e6,4.1e6],98000,"static","measured","C:/Firings/EB-014/samples.csv",4.2e6,)"
         R"("bkd_0123456789abcdef01234567",0.0125,0.0131,"T-2026-014"])",
         full_trace()},
    };
    for (const auto& c : cases) {
        auto r = read_loaded_trace(parse(c.json));
        ASSERT_TRUE(r) << c.json << ": " << r.error();
        EXPECT_EQ(*r, c.expected) << c.json;
    }
}

// A word the reader does not know, such as "bench", gives unknown rather than a refusal, so files
// with other wording still load.
TEST(LoadedTraceReader, ProvenanceWords) {
    const struct {
        const char* word;
        ProvenanceKind kind;
    } cases[] = {
        {"measured", ProvenanceKind::measured},
        {"estimated", ProvenanceKind::estimated},
        {"synthetic", ProvenanceKind::synthetic},
        {"unknown", ProvenanceKind::unknown},
        {"bench", ProvenanceKind::unknown},
    };
    for (const auto& c : cases) {
        // The text is parsed again for each word, and only `provenance` is replaced, so the result
        // depends on that word alone.
        Json v = parse(bare_trace_text);
        v["provenance"] = c.word;
        auto r = read_loaded_trace(v);
        ASSERT_TRUE(r) << c.word << ": " << r.error();
        EXPECT_EQ(r->provenance, c.kind) << c.word;
    }
}

// Passing the reader says nothing about ranges: a zero `dt`, no samples, a negative ambient
// pressure and a negative throat diameter are all accepted. Code that divides by `dt` or takes the
// first sample has to check for itself.
TEST(LoadedTraceReader, ContentIsNotJudged) {
    // Ten elements, so the array stops after `throat_d_m`; the two members behind it are simply
    // absent, and `truth_peak_pa` is null in its place.
    auto r = read_loaded_trace(parse(R"(["",0,[],-1,"","unknown","",null,"",-0.01])"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->dt, 0.0);
    EXPECT_TRUE(r->p_head.empty());
    EXPECT_EQ(r->throat_d_m, -0.01);
}

// Each case spoils one member of an otherwise valid object. Null is refused for required members
// such as `dt`, whereas an optional member accepts null but still refuses a value of the wrong
// kind, such as 7 for `design_id`.
TEST(LoadedTraceReader, Refusals) {
    const struct {
        const char* key;
        const char* value;  // empty: the member is left out
        const char* message;
    } cases[] = {
        {"id", "", "missing field `id`"},
        {"path", "", "missing field `path`"},
        {"provenance", "", "missing field `provenance`"},
        {"id", "14", "invalid type: integer `14`, expected a string"},
        {"dt", "\"0.001\"", "invalid type: string \"0.001\", expected f64"},
        {"dt", "null", "invalid type: null, expected f64"},
        {"p_head", "{}", "invalid type: map, expected a sequence"},
        {"p_head", "[1,null]", "invalid type: null, expected f64"},
        {"p_amb", "true", "invalid type: boolean `true`, expected f64"},
        {"test_type", "null", "invalid type: null, expected a string"},
        {"provenance", "3", "invalid type: integer `3`, expected string or map"},
        {"truth_peak_pa", "\"4e6\"", "invalid type: string \"4e6\", expected f64"},
        {"design_id", "7", "invalid type: integer `7`, expected a string"},
        {"throat_d_m", "[]", "invalid type: sequence, expected f64"},
        {"record_id", "false", "invalid type: boolean `false`, expected a string"},
    };
    for (const auto& c : cases) {
        Json v = parse(bare_trace_text);
        // The view compares the text; an empty value means removal, because it could not be parsed
        // as JSON.
        if (std::string_view(c.value).empty())
            v.erase(c.key);
        else
            v[c.key] = parse(c.value);
        // Members such as `design_id` are not in the bare text, so for them the assignment above
        // added the key rather than replacing it.
        auto r = read_loaded_trace(v);
        ASSERT_FALSE(r) << c.key << " = " << c.value;
        EXPECT_EQ(r.error(), c.message) << c.key << " = " << c.value;
    }

    // Lengths in the array form. Seven elements hold all required members and are still refused,
    // since the place of `truth_peak_pa` must be filled; thirteen are one more than the table has.
    // The last case has both a bad `dt` and a short length, and the member wins.
    testing::expect_refusals(read_loaded_trace, {
        // The first missing member in declaration order is named.
        {R"({"id":"x","p_head":[],"p_amb":1,"test_type":"","provenance":"unknown"})", "missing field `dt`"},
        {R"(null)", "invalid type: null, expected struct LoadedTrace"},
        {R"("samples.csv")", "invalid type: string \"samples.csv\", expected struct LoadedTrace"},
        {R"(["samples",0.001,[1],101325,"unknown","unknown","samples.csv"])",
         "invalid length 7, expected struct LoadedTrace with 12 elements"},
        {R"(["samples",0.001,[1]])", "invalid length 3, expected struct LoadedTrace with 12 elements"},
        {R"(["samples",0.001,[1],101325,"unknown","unknown","samples.csv",null,null,null,null,null,null])",
         "invalid length 13, expected fewer elements in array"},
        // A short array's faulty member is named before its length.
        {R"(["samples","0.001",[1],101325,"unknown","unknown","samples.csv"])",
         "invalid type: string \"0.001\", expected f64"},
    });
}

// The full trace goes first and the bare one second, so the comparison also shows that the list
// keeps its order. An empty list is valid and gives no traces.
TEST(LoadedTracesReader, TheTracesArgument) {
    const std::vector<LoadedTrace> traces{full_trace(), bare_trace()};
    auto back = read_loaded_traces(parse(to_compact(write_loaded_traces(traces))));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, traces);

    auto empty = read_loaded_traces(parse("[]"));
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->empty());

    // In the last case the first trace is good and the second lacks `dt`; the whole list is
    // refused, with a message that does not say which trace failed. The joined string is a
    // temporary that lives until this full call ends, so the pointer from c_str() holds while the
    // cases run.
    testing::expect_refusals(read_loaded_traces, {
        {R"({})", "invalid type: map, expected a sequence"},
        {R"([null])", "invalid type: null, expected struct LoadedTrace"},
        {(std::string("[") + bare_trace_text + R"(,{"id":"b"}])").c_str(), "missing field `dt`"},
    });
}

// The bad sample sits among good ones: 1.0 is written as usual and NaN as null. The list cannot be
// read back with a gap, so one such sample refuses the trace.
TEST(LoadedTraceWriter, NumberThatIsNotFiniteIsWrittenNullAndRefusedOnReturn) {
    LoadedTrace trace = bare_trace();
    trace.p_head[1] = std::numeric_limits<double>::quiet_NaN();
    const std::string written = to_compact(write_loaded_trace(trace));
    EXPECT_NE(written.find(R"("p_head":[1.0,null])"), std::string::npos) << written;
    // The test looks at the error and not at equality, which could not hold anyway, as NaN never
    // equals itself.
    auto back = read_loaded_trace(parse(written));
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error(), "invalid type: null, expected f64");
}

}  // namespace
}  // namespace ketterly
