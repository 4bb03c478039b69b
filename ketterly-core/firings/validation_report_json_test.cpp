/*
 * Pins the exact JSON text of validation reports and the exact wording of each refusal tested.
 * Writer tests build a report in code, compare its text and read it back; refusal tests start from
 * a minimal valid text, alter one member through `with` and compare the whole error message. The
 * array form, in which members go by position, is tested separately with literal texts.
 */
#include "firings/validation_report_json.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "design/testdata/reader_cases.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using testing::parse;

// Only the peak error is worked out: 5.5e6 against 5e6 gives 5e5 * 100 / 5e6 = 10, and 4e6 against
// 5e6 gives -20. Both come out exact, so the expected text can hold 10.0 and -20.0. The integral
// error is a set 4.0, as the reader compares no members with each other.
TestValidation row(std::string id, double predicted, double measured, bool pass) {
    TestValidation r;
    r.test_id = std::move(id);
    r.predicted_peak_pa = predicted;
    r.measured_peak_pa = measured;
    r.peak_error_pc = (predicted - measured) * 100.0 / measured;
    r.predicted_integral_pa_s = 2.5e6;
    r.measured_integral_pa_s = 2.4e6;
    r.integral_error_pc = 4.0;
    r.window_s = {0.0, 1.25};
    r.samples = 126;
    r.pass = pass;
    return r;
}

// Fills every member, the optional ones included, so that one comparison covers the whole table.
// `worst_error_pc` is the size of the second row's -20, without its sign.
ValidationReport full_report() {
    ValidationReport r;
    r.method = "M-MP";
    r.method_version = "1.2";
    r.tolerance_pc = 10.0;
    r.per_test = {row("T1", 5.5e6, 5e6, true), row("T2", 4e6, 5e6, false)};
    r.validated = false;
    r.worst_error_pc = 20.0;
    r.provenance = ProvenanceKind::synthetic;
    r.cautions = {"Firing T2 is synthetic: a pass against it shows only that the method is consistent."};
    r.params_used["k_G"] = 2e-4;  // filled out of name order on purpose
    r.params_used["G_th"] = 800.0;
    r.settings_used["velocity"] = "core";
    r.window = "early_erosive";
    // The empty third member of the propellant does not show in the expected text, which has only
    // `id` and `revision` there.
    r.basis = Basis{{"bkp_0123456789abcdef01234567", 4, ""}, {8.26, 0.319, 1e6}};
    r.basis_missing = "Both may be carried.";
    return r;
}

// Compared character for character. Doubles keep a decimal point even when whole (10.0,
// 5500000.0), while `samples` and `revision` have none. `G_th` comes before `k_G` because the map
// sorts its keys by character code, capitals first.
const char* const full_report_text =
    R"({"method":"M-MP","method_version":"1.2","tolerance_pc":10.0,"per_test":[)"
    R"({"test_id":"T1","predicted_peak_pa":5500000.0,"measured_peak_pa":5000000.0,"peak_error_pc":10.0,)"
    R"("predicted_integral_pa_s":2500000.0,"measured_integral_pa_s":2400000.0,"integral_error_pc":4.0,)"
    R"("window_s":[0.0,1.25],"samples":126,"pass":true},)"
    R"({"test_id":"T2","predicted_peak_pa":4000000.0,"measured_peak_pa":5000000.0,"peak_error_pc":-20.0,)"
    R"("predicted_integral_pa_s":2500000.0,"measured_integral_pa_s":2400000.0,"integral_error_pc":4.0,)"
    R"("window_s":[0.0,1.25],"samples":126,"pass":false}],)"
    R"("validated":false,"worst_error_pc":20.0,"provenance":"synthetic",)"
    R"("cautions":["Firing T2 is synthetic: a pass against it shows only that the method is consistent."],)"
    R"("params_used":{"G_th":800.0,"k_G":0.0002},"settings_used":{"velocity":"core"},"window":"early_erosive",)"
    R"("basis":{"propellant":{"id":"bkp_0123456789abcdef01234567","revision":4},)"
    R"("law":{"a_mm_s":8.26,"n":0.319,"p_ref_Pa":1000000.0}},"basis_missing":"Both may be carried."})";

// The eight required members and nothing else.
const char* const bare_report_text =
    R"({"method":"M-TL","method_version":"1","tolerance_pc":10,"per_test":[],"validated":false,)"
    R"("worst_error_pc":0,"provenance":"unknown","cautions":[]})";

// Valid as it stands, so a refusal in the row tests can come only from the member that `with`
// changed. Whole numbers such as 10 and 4 are accepted for f64 members.
const char* const good_row_text =
    R"({"test_id":"T1","predicted_peak_pa":5.5e6,"measured_peak_pa":5e6,"peak_error_pc":10,)"
    R"("predicted_integral_pa_s":2.5e6,"measured_integral_pa_s":2.4e6,"integral_error_pc":4,)"
    R"("window_s":[0,1.25],"samples":126,"pass":true})";

