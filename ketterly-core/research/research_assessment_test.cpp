/*
 * Checks the grading through its compact JSON, so a single string comparison covers the standing,
 * the reasons and their order, and the propellant match. The large table starts mostly from a
 * sample that passes each stage and spoils one or more things in it, which shows where the grading
 * stops. The other tests read the baseline in its two accepted forms and run a design's whole
 * list. A reworded reason in the assessment has to be changed here as well.
 */
#include "research/research_assessment.hpp"

#include <gtest/gtest.h>

#include "json/write.hpp"
#include "design/testdata/research_samples.hpp"

namespace ketterly {
namespace {

// The sample's model has to be among these ids, or the rows built on it would stop at unavailable
// before reaching the check they are about.
constexpr std::string_view kModels[] = {"lenoir_robillard", "king", "mukunda_paul", "ma_2020"};

// The id and the default revision are those of the sample result, so the match is "same" unless a
// row changes one side. Passing nullopt gives a design whose propellant has an id but no revision.
Propellant design_propellant(std::optional<uint32_t> revision = 3) {
    Propellant p;
    p.id = "prop-1";
    p.revision = revision;
    return p;
}

// A modeled result that passes every test, with the design's propellant and
// revision.
ResearchResult trusted() { return testing::validated_bench_a_result(); }

// Peak pressure, average pressure and peak flux, in that order. The peak lies exactly on the
// sample's upper limit of 12 MPa, which has to count as inside.
const BaselineRange kAtBound{12e6, 8e6, 650};

std::string assessed(const ResearchResult& r, const Propellant& p, const std::optional<BaselineRange>& b) {
    return to_compact(write_research_assessment(assess_research_result(r, p, b, kModels)));
}

TEST(ResearchAssessment, StandingsAndReasonsFollowTheirOrder) {
    struct Case {
        const char* what;
        ResearchResult result;
        Propellant propellant;
        std::optional<BaselineRange> baseline;
        const char* expected;
    };
    // Applies a change to a fresh copy of the sample, so no row sees another row's edit.
    auto with = [](auto change) {
        ResearchResult r = trusted();
        change(r);
        return r;
    };
    // The first two rows pin the limit: a peak of 12e6 is validated and one pascal more is not.
    // The demonstration row has a peak of 20e6, yet expects no word about pressure, because the
    // range is not looked at once an earlier reason stands.
    const Case cases[] = {
        {"at the validated maximum", trusted(), design_propellant(), kAtBound,
         R"({"state":{"state":"validated_within_scope","scope":"AP/HTPB up to 12 MPa"},"propellant_match":"same"})"},
        {"one pascal above it", trusted(), design_propellant(), BaselineRange{12e6 + 1, 8e6, 650},
         R"({"state":{"state":"research_only","reasons":["the design's peak pressure is above its validated range"]},"propellant_match":"same"})"},
        {"no baseline", trusted(), design_propellant(), std::nullopt,
         R"({"state":{"state":"research_only","reasons":["the design does not simulate, so its range cannot be checked"]},"propellant_match":"same"})"},
        {"design propellant without a revision", trusted(), design_propellant(std::nullopt), kAtBound,
         R"({"state":{"state":"research_only","reasons":["it was produced for another revision of this propellant"]},"propellant_match":"other_revision"})"},
        {"measured, with nothing else",
         with([](ResearchResult& r) {
             // Wiping the result leaves it without model, data or validation, and the row gives no
             // baseline either. It still comes out as measured, and its match is still worked out:
             // "other" against "prop-1" is different.
             r = ResearchResult{};
             r.kind = ResultKind::measured;
             r.propellant = {"other", 1, "X"};
         }),
         design_propellant(), std::nullopt, R"({"state":{"state":"measured"},"propellant_match":"different"})"},
        {"no model and no data",
         with([](ResearchResult& r) {
             // Thrust is the sample's only data, so clearing it is enough for the second reason.
             // Both reasons are expected, the model's first.
             r.model.reset();
             r.thrust.clear();
         }),
         design_propellant(), kAtBound,
         R"({"state":{"state":"unavailable","reasons":["it does not say which model produced it","it holds no data"]},"propellant_match":"same"})"},
        {"model id in another case", with([](ResearchResult& r) { r.model = "Lenoir_Robillard"; }),
         design_propellant(), kAtBound,
         R"({"state":{"state":"unavailable","reasons":["its model \"Lenoir_Robillard\" is not in Ketterly's registry"]},"propellant_match":"same"})"},
        {"demonstration data, range not checked", with([](ResearchResult& r) { r.demonstration = true; }),
         design_propellant(), BaselineRange{20e6, 8e6, 650},
         R"({"state":{"state":"research_only","reasons":["it is synthetic demonstration data"]},"propellant_match":"same"})"},
        {"a reference of spaces only", with([](ResearchResult& r) { r.validation->evidence[0].reference = " \u00a0 "; }),
         design_propellant(), kAtBound,
         R"({"state":{"state":"research_only","reasons":["its validation lists no evidence with a reference"]},"propellant_match":"same"})"},
        {"no range and a result without an id",
         with([](ResearchResult& r) {
             // Two independent checks fail here, so both are reported: the emptied range by the
             // validation check and the missing id by the propellant match.
             r.validation->applicability = {};
             r.propellant.id.reset();
         }),
         design_propellant(), kAtBound,
         R"({"state":{"state":"research_only","reasons":["its validation states no applicability range","it cannot be matched to this design's propellant"]},"propellant_match":"unknown"})"},
        {"not reviewed", with([](ResearchResult& r) { r.validation->reviewed_on = "  "; }), design_propellant(),
         kAtBound,
         R"({"state":{"state":"research_only","reasons":["its validation has not been recorded as reviewed"]},"propellant_match":"same"})"},
        {"no validation", with([](ResearchResult& r) { r.validation.reset(); }), design_propellant(), kAtBound,
         R"({"state":{"state":"research_only","reasons":["no validation evidence is recorded"]},"propellant_match":"same"})"},
        {"every bound broken",
         with([](ResearchResult& r) {
             // Together with the peak of 13e6 over 12e6, this breaks all three limits: the average
             // of 8e6 is under 9e6, and the flux of 650 is over 600. The lower limit fails
             // although the peak is above it, because it is held against the average.
             r.validation->applicability.min_pressure = 9e6;
             r.validation->applicability.max_mass_flux = 600;
             // A record without frames adds no data, but it takes none away either: the thrust
             // still counts, so the row gets as far as the range check.
             r.along_core = AlongCore{};
         }),
         design_propellant(), BaselineRange{13e6, 8e6, 650},
         R"({"state":{"state":"research_only","reasons":["the design's peak pressure is above its validated range","the design's average pressure is below its validated range","the design's peak mass flux is above its validated range"]},"propellant_match":"same"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(assessed(c.result, c.propellant, c.baseline), c.expected) << c.what;
}

TEST(ResearchAssessment, BaselineReadsAsObjectOrThreeNumbers) {
    // The keys are out of member order and "x" is unknown, and neither matters for an object. The
    // array below has no keys, so there the position alone decides.
    const auto object = read_baseline_range(Json::parse(R"({"peak_flux":650,"avg_pressure":8000000,"peak_pressure":12000000,"x":1})"));
    const auto array = read_baseline_range(Json::parse("[12000000, 8000000, 650]"));
    ASSERT_TRUE(object) << object.error();
    ASSERT_TRUE(array) << array.error();
    EXPECT_EQ(object->peak_pressure, array->peak_pressure);
    EXPECT_EQ(object->avg_pressure, array->avg_pressure);
    EXPECT_EQ(object->peak_flux, array->peak_flux);

    // Each row pairs an input with a piece of its refusal. An array has to hold exactly three
    // numbers, so two and four are both refused. The object with only an average lacks two
    // members, and the one named is the first in member order, peak_pressure.
    const std::pair<const char*, const char*> refusals[] = {
        {"[12000000, 8000000]", "invalid length 2, expected struct BaselineRange with 3 elements"},
        {"[1, 2, 3, 4]", "invalid length 4, expected fewer elements in array"},
        {R"({"avg_pressure":1})", "missing field `peak_pressure`"},
        {R"({"peak_pressure":1,"avg_pressure":"x","peak_flux":2})", "invalid type"},
        {"true", "expected struct BaselineRange"},
    };
    for (const auto& [text, expected] : refusals) {
        const auto r = read_baseline_range(Json::parse(text));
        // Stops the test if the text was accepted after all, since the next line reads the error,
        // which only a refusal has.
        ASSERT_FALSE(r) << text;
        EXPECT_NE(r.error().find(expected), std::string::npos) << text << ": " << r.error();
    }
}

TEST(ResearchAssessment, EveryResultOfTheListInOrder) {
    Motor motor;
    motor.propellant = design_propellant();
    // A design without results is written as an empty array, not as null.
    EXPECT_EQ(to_compact(write_research_assessments(assess_research(motor, kAtBound, kModels))), "[]");
    ResearchResult measured;
    measured.kind = ResultKind::measured;
    // Two different standings in a known order, so that a swapped list would fail below.
    motor.research = {trusted(), measured};
    const auto list = assess_research(motor, kAtBound, kModels);
    // Stops the test on a wrong count, because the lines after it index both items.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].standing, ResearchStanding::validated_within_scope);
    EXPECT_EQ(list[1].standing, ResearchStanding::measured);
    // The bare result has no propellant id, so nothing can be compared, although the design has
    // one.
    EXPECT_EQ(list[1].propellant_match, PropellantMatch::unknown);
}

}  // namespace
}  // namespace ketterly
