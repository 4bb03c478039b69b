/*
 * Holds the case check, the reader of an erosive peak and the writer of the answer to exact codes,
 * sentences and JSON text. A test starts from a sample motor and an interface with only the limits
 * it is about, runs check_case_findings, and looks its findings up by code or compares the whole
 * list. Limits a test is not about are left out or set far too high to be reached, so a new
 * finding in the check can show up in tests of another subject.
 */
#include "case_link/case_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ballistics/test_motors.hpp"
#include "case_link/case_loads.hpp"
#include "json/parse.hpp"

namespace ketterly {
namespace {

using test_motors::bates_motor;

// The result is dereferenced unchecked, so the text given must be valid JSON.
Json parse(std::string_view text) { return *parse_json(text); }

// A case with a rating and nothing else to limit the motor. It is marked proof tested because an
// untested case draws the "proof" finding, which would upset the tests that compare whole lists.
Interface rated(double meop) {
    Interface i;
    i.meop = meop;
    i.proof_tested = true;
    return i;
}

std::vector<std::string> codes(const CaseCheck& check) {
    std::vector<std::string> out;
    for (const auto& f : check.findings) out.push_back(f.code);
    return out;
}

// The pointer leads into check.findings and lasts only as long as that check. A test that assigns
// a new result to check must look its finding up again before reading it.
const CaseFinding* finding(const CaseCheck& check, std::string_view code) {
    for (const auto& f : check.findings)
        if (f.code == code) return &f;
    return nullptr;
}

TEST(CaseCheckTexts, LengthsInMillimetresPressuresInMegapascals) {
    EXPECT_EQ(length_text(0.0381), "38.1 mm");
    EXPECT_EQ(length_text(0.0102), "10.2 mm");
    EXPECT_EQ(pressure_number(6.9e6), "6.90");
}

TEST(CaseCheck, ErosivePeakIsUsedOnlyWhenHigherThanTheStandardPeak) {
    Motor m = bates_motor();
    m.limits.ambient_pressure = 100000.0;
    struct Row {
        double erosive;
        const char* source;
        std::optional<std::string> method;
    };
    // Equal peaks count as standard: the erosive peak must be strictly higher to be named. In the
    // second row 7.1 MPa absolute less 0.1 MPa ambient gives the 7.00 MPa gauge of the sentence,
    // in the first 7.0 less 0.1 gives 6.90.
    for (const Row& row : {Row{7e6, "standard", std::nullopt}, Row{7.1e6, "erosive", "M-MA"}}) {
        CaseCheckInputs in;
        in.peak_pressure = 7e6;
        in.erosive = ErosivePeak{row.erosive, "M-MA", false, std::nullopt};
        const CaseCheck check = check_case_findings(m, rated(5e6), in);
        EXPECT_EQ(check.peak_source, row.source);
        EXPECT_EQ(check.peak_method, row.method);
        EXPECT_FALSE(check.peak_remembered);
        EXPECT_DOUBLE_EQ(*check.peak_gauge, std::max(7e6, row.erosive) - 100000.0);
        const CaseFinding* p = finding(check, "pressure");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->source, row.source);
        const bool erosive = row.method.has_value();
        EXPECT_EQ(p->text.starts_with("With erosive burning (M-MA) the peak chamber pressure is 7.00 MPa gauge"),
                  erosive)
            << p->text;
        if (!erosive) EXPECT_EQ(p->text, "The peak chamber pressure is 6.90 MPa gauge, over the case's rating of "
                                         "5.00 MPa gauge.");
    }
}

TEST(CaseCheck, ThroatOpeningBeyondTheCarrier) {
    Motor m = bates_motor();
    Interface i = rated(1e9);
    // Between the 10.0 mm throat at the start, which fits, and the 10.5 mm at burnout, which does
    // not, so the finding is "throat_end" and concerns the erosion alone.
    i.nozzle_throat_max_d = 0.0102;
    CaseCheckInputs in;
    in.throat_d = 0.0100;
    in.throat_d_end = 0.0105;
    CaseCheck check = check_case_findings(m, i, in);
    const CaseFinding* f = finding(check, "throat_end");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->text, "The throat opens to 10.5 mm by burnout, and the case's nozzle carrier takes at most 10.2 mm.");
    EXPECT_FALSE(f->source.has_value());
    EXPECT_DOUBLE_EQ(*check.throat_d, 0.0105);