// The reader judges no relation between members: this report fails a row
// yet carries both a basis and the reason for having none, and reads back as
// given.
TEST(ValidationReportWriter, WritesEveryMemberInOrderAndReadsBack) {
    const ValidationReport report = full_report();
    // The text is checked as well as the round trip: a key misspelt in the shared table would
    // still read back equal, and only the literal text would show it.
    EXPECT_EQ(to_compact(write_validation_report(report)), full_report_text);
    auto back = read_validation_report(parse(to_compact(write_validation_report(report))));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, report);
}

// The report sets only three members, so the expected text also fixes the defaults of a new
// `ValidationReport`: not validated, a worst error of 0, provenance `unknown` and everything else
// empty. The bare text and the eight-element array must both read to that same value.
TEST(ValidationReportWriter, LeavesOutEmptyMapsAndAbsentBasis) {
    ValidationReport report;
    report.method = "M-TL";
    report.method_version = "1";
    report.tolerance_pc = 10.0;
    EXPECT_EQ(to_compact(write_validation_report(report)),
              R"({"method":"M-TL","method_version":"1","tolerance_pc":10.0,"per_test":[],"validated":false,)"
              R"("worst_error_pc":0.0,"provenance":"unknown","cautions":[],"window":""})");
    auto bare = read_validation_report(parse(bare_report_text));
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_EQ(*bare, report);

    // Stops right after the last required member, the shortest array that is accepted.
    auto eight = read_validation_report(parse(R"(["M-TL","1",10,[],false,0,"unknown",[]])"));
    ASSERT_TRUE(eight) << eight.error();
    EXPECT_EQ(*eight, report);
}

TEST(ValidationReportReader, ListOfReportsInOrder) {
    const std::vector<ValidationReport> reports{full_report(), *read_validation_report(parse(bare_report_text))};
    auto back = read_validation_reports(parse(to_compact(write_validation_reports(reports))));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, reports);

    // An empty array is a valid list of no reports, not an error.
    auto empty = read_validation_reports(parse("[]"));
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->empty());

    // The second text is a joined temporary string. Its `c_str()` pointer lasts until the end of
    // this whole statement, which covers the call but nothing after it.
    testing::expect_refusals(read_validation_reports, {
        {R"({})", "invalid type: map, expected a sequence"},
        {(std::string("[") + bare_report_text + ",5]").c_str(),
         "invalid type: integer `5`, expected struct ValidationReport"},
    });
}

// A provenance word outside the known ones is read as `unknown` instead of being refused, and is
// then written as `unknown`, so the original word does not survive a round trip. The added
// `verdict` key is skipped on reading and cannot reappear on writing.
TEST(ValidationReportReader, ProvenanceWordsAndUnknownKeys) {
    const struct {
        const char* word;
        ProvenanceKind kind;
    } cases[] = {
        {"measured", ProvenanceKind::measured},
        {"literature", ProvenanceKind::literature},
        {"unknown", ProvenanceKind::unknown},
        {"made up", ProvenanceKind::unknown},
    };
    for (const auto& c : cases) {
        // Parsed anew for each word, so that no case sees the changes of the one before.
        Json v = parse(bare_report_text);
        v["provenance"] = c.word;
        v["verdict"] = "kept by nobody";
        auto report = read_validation_report(v);
        ASSERT_TRUE(report) << c.word << ": " << report.error();
        EXPECT_EQ(report->provenance, c.kind) << c.word;
        const std::string written = to_compact(write_validation_report(*report));
        if (c.kind == ProvenanceKind::unknown) EXPECT_NE(written.find(R"("provenance":"unknown")"), std::string::npos);
        EXPECT_EQ(written.find("verdict"), std::string::npos) << written;
    }
}

// JSON has no number for infinity, so the writer puts null, and the reader refuses null for an f64
// member. The whole report is refused for that one value in its second row. The first row's error
// is 10.0, so the null found can only be the second's.
TEST(ValidationReportWriter, NumberThatIsNotFiniteIsWrittenNullAndDoesNotReadBack) {
    ValidationReport report = full_report();
    report.per_test[1].peak_error_pc = std::numeric_limits<double>::infinity();
    const std::string written = to_compact(write_validation_report(report));
    EXPECT_NE(written.find(R"("peak_error_pc":null)"), std::string::npos) << written;
    auto back = read_validation_report(parse(to_compact(write_validation_report(report))));
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error(), "invalid type: null, expected f64");
}

// A JSON text with one member replaced by the given JSON text, or removed
// when the text is empty.
Json with(const char* base, std::string_view key, std::string_view value) {
    Json v = parse(base);
    // Empty means removal, so an empty JSON string has to be passed with its quotes, as `"\"\""`.
    // `parse` works on a new value each time and leaves the base text as it was.
    if (value.empty())
        v.erase(std::string(key));
    else
        v[std::string(key)] = parse(value);
    return v;
}

