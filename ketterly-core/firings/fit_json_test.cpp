/*
 * Pins the JSON form of a fit down to the exact text written and the exact wording of refusals.
 * Two fixtures carry the tests: a fit with every member set and a text with just the required
 * ones. The writer tests compare compact text and read it back, while the reader tests feed the
 * array form, odd provenance words and single faulty members put into the bare text. A member
 * added to Fit has to be added to the full fixture, its text and the array cases as well.
 */
#include "firings/fit_json.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "design/testdata/reader_cases.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using testing::parse;

// Every member differs from its default, so one that the reader or writer dropped would show up in
// the comparison of whole fits. It must stay in step with full_fit_text and with the full array in
// ArrayFormTakesMembersInOrder.
Fit full_fit() {
    Fit f;
    f.method = "M-MP";
    f.method_version = "1.2";
    f.params["k_G"] = 2e-4;  // filled out of name order on purpose
    f.params["G_th"] = 800.0;
    f.rms_rel = 0.031;
    f.per_test = {{"T1", 0.025, 120}, {"T2", 0.036, 80}};
    f.tests = {"T1", "T2"};
    f.evaluations = 600;
    f.exhausted = true;
    f.valid_g = {0.0, 1450.5};
    f.valid_p_pa = {101325.0, 6.2e6};
    f.provenance = ProvenanceKind::measured;
    f.units["k_G"] = "";
    f.units["G_th"] = "kg/m2/s";
    f.notes = {"Firing T2 was made on another design."};
    f.held["beta"] = 53.0;
    f.settings["velocity"] = "core";
    f.window = "early_erosive";
    f.metric = "log_pressure";
    // Both optional members are set together because the reader does not treat them as
    // alternatives. The second brace group is the burn law, written as `a_mm_s` 8.26, `n` 0.319
    // and `p_ref_Pa` 1000000.0.
    f.basis = Basis{{"bkp_0123456789abcdef01234567", 4, "KNSB"}, {8.26, 0.319, 1e6}};
    f.basis_missing = "Both may be carried.";
    f.at_bound["G_th"] = "upper";
    f.peak_eps = 1.25;
    return f;
}

// The expected text fixes number style as well as order: 2e-4 is written 0.0002, 6.2e6 is written
// 6200000.0, and whole doubles keep their ".0" while counts such as 600 have none. G_th comes
// before k_G because std::map sorts its keys and capitals sort before small letters.
const char* const full_fit_text =
    R"({"method":"M-MP","method_version":"1.2","params":{"G_th":800.0,"k_G":0.0002},"rms_rel":0.031,)"
    R"("per_test":[{"id":"T1","rms_rel":0.025,"samples":120},{"id":"T2","rms_rel":0.036,"samples":80}],)"
    R"("tests":["T1","T2"],"evaluations":600,"exhausted":true,"valid_g":[0.0,1450.5],)"
    R"("valid_p_pa":[101325.0,6200000.0],"provenance":"measured","units":{"G_th":"kg/m2/s","k_G":""},)"
    R"("notes":["Firing T2 was made on another design."],"held":{"beta":53.0},"settings":{"velocity":"core"},)"
    R"("window":"early_erosive","metric":"log_pressure",)"
    R"("basis":{"propellant":{"id":"bkp_0123456789abcdef01234567","revision":4,"name":"KNSB"},)"
    R"("law":{"a_mm_s":8.26,"n":0.319,"p_ref_Pa":1000000.0}},"basis_missing":"Both may be carried.",)"
    R"("at_bound":{"G_th":"upper"},"peak_eps":1.25})";

// The twelve required members and nothing else.
const char* const bare_fit_text =
    R"({"method":"M-TL","method_version":"1","params":{},"rms_rel":0.5,"per_test":[],"tests":[],)"
    R"("evaluations":0,"exhausted":false,"valid_g":[0,0],"valid_p_pa":[0,0],"provenance":"unknown","units":{}})";

// The text comparison catches a renamed or moved key, which the round trip alone would miss
// because reader and writer share one table.
TEST(FitWriter, WritesEveryMemberInOrderAndReadsBack) {
    const Fit fit = full_fit();
    EXPECT_EQ(to_compact(write_fit(fit)), full_fit_text);
    auto back = read_fit(parse(to_compact(write_fit(fit))));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, fit);
}

// Covers both directions of the defaults. The writer drops the empty notes and maps and the absent
// optionals but keeps `window` and `metric`, so its text is longer than bare_fit_text.
TEST(FitWriter, LeavesOutEmptyNotesMapsAndAbsentBasis) {
    Fit fit;
    fit.method = "M-TL";
    fit.method_version = "1";
    fit.rms_rel = 0.5;
    EXPECT_EQ(to_compact(write_fit(fit)),
              R"({"method":"M-TL","method_version":"1","params":{},"rms_rel":0.5,"per_test":[],"tests":[],)"
              R"("evaluations":0,"exhausted":false,"valid_g":[0.0,0.0],"valid_p_pa":[0.0,0.0],)"
              R"("provenance":"unknown","units":{},"window":"","metric":""})");
    // The bare text lacks `window` and `metric` and gives the ranges as integers, yet it must
    // equal a Fit left at its member defaults. A changed default in the struct would therefore
    // show here.
    auto bare = read_fit(parse(bare_fit_text));
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_EQ(*bare, fit);
}

