/*
 * Checks the request from the user's choices to the written text: what is refused and in which
 * order, how the target pressure is chosen, rounding, null members and reading back. saved_motor,
 * runs_with_peak and good_wants give a valid starting point and doc_of builds the document; the
 * document tests change what they are about. The two runs carry different designations and end
 * throats, so a test can tell which run a value came from. Ids and times are fixed, so no result
 * depends on the clock or the process.
 */
#include "case_link/case_request.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ballistics/test_motors.hpp"
#include "case_link/case_id.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

// Lowercase hex digits after the prefix; a later test puts capitals in their place and expects a
// refusal.
constexpr const char* kDesignId = "ktd_0123456789abcdef01234567";

Wants good_wants(std::string rate_for = "limit") { return Wants{"snap_ring", "6061-T6", "metric", 0.0, rate_for}; }

// With this limit and ambient, a target at the limit is 6000000 - 101325 = 5898675 Pa gauge before
// rounding.
Motor saved_motor() {
    Motor m = test_motors::bates_motor(2);
    m.id = kDesignId;
    m.revision = 3;
    m.content_sha256 = std::string(64, 'a');
    m.limits.max_pressure = 6.0e6;
    m.limits.ambient_pressure = 101325.0;
    return m;
}

// Leaving erosive_peak out stands for a design with no prediction run. The liner has a burn end
// but no stations.
CaseLoadsInputs runs_with_peak(double standard_peak, std::optional<double> erosive_peak = std::nullopt) {
    CaseLoadsInputs runs;
    runs.simulation.summary.peak_pressure = standard_peak;
    runs.simulation.summary.throat_d = 0.01;
    runs.simulation.summary.throat_d_end = 0.0105;
    runs.simulation.summary.initial_port_throat = 4.0;
    runs.simulation.summary.designation = "H100";
    runs.liner.burn_end = 2.0;
    if (erosive_peak) {
        PredictionResult p;
        p.method = "M-TL";
        p.summary.peak_pressure = *erosive_peak;
        p.summary.designation = "H110";
        p.summary.throat_d_end = 0.011;
        runs.prediction = p;
    }
    return runs;
}

// A refusal fails the test with its sentence and gives back a null Json, so that an empty result
// is not dereferenced.
Json doc_of(const Motor& m, const CaseLoadsInputs& runs, const Wants& w) {
    auto doc = build_case_request_doc(m, std::nullopt, runs, w, {"wnq_20261217T184500_000001", "2026-12-17T18:45:00Z", "0.34.0"});
    EXPECT_TRUE(doc.ok()) << doc.error();
    return doc.ok() ? *doc : Json();
}

TEST(CaseChoices, EachChoiceIsCheckedInOrderWithItsOwnSentence) {
    struct Case {
        Wants wants;
        std::optional<std::string> message;
    };
    // The last row has five bad values and must still give the closure sentence, as the closure is
    // tested first. 9.99 and 10.0 lie on either side of the upper bound, which is itself refused.
    const Case cases[] = {
        {good_wants(), std::nullopt},
        {{"compare", "7075-T73", "imperial", 9.99, "peak"}, std::nullopt},
        {{"Snap_ring", "6061-T6", "metric", 0.0, "limit"}, "Snap_ring is not a closure style Wendle designs."},
        {{"screws", "steel", "metric", 0.0, "limit"}, "steel is not a tube material Wendle offers."},
        {{"screws", "6061-T6", "SI", 0.0, "limit"}, "SI is not imperial or metric."},
        {{"screws", "6061-T6", "metric", -0.001, "limit"}, "The spacer allowance must be from 0 up to 10 m."},
        // A value of 10 m or more is not below zero: the sentence names the range.
        {{"screws", "6061-T6", "metric", 10.0, "limit"}, "The spacer allowance must be from 0 up to 10 m."},
        {{"screws", "6061-T6", "metric", std::nan(""), "limit"}, "The spacer allowance must be from 0 up to 10 m."},
        {{"screws", "6061-T6", "metric", 0.0, "meop"}, "meop is not limit or peak."},
        {{"bad", "bad", "bad", -1.0, "bad"}, "bad is not a closure style Wendle designs."},
    };
    for (const Case& c : cases) EXPECT_EQ(check_case_choices(c.wants), c.message) << c.wants.retention;
}