    // The erosive end throat of 10.6 mm now takes the place of the standard 10.5 mm, and the
    // finding carries its source and method. The throat counts here though no standard peak was
    // given to compare the erosive one with.
    in.erosive = ErosivePeak{1e6, "M-LR", false, 0.0106};
    check = check_case_findings(m, i, in);
    f = finding(check, "throat_end");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->text, "With erosive burning (M-LR) the throat opens to 10.6 mm by burnout, and the case's nozzle "
                       "carrier takes at most 10.2 mm.");
    EXPECT_EQ(f->source, "erosive");
    EXPECT_EQ(f->method, "M-LR");

    // No sizing to go by: the throat is unknown and only noted.
    m.nozzle.sizing.mode = ThroatSizingMode::peak_kn;
    check = check_case_findings(m, i, CaseCheckInputs{});
    // The whole list is compared: with an unknown throat the carrier's limit of 10.2 mm gives no
    // finding of its own.
    EXPECT_EQ(codes(check), std::vector<std::string>{"throat_unknown"});
    EXPECT_FALSE(check.throat_d.has_value());
}

TEST(CaseCheck, LimitsHoldUpToOnePartInAMillion) {
    Motor m = bates_motor(1);
    Interface i = rated(1e9);
    // The grain is wider than the bore by one part in a million, the most that is still let
    // through. Dividing the diameter, not rounding it, keeps the case right at the edge.
    i.bore_d = m.grains[0].od / 1.000001;
    i.grain_length = m.grains[0].length;
    EXPECT_TRUE(finding(check_case_findings(m, i, {}), "bore") == nullptr);
    // One and a half parts in a million is refused. On a 54 mm grain that is about 0.00008 mm,
    // which is why the sentence shows 54.0 mm for both.
    i.bore_d = m.grains[0].od / 1.0000015;
    const CaseCheck check = check_case_findings(m, i, {});
    ASSERT_NE(finding(check, "bore"), nullptr);
    EXPECT_EQ(finding(check, "bore")->text,
              "A grain is 54.0 mm across, and the case's bore (inside the liner) is 54.0 mm: it does not fit.");
    i.grain_length = 0.0381;
    EXPECT_EQ(finding(check_case_findings(m, i, {}), "length")->text,
              "The grains stack to 100.0 mm, and the case holds 38.1 mm between its closures.");
}

TEST(CaseCheck, FindingsComeInTheirFixedOrder) {
    Motor m = bates_motor();
    // A key that cannot match the hash of the design makes the remembered run stale. Its 9 MPa is
    // then not used, the peak stays the standard one, and the "erosive_missing" note appears.
    m.erosive_run = ErosiveRun{.method = "M-MA", .key = "no longer the inputs", .peak_pressure = 9e6};
    Interface i;
    i.bore_d = 0.05;
    i.grain_length = 0.1;
    i.nozzle_throat_max_d = 0.008;
    // The 5 MPa peak is far over this rating, yet no "pressure" finding is expected: a rating
    // marked as assumed gives "assumed" in its place.
    i.meop = 1e6;
    i.meop_provenance = "Assumed";
    CaseCheckInputs in;
    // Two names give two "unread" findings, in the order given here.
    in.unread = {"meop_basis", "retention"};
    in.peak_pressure = 5e6;
    const CaseCheck check = check_case_findings(m, i, in);
    EXPECT_EQ(codes(check), (std::vector<std::string>{"bore", "length", "throat", "assumed", "erosive_missing",
                                                      "unread", "unread", "proof"}));
    EXPECT_EQ(check.peak_source, "standard");  // an assumed rating still reports the peak
    // The index relies on the order just compared; a finding added earlier in the list moves this
    // one and the next.
    EXPECT_EQ(check.findings[4].text,
              "The erosive prediction (M-MA) has not been run for the design as it is now, so the rating is checked "
              "against the standard burn only. Press Predict on the Burn page, or save the design.");
    EXPECT_EQ(check.findings[5].text, "Ketterly could not read \"meop_basis\" in this case file, so what it limits is "
                                      "not checked. Save the case again in Wendle.");
    // "assumed " with a blank is not the word.
    i.meop_provenance = "assumed ";
    EXPECT_NE(finding(check_case_findings(m, i, in), "pressure"), nullptr);
}