// The array form has no keys, so a value's place alone says which member it is. Reordering the
// table would break these arrays even where the object form still read well.
TEST(FitReader, ArrayFormTakesMembersInOrder) {
    // Twelve elements are the shortest array accepted; the nine members after `units` then take
    // their defaults or stay absent.
    auto twelve = read_fit(parse(
        R"(["M-TL","1",{},0.5,[],[],0,false,[0,0],[0,0],"unknown",{}])"));
    ASSERT_TRUE(twelve) << twelve.error();
    EXPECT_EQ(*twelve, *read_fit(parse(bare_fit_text)));

    // All 21 places are filled, and the forms are mixed on purpose: row T1 is an array and row T2
    // an object, while the basis is an array of two arrays. Integers such as 800 and 53 stand
    // where the members are doubles and must compare equal to 800.0 and 53.0.
    auto all = read_fit(parse(
        R"(["M-MP","1.2",{"k_G":0.0002,"G_th":800},0.031,[["T1",0.025,120],{"id":"T2","rms_rel":0.036,"samples":80}],)"
        R"(["T1","T2"],600,true,[0,1450.5],[101325,6.2e6],"measured",{"k_G":"","G_th":"kg/m2/s"},)"
        R"(["Firing T2 was made on another design."],{"beta":53},{"velocity":"core"},"early_erosive","log_pressure",)"
        R"([["bkp_0123456789abcdef01234567",4,"KNSB"],[8.26,0.319,1e6]],"Both may be carried.",{"G_th":"upper"},1.25])"));
    ASSERT_TRUE(all) << all.error();
    EXPECT_EQ(*all, full_fit());
}

// The match is case-sensitive, and an unrecognised word is no error: "Measured" and "tested" both
// become unknown. A value that is not a string is refused instead, as the case with 5 in Refusals
// shows.
TEST(FitReader, ProvenanceWordsAndUnknownKeys) {
    const struct {
        const char* word;
        ProvenanceKind kind;
    } cases[] = {
        {"fitted", ProvenanceKind::fitted},
        {"fictitious", ProvenanceKind::fictitious},
        {"unknown", ProvenanceKind::unknown},
        {"Measured", ProvenanceKind::unknown},
        {"tested", ProvenanceKind::unknown},
    };
    for (const auto& c : cases) {
        // Parsed afresh for each word, so no case sees the edits of the one before it.
        Json v = parse(bare_fit_text);
        v["provenance"] = c.word;
        v["comment"] = "kept by nobody";
        auto fit = read_fit(v);
        ASSERT_TRUE(fit) << c.word << ": " << fit.error();
        EXPECT_EQ(fit->provenance, c.kind) << c.word;
        const std::string written = to_compact(write_fit(*fit));
        // The word that was read is not kept: a fit read with "tested" is written back with
        // "unknown", so the round trip loses it.
        if (c.kind == ProvenanceKind::unknown) EXPECT_NE(written.find(R"("provenance":"unknown")"), std::string::npos);
        // An unknown key is dropped on reading, so it cannot reappear in the written text.
        EXPECT_EQ(written.find("comment"), std::string::npos) << written;
    }
}

// JSON has no NaN, so the writer puts null in its place, and the reader takes no null for a
// required number or for a value inside a map. Writing such a fit thus succeeds and the loss only
// surfaces when the text is read.
TEST(FitWriter, NumberThatIsNotFiniteIsWrittenNullAndDoesNotReadBack) {
    Fit fit = full_fit();
    fit.held["beta"] = std::numeric_limits<double>::quiet_NaN();
    const std::string written = to_compact(write_fit(fit));
    EXPECT_NE(written.find(R"("held":{"beta":null})"), std::string::npos) << written;
    auto back = read_fit(parse(to_compact(write_fit(fit))));
    ASSERT_FALSE(back);
    // The message tells the kind expected but not the member, so it does not lead back to `held`
    // or `beta`.
    EXPECT_EQ(back.error(), "invalid type: null, expected f64");
}

// The bare fit with one member replaced by the given JSON text, or removed
// when the text is empty.
Json bare_fit_with(std::string_view key, std::string_view value) {
    // Each call returns its own parsed value, which lets the caller edit it further, as Refusals
    // does when it removes a second member.
    Json v = parse(bare_fit_text);
    if (value.empty())
        v.erase(std::string(key));
    else
        v[std::string(key)] = parse(value);
    return v;
}