TEST(CaseChoices, ReadFromObjectOrArrayWithTheSpacerDefaulted) {
    // The unknown key "extra" must be ignored, and the absent spacer_allowance must come out as 0.
    auto from_object = read_wants(*parse_json(
        R"({"retention":"screws","material":"7075-T6","hardware":"imperial","rate_for":"peak","extra":1})"));
    ASSERT_TRUE(from_object.ok()) << from_object.error();
    EXPECT_EQ(*from_object, (Wants{"screws", "7075-T6", "imperial", 0.0, "peak"}));
    // Position alone decides here: the integer 2 is the fourth value and reads as the double 2.0.
    auto from_array = read_wants(*parse_json(R"(["screws","7075-T6","imperial",2,"peak"])"));
    ASSERT_TRUE(from_array.ok()) << from_array.error();
    EXPECT_EQ(from_array->spacer_allowance, 2.0);
    // rate_for has no default, so leaving it out must fail with an error that names it.
    auto missing = read_wants(*parse_json(R"({"retention":"screws","material":"7075-T6","hardware":"imperial"})"));
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("rate_for"), std::string::npos) << missing.error();
}

TEST(CaseRequestId, OnlyTheLowTwentyFourBitsOfTheSeedCount) {
    // The seed is 2^24 + 1; keeping the low 24 bits leaves 1, written 000001.
    EXPECT_EQ(case_request_id("2026-12-17T18:45:00", (1u << 24) + 1), "wnq_20261217T184500_000001");
    // A prefix of 4 characters, 15 of date and time, an underscore and 6 for the seed make 26.
    EXPECT_EQ(case_request_id("2026-12-17T18:45:00", 0).size(), 26u);
    // A clock before 1970 gives the seed 0 whatever the process id.
    EXPECT_EQ(case_request_seed(-5, 0x1234), 0u);
    // 0.25 s into the second is 250,000,000 ns.
    EXPECT_EQ(case_request_seed(17'000'000'000'000'000LL + 2'500'000, 0), 250'000'000u);
    // The process id is mixed in by XOR, so two processes that start in the same tick still get
    // different seeds.
    EXPECT_EQ(case_request_seed(2'500'000, 7), 250'000'000u ^ 7u);
}

// 2.000004 loses its seventh digit and becomes 2.0, while 1101325 lies exactly halfway and goes up
// to 1101330.
TEST(CaseRequestDoc, MeasuresKeepSixDigitsWithHalvesAwayFromZeroAndTinyValuesStayFinite) {
    CaseLoadsInputs runs = runs_with_peak(5.0e6);
    runs.simulation.summary.avg_thrust = 123.4567;
    runs.simulation.summary.isp = 2.000004;
    runs.simulation.summary.total_impulse = 0.0123456789;
    runs.simulation.summary.peak_thrust = 1'101'325.0;
    // Scaling 1e-310 up to six whole digits takes a factor of 10^315, beyond the largest double of
    // about 1.8e308, so a plain multiply, round and divide would not give a finite number.
    runs.liner.burn_end = 1e-310;
    const Json doc = doc_of(saved_motor(), runs, good_wants());
    const Json& perf = doc.at("performance");
    EXPECT_DOUBLE_EQ(perf.at("avg_thrust").get<double>(), 123.457);
    EXPECT_EQ(perf.at("isp").get<double>(), 2.0);
    EXPECT_DOUBLE_EQ(perf.at("total_impulse").get<double>(), 0.0123457);
    EXPECT_EQ(perf.at("peak_thrust").get<double>(), 1'101'330.0);
    const double tiny = doc.at("liner").at("standard").at("burn_end").get<double>();
    EXPECT_TRUE(std::isfinite(tiny) && tiny > 0.0) << tiny;
}

TEST(CaseRequestDoc, UnsavedDesignIsRefusedButBadChoicesComeFirst) {
    Motor unsaved = saved_motor();
    unsaved.id.reset();
    const CaseLoadsInputs runs = runs_with_peak(5e6);
    auto r = build_case_request_doc(unsaved, std::nullopt, runs, good_wants(), {"id", "t", "v"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Save the design first: Wendle links the case to the design's id.");
    Motor bad_id = saved_motor();
    // The right length but with capital letters: an id has to be well formed, not merely present.
    bad_id.id = "ktd_0123456789ABCDEF01234567";
    EXPECT_FALSE(build_case_request_doc(bad_id, std::nullopt, runs, good_wants(), {"id", "t", "v"}).ok());
    // Both refusals apply here, so the closure sentence shows that the choices are judged before
    // the id. The empty stamp plays no part.
    auto choices = build_case_request_doc(unsaved, std::nullopt, runs, {"x", "6061-T6", "metric", 0, "limit"}, {});
    ASSERT_FALSE(choices.ok());
    EXPECT_EQ(choices.error(), "x is not a closure style Wendle designs.");
}

TEST(CaseRequestDoc, TargetFollowsRateForAndTheOwnLimit) {
    struct Case {
        double own_limit;
        double standard_peak;
        std::optional<double> erosive_peak;
        const char* rate_for;
        double meop_target;  // gauge, to six digits with halves away from zero
        const char* basis;
    };
    // In turn: a limit equal to the peak holds; a limit below it gives way; equal peaks name the
    // standard run; a higher erosive peak sets the peak target; and a higher erosive peak also
    // overrides the limit. The last row is 6500000 - 101325 = 6398675, written as 6398680.
    const Case cases[] = {
        {6.0e6, 6.0e6, std::nullopt, "limit", 5898680, "Ketterly's pressure limit, gauge"},
        {5.0e6, 6.0e6, std::nullopt, "limit", 5898680, "the predicted peak, which is over Ketterly's pressure limit, gauge"},
        {6.0e6, 5.0e6, 5.0e6, "peak", 4898680, "the standard simulation's peak, gauge"},
        {6.0e6, 5.0e6, 5.5e6, "peak", 5398680, "the erosive prediction's peak, gauge"},
        {6.0e6, 5.0e6, 6.5e6, "limit", 6398680, "the predicted peak, which is over Ketterly's pressure limit, gauge"},
    };
    for (const Case& c : cases) {
        Motor m = saved_motor();
        m.limits.max_pressure = c.own_limit;
        const Json doc = doc_of(m, runs_with_peak(c.standard_peak, c.erosive_peak), good_wants(c.rate_for));
        const Json& p = doc.at("pressure");
        EXPECT_EQ(p.at("meop_target").get<double>(), c.meop_target) << c.basis;
        EXPECT_EQ(p.at("meop_target_basis"), c.basis);
        // The reported limit stays the design's own even in the rows where the target has moved up
        // to the peak.
        EXPECT_DOUBLE_EQ(p.at("limit").get<double>(), c.own_limit);
    }
}

TEST(CaseRequestDoc, OwnLimitKeptBesideALinkedCaseRatingIsWhatIsAskedFor) {
    Motor m = saved_motor();
    m.case_ref = CaseRef{"wcc_0123456789abcdef01234567", 4, "Tube"};
    m.limits.max_pressure = 1'101'325.0;  // the case's rating in force
    // The own limit is far from the rating of 1101325 above, so picking the wrong one would show
    // at once.
    m.case_limits = CaseLimits{"wcc_0123456789abcdef01234567", 6.0e6, Json::object()};
    const Json doc = doc_of(m, runs_with_peak(5.0e6), good_wants("limit"));
    EXPECT_DOUBLE_EQ(doc.at("pressure").at("limit").get<double>(), 6.0e6);
    // Compares by key, which catches a name and revision mixed up on the way from CaseRef to the
    // document.
    EXPECT_EQ(doc.at("case"), (Json{{"id", "wcc_0123456789abcdef01234567"}, {"name", "Tube"}, {"revision", 4}}));
    // An own limit of 0 is no limit: the design's limit counts.
    m.case_limits->own_max_pressure = 0.0;
    // The 5.0e6 peak is above this limit, yet "limit" still reports the limit itself, rounded from
    // 1101325.
    EXPECT_EQ(doc_of(m, runs_with_peak(5.0e6), good_wants()).at("pressure").at("limit").get<double>(), 1'101'330.0);
}

TEST(CaseRequestDoc, WithoutPredictionTheErosiveMembersAreNullAndKeysAreSorted) {
    Motor m = saved_motor();
    const Json doc = doc_of(m, runs_with_peak(5.0e6), good_wants());
    // An absent value has to be there as null: at throws for a key that was left out.
    EXPECT_TRUE(doc.at("case").is_null());
    EXPECT_TRUE(doc.at("motor").at("file").is_null());
    EXPECT_TRUE(doc.at("pressure").at("peak_erosive").is_null());
    EXPECT_TRUE(doc.at("pressure").at("erosive_method").is_null());
    EXPECT_TRUE(doc.at("liner").at("erosive").is_null());
    EXPECT_TRUE(doc.at("nozzle").at("div_half_angle").is_null());
    EXPECT_EQ(doc.at("performance").at("designation"), "H100");
    // With no prediction, the standard run's end throat is wider than its 0.01 start and is the
    // one reported.
    EXPECT_DOUBLE_EQ(doc.at("nozzle").at("throat_d_end").get<double>(), 0.0105);
    EXPECT_EQ(doc.at("loads_file"), std::string("CaseLoads/") + kDesignId + ".json");
    EXPECT_EQ(doc.at("format"), "brennock.case-request");
    EXPECT_EQ(doc.at("column").at("grain_count"), 2);
    EXPECT_DOUBLE_EQ(doc.at("column").at("stack_length").get<double>(), 0.2);
    // The port of 4 throat areas at a 10 mm throat is 20 mm across.
    EXPECT_DOUBLE_EQ(doc.at("column").at("aft_port_d").get<double>(), 0.02);
    // Just the mode text is expected, not the whole sizing object.
    EXPECT_EQ(doc.at("nozzle").at("sizing"), "fixed");

    const std::string text = case_request_text(doc);
    EXPECT_TRUE(text.ends_with("}\n"));
    // Byte order puts t before z, so notes comes ahead of nozzle; in the next check d comes before
    // e.
    EXPECT_LT(text.find("\"notes\""), text.find("\"nozzle\""));
    EXPECT_LT(text.find("\"throat_d_end\""), text.find("\"throat_erosion\""));
    // Pins the two-space indent and the explicit null in the text itself.
    EXPECT_NE(text.find("\n  \"case\": null,"), std::string::npos) << text.substr(0, 200);
}

// The prediction's end throat of 0.011 is wider than the standard 0.0105, and its designation
// replaces H100.
TEST(CaseRequestDoc, ErosivePredictionRaisesPeakAndThroatAndNamesItsMethod) {
    const Json doc = doc_of(saved_motor(), runs_with_peak(5.0e6, 5.5e6), good_wants("peak"));
    EXPECT_EQ(doc.at("pressure").at("erosive_method"), "M-TL");
    EXPECT_DOUBLE_EQ(doc.at("pressure").at("peak_erosive").get<double>(), 5.5e6);
    EXPECT_DOUBLE_EQ(doc.at("nozzle").at("throat_d_end").get<double>(), 0.011);
    EXPECT_EQ(doc.at("performance").at("designation"), "H110");
    EXPECT_TRUE(doc.at("liner").at("erosive").is_object());
}

TEST(LinerSummary, EarliestFirstStationAndLongestLaterStation) {
    // Neither station is ever uncovered, so burn_end is the only member with a number.
    LinerExposure never;
    never.z = {0.1, 0.2};
    never.r_case = {0.02, 0.02};
    never.touch_web = {0.01, 0.01};
    never.exposed_at = {std::nullopt, std::nullopt};
    never.end_exposed_at = {std::nullopt, std::nullopt};
    never.burn_end = 2.5;
    EXPECT_EQ(liner_exposure_summary(never), (Json{{"burn_end", 2.5},
                                                   {"first_exposed_t", nullptr},
                                                   {"first_exposed_z", nullptr},
                                                   {"longest_exposed_s", nullptr},
                                                   {"longest_exposed_z", nullptr}}));

    // The first station is bare from 1.5 s, the second from the earlier of 2.0 and 1.5, so both
    // stay bare for 2.5 - 1.5 = 1.0 s. The ties are broken in opposite ways: the earliest time
    // keeps the first station, the longest duration the last.
    LinerExposure two = never;
    two.exposed_at = {1.5, 2.0};
    two.end_exposed_at = {std::nullopt, 1.5};  // the second station's end face uncovers it as early
    const Json s = liner_exposure_summary(two);
    EXPECT_EQ(s.at("first_exposed_t"), 1.5);
    EXPECT_EQ(s.at("first_exposed_z"), 0.1);   // first of equal times
    EXPECT_EQ(s.at("longest_exposed_s"), 1.0);
    EXPECT_EQ(s.at("longest_exposed_z"), 0.2);  // later of equal durations
}

// The declaration that writes the request reads it back to the same bytes,
// and refuses what is not one in a sentence.
TEST(CaseRequestDoc, ReadsBackByItsOwnDeclaration) {
    Motor m = saved_motor();
    m.case_ref = CaseRef{"wcc_0123456789abcdef01234567", 4, "Tube"};
    const std::string text = case_request_text(doc_of(m, runs_with_peak(5.0e6, 5.5e6), good_wants("peak")));
    // A UTF-8 byte order mark in front of the text must not stop the reading.
    auto back = read_case_request_document("\xEF\xBB\xBF" + text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->case_link->name, "Tube");
    EXPECT_EQ(back->wants, good_wants("peak"));
    // Comparing whole texts catches a lost member, a changed number or a misplaced key in one
    // check.
    EXPECT_EQ(case_request_text(to_value(write_case_request_document(*back))), text);

    // Each row gets one step further: wrong format, then a version too high, then a version that
    // is not an integer, then a good envelope with members missing. In the last, null is accepted
    // for case, so column is the first field reported.
    const std::pair<std::string, std::string> refused[] = {
        {R"({"format":"brennock.case-loads","version":1})", "It is not a case request."},
        {R"({"format":"brennock.case-request","version":2})", "It is a case request from a newer Ketterly (version 2)."},
        {R"({"format":"brennock.case-request","version":1.0})", "It is a case request with no version Ketterly knows."},
        {R"({"format":"brennock.case-request","version":1,"case":null})",
         "It is a case request that cannot be read: missing field `column`."},
    };
    for (const auto& [text_in, sentence] : refused) {
        auto read = read_case_request_document(text_in);
        // An input accepted by mistake shows up as "read" beside the sentence expected.
        EXPECT_EQ(read ? std::string("read") : read.error(), sentence) << text_in;
    }
}

}  // namespace
}  // namespace ketterly