TEST(CaseCheck, RememberedRunCountsWhileItsKeyMatchesTheDesign) {
    Motor m = bates_motor();
    const Json params = parse(R"({"k_G":0.0002})");
    // The hash is taken before the run is stored in m, so the key must still match once the design
    // holds the run.
    m.erosive_run = ErosiveRun{.method = "M-TL",
                               .params = params,
                               .key = case_loads_inputs_hash(m, "M-TL", params),
                               .peak_pressure = 8e6};
    CaseCheckInputs in;
    in.peak_pressure = 5e6;
    CaseCheck check = check_case_findings(m, rated(1e9), in);
    EXPECT_EQ(check.peak_source, "erosive");
    EXPECT_TRUE(check.peak_remembered);
    EXPECT_EQ(finding(check, "erosive_missing"), nullptr);

    // One changed grain length is enough to change the hash: the 8 MPa run is dropped, the 5 MPa
    // standard peak is used and the note returns.
    m.grains[0].length = 0.09;  // the run belongs to the design as it was
    check = check_case_findings(m, rated(1e9), in);
    EXPECT_EQ(check.peak_source, "standard");
    ASSERT_NE(finding(check, "erosive_missing"), nullptr);

    // The remembered run is still stale here. The live 6 MPa both beats the standard 5 MPa and
    // silences the note.
    in.erosive = ErosivePeak{6e6, "M-TL", false, std::nullopt};  // a live prediction replaces it
    check = check_case_findings(m, rated(1e9), in);
    EXPECT_EQ(finding(check, "erosive_missing"), nullptr);
    EXPECT_EQ(check.peak_source, "erosive");
}

TEST(CaseCheck, RatingBasisEndsThePressureText) {
    Motor m = bates_motor();
    // Without ambient pressure, absolute and gauge are the same number, so 2e6 reads as 2.00 MPa
    // in the sentence.
    m.limits.ambient_pressure = 0.0;
    Interface i = rated(1e6);
    CaseCheckInputs in;
    in.peak_pressure = 2e6;
    i.meop_basis = "";
    EXPECT_EQ(finding(check_case_findings(m, i, in), "pressure")->text,
              "The peak chamber pressure is 2.00 MPa gauge, over the case's rating of 1.00 MPa gauge ().");
    in.peak_pressure = 1e6;  // equal to the rating: no tolerance needed, none given
    EXPECT_EQ(finding(check_case_findings(m, i, in), "pressure"), nullptr);
}

TEST(ErosivePeakReader, ObjectAndArrayForms) {
    const ErosivePeak two{7e6, "M-MA", false, std::nullopt};
    EXPECT_EQ(*read_erosive_peak(parse(R"({"peak":7000000,"method":"M-MA"})")), two);
    EXPECT_EQ(*read_erosive_peak(parse(R"([7000000,"M-MA"])")), two);
    // A null end throat reads as absent, while a null "remembered" is refused below: that member
    // may be left out but not be null.
    EXPECT_EQ(*read_erosive_peak(parse(R"({"peak":1,"method":"x","remembered":true,"throat_d_end":null})")),
              (ErosivePeak{1, "x", true, std::nullopt}));
    // An array needs at least the peak and the method and takes at most four elements, hence the
    // refusals at lengths 1 and 5. The reasons are compared word for word.
    const std::pair<const char*, const char*> refusals[] = {
        {R"({"peak":1})", "missing field `method`"},
        {R"({"method":"x"})", "missing field `peak`"},
        {R"({"peak":1,"method":"x","remembered":null})", "invalid type: null, expected a boolean"},
        {R"([1])", "invalid length 1, expected struct ErosivePeak with 4 elements"},
        {R"([1,"x",false,null,2])", "invalid length 5, expected fewer elements in array"},
        {R"("x")", "invalid type: string \"x\", expected struct ErosivePeak"},
    };
    for (const auto& [text, reason] : refusals) {
        auto r = read_erosive_peak(parse(text));
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.error(), reason) << text;
    }
}

TEST(CaseCheckAnswer, MembersInOrderAndNonFiniteAsNull) {
    CaseCheck check;
    check.findings.push_back({"problem", "bore", std::numeric_limits<double>::infinity(), 0.05, "T", {}, {}});
    check.findings.push_back({"note", "erosive_missing", {}, {}, "U", {}, "M-MA"});
    check.peak_gauge = 6.9e6;
    check.peak_source = "standard";
    // Absent values are written in two ways: have, allowed and the members of the outer object
    // stay as null, while a finding's source and method are left out.
    EXPECT_EQ(write_case_check(check),
              R"({"findings":[{"level":"problem","code":"bore","have":null,"allowed":0.05,"text":"T"},)"
              R"({"level":"note","code":"erosive_missing","have":null,"allowed":null,"text":"U","method":"M-MA"}],)"
              R"("peak_gauge":6900000.0,"peak_source":"standard","peak_method":null,"peak_remembered":false,)"
              R"("throat_d":null})");
}

}  // namespace
}  // namespace ketterly