// `value` is JSON text, not a plain string: `"\"10\""` stands for the string 10, and `"10"` for
// the number. `message` must equal the whole error.
struct MemberCase {
    const char* key;
    const char* value;  // empty: the member is left out
    const char* message;
};

// Leaving a member out and setting it to null are different refusals: `tolerance_pc` gives
// "missing field" when absent, while `worst_error_pc` gives "invalid type: null" when null. Errors
// from nested values come through without a path, so the basis case names only `law`.
TEST(ValidationReportReader, Refusals) {
    const MemberCase cases[] = {
        {"method", "", "missing field `method`"},
        {"tolerance_pc", "", "missing field `tolerance_pc`"},
        {"cautions", "", "missing field `cautions`"},
        {"tolerance_pc", "\"10\"", "invalid type: string \"10\", expected f64"},
        {"validated", "null", "invalid type: null, expected a boolean"},
        {"worst_error_pc", "null", "invalid type: null, expected f64"},
        {"provenance", "[]", "invalid type: sequence, expected string or map"},
        {"cautions", "\"none\"", "invalid type: string \"none\", expected a sequence"},
        {"cautions", "[1]", "invalid type: integer `1`, expected a string"},
        {"per_test", "{}", "invalid type: map, expected a sequence"},
        {"per_test", "[true]", "invalid type: boolean `true`, expected struct TestValidation"},
        // Optional members may be left out, but not set to null.
        {"params_used", "null", "invalid type: null, expected a map"},
        {"params_used", R"({"k_G":"x"})", "invalid type: string \"x\", expected f64"},
        {"settings_used", R"({"velocity":2})", "invalid type: integer `2`, expected a string"},
        {"window", "null", "invalid type: null, expected a string"},
        {"basis", R"({"propellant":["x",1]})", "missing field `law`"},
        {"basis_missing", "3", "invalid type: integer `3`, expected a string"},
    };
    for (const auto& c : cases) {
        auto r = read_validation_report(with(bare_report_text, c.key, c.value));
        // An accepted case ends the test here, since the next line needs an error to read. A wrong
        // message is only recorded, and the remaining cases still run.
        ASSERT_FALSE(r) << c.key << " = " << c.value;
        EXPECT_EQ(r.error(), c.message) << c.key << " = " << c.value;
    }

    // Seven elements lack the eighth required member, yet the message quotes the full count of 13.
    // In the last text the first thirteen elements are all acceptable, with null for the two
    // optional members, so only the fourteenth causes the refusal.
    testing::expect_refusals(read_validation_report, {
        {R"(7)", "invalid type: integer `7`, expected struct ValidationReport"},
        {R"(["M-TL","1",10,[],false,0,"unknown"])",
         "invalid length 7, expected struct ValidationReport with 13 elements"},
        {R"(["M-TL","1",10,[],false,0,"unknown",[],{},{},"",null,null,0])",
         "invalid length 14, expected fewer elements in array"},
    });
}

TEST(TestValidationReader, Refusals) {
    // `samples` goes by how the number is written: 12.0 is refused as a floating point though its
    // value is whole. -1 has the right type but is out of range, hence "invalid value" and not
    // "invalid type". `window_s` takes exactly two numbers.
    const MemberCase cases[] = {
        {"test_id", "", "missing field `test_id`"},
        {"integral_error_pc", "", "missing field `integral_error_pc`"},
        {"pass", "", "missing field `pass`"},
        {"samples", "12.0", "invalid type: floating point `12.0`, expected usize"},
        {"samples", "-1", "invalid value: integer `-1`, expected usize"},
        {"window_s", "[0]", "invalid length 1, expected an array of length 2"},
        {"window_s", "[0,1,2]", "invalid length 3, expected fewer elements in array"},
        {"measured_peak_pa", "null", "invalid type: null, expected f64"},
        {"pass", "\"yes\"", "invalid type: string \"yes\", expected a boolean"},
    };
    for (const auto& c : cases) {
        auto r = read_test_validation(with(good_row_text, c.key, c.value));
        ASSERT_FALSE(r) << c.key << " = " << c.value;
        EXPECT_EQ(r.error(), c.message) << c.key << " = " << c.value;
    }
    // No row member has a default, so ten is the only length accepted, and one fewer or one more
    // is refused with a different message.
    testing::expect_refusals(read_test_validation, {
        {R"(["T1",1,1,0,1,1,0,[0,1],2])", "invalid length 9, expected struct TestValidation with 10 elements"},
        {R"(["T1",1,1,0,1,1,0,[0,1],2,true,1])", "invalid length 11, expected fewer elements in array"},
    });

    // The same row by position. It must equal the one built in code, where the peak error is
    // calculated, so the 10 here has to match that result exactly.
    auto array_form = read_test_validation(parse(R"(["T1",5.5e6,5e6,10,2.5e6,2.4e6,4,[0,1.25],126,true])"));
    ASSERT_TRUE(array_form) << array_form.error();
    EXPECT_EQ(*array_form, row("T1", 5.5e6, 5e6, true));
}

}  // namespace
}  // namespace ketterly