// The messages are compared word for word, so a change of wording in the shared readers shows up
// here. Counts must be written as integers: both 600.0 and 6e2 are floating point to the parser
// and are refused with the same text, while -1 has the right type and is refused for its value.
TEST(FitReader, Refusals) {
    const struct {
        const char* key;
        const char* value;  // empty: the member is left out
        const char* message;
    } members[] = {
        {"method", "", "missing field `method`"},
        {"units", "", "missing field `units`"},
        {"provenance", "", "missing field `provenance`"},
        {"method", "5", "invalid type: integer `5`, expected a string"},
        {"rms_rel", "\"0.1\"", "invalid type: string \"0.1\", expected f64"},
        {"rms_rel", "null", "invalid type: null, expected f64"},
        {"evaluations", "600.0", "invalid type: floating point `600.0`, expected usize"},
        {"evaluations", "6e2", "invalid type: floating point `600.0`, expected usize"},
        {"evaluations", "-1", "invalid value: integer `-1`, expected usize"},
        {"exhausted", "0", "invalid type: integer `0`, expected a boolean"},
        {"valid_g", "[0]", "invalid length 1, expected an array of length 2"},
        {"valid_g", "[0,1,2]", "invalid length 3, expected fewer elements in array"},
        {"valid_g", "[0,null]", "invalid type: null, expected f64"},
        {"valid_p_pa", "{}", "invalid type: map, expected an array of length 2"},
        {"params", R"({"k_G":"2e-4"})", "invalid type: string \"2e-4\", expected f64"},
        {"params", "[]", "invalid type: sequence, expected a map"},
        {"units", R"({"k_G":1})", "invalid type: integer `1`, expected a string"},
        {"tests", R"(["T1",2])", "invalid type: integer `2`, expected a string"},
        {"provenance", "5", "invalid type: integer `5`, expected string or map"},
        // Optional members may be left out, but not set to null.
        {"notes", "null", "invalid type: null, expected a sequence"},
        {"held", "null", "invalid type: null, expected a map"},
        {"settings", R"({"velocity":1})", "invalid type: integer `1`, expected a string"},
        {"window", "null", "invalid type: null, expected a string"},
        {"metric", "null", "invalid type: null, expected a string"},
        {"basis", "[]", "invalid length 0, expected struct Basis with 2 elements"},
        {"basis", "{}", "missing field `propellant`"},
        {"basis_missing", "false", "invalid type: boolean `false`, expected a string"},
        // The rows.
        {"per_test", "{}", "invalid type: map, expected a sequence"},
        {"per_test", "[null]", "invalid type: null, expected struct TestFit"},
        {"per_test", R"([{"id":"T1","rms_rel":0.1}])", "missing field `samples`"},
        {"per_test", R"([{"rms_rel":0.1}])", "missing field `id`"},
        {"per_test", R"([["T1",0.1]])", "invalid length 2, expected struct TestFit with 3 elements"},
        {"per_test", R"([["T1",0.1,3,4]])", "invalid length 4, expected fewer elements in array"},
        {"per_test", R"([["T1",0.1,12.0]])", "invalid type: floating point `12.0`, expected usize"},
        {"per_test", R"([["T1",0.1,-3]])", "invalid value: integer `-3`, expected usize"},
    };
    // Since the bare fit is otherwise valid, the one changed member is the sole cause of each
    // refusal.
    for (const auto& c : members) {
        auto r = read_fit(bare_fit_with(c.key, c.value));
        ASSERT_FALSE(r) << c.key << " = " << c.value;
        EXPECT_EQ(r.error(), c.message) << c.key << " = " << c.value;
    }

    // `units` is removed first and `method` second, yet `method` is the one reported: the order of
    // the table decides, not the order of removal or of the keys in the text.
    Json without_method_and_units = bare_fit_with("units", "");
    without_method_and_units.erase("method");
    auto both = read_fit(without_method_and_units);
    ASSERT_FALSE(both);
    EXPECT_EQ(both.error(), "missing field `method`");

    // Refusals of the value as a whole. Eleven elements miss the required `units`, and the message
    // counts all 21 members rather than the twelve needed. In the array of 22 the first 21 places
    // hold acceptable values, so the surplus element is what gets refused.
    testing::expect_refusals(read_fit, {
        {R"(null)", "invalid type: null, expected struct Fit"},
        {R"("fit")", "invalid type: string \"fit\", expected struct Fit"},
        {R"(["M-TL","1",{},0.5,[],[],0,false,[0,0],[0,0],"unknown"])",
         "invalid length 11, expected struct Fit with 21 elements"},
        {R"(["M-TL","1",{},0.5,[],[],0,false,[0,0],[0,0],"unknown",{},[],{},{},"","",null,null,{},1,2])",
         "invalid length 22, expected fewer elements in array"},
    });
}

}  // namespace
}  // namespace ketterly
