/*
 * Builds sheets from one small made-up motor and checks the numbers against the sentences. The
 * same instance is written for metric and imperial pages and with metric and inch drills, to show
 * that page units and drill units are chosen separately while the stored numbers stay in
 * millimetres and grams.
 */
#include "reference/build_sheet.hpp"

#include <gtest/gtest.h>

#include "json/write.hpp"
#include "reference/reference_test_support.hpp"

namespace ketterly {
namespace {

ReferenceInstance two_nozzles() {
    ReferenceInstance inst;
    inst.design_id = "REF-EB-50-HI";
    inst.segments = 3;
    inst.seg_len_m = 0.08225;
    inst.grain_od_m = 0.05;
    inst.core_d_m = 0.0145;
    inst.hardware = placeholder_hardware();
    // Agrees with the other figures: three segments of 82.25 mm and two gaps of 3 mm make 252.75
    // mm. build_sheet takes this total as given and doesn't add it up.
    inst.total_grain_len_m = 0.25275;
    inst.grain_mass_kg = 0.123456;
    inst.taps = {"head", "aft"};
    inst.worst_p_pa = 7.4e6;
    // 10 MPa over 1.5 is 6.666... MPa, which makes the rounding to 6.67 visible.
    inst.allowable_pa = 1e7 / 1.5;
    ReferenceNozzle n1;
    n1.id = "N1";
    n1.throat_d_m = 0.00714;
    ReferenceNozzle n3 = n1;
    n3.id = "N3";
    n3.throat_d_m = 0.0125;
    inst.nozzles = {n1, n3};
    return inst;
}

TEST(BuildSheet, NumbersStayWholeAndTextsRound) {
    const ReferenceInstance inst = two_nozzles();
    const BuildSheet sheet = build_sheet(inst);
    const std::string json = to_compact(write_build_sheet(sheet));
    // The comma in the searched text marks the end of the number, so 123.456 with further digits
    // would not match. The sentence for the same mass says only "123 g".
    EXPECT_NE(json.find("\"expected_mass_g\":123.456,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"throats_mm\":[7.14,12.5]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"segment_gap_mm\":3.0,"), std::string::npos) << json;
    EXPECT_EQ(sheet.steps[0], "Cast 3 segments, 82.2 mm long, 50.0 mm OD, on a 14.5 mm mandrel.");
    EXPECT_EQ(sheet.steps[1],
              "Measure every segment: mass to 0.1 g, and OD, core and length with calipers, three readings each. "
              "Expected total 123 g.");
    EXPECT_EQ(sheet.steps[3], "Space the segments 3.0 mm apart.");
    EXPECT_EQ(sheet.steps[5], "Drill the throats: N1 at 7.1 mm, N3 at 12.5 mm.");
    EXPECT_EQ(sheet.safety[2], "The worst model predicts 7.40 MPa at ignition against an allowable of 6.67 MPa.");
    ASSERT_EQ(sheet.tap_positions.size(), 2u);
    EXPECT_TRUE(sheet.tap_positions[0].starts_with("Head: "));
    EXPECT_TRUE(sheet.tap_positions[1].ends_with("(253 mm from the head end)."));
    // rfind with position 0 can match only at the start, which makes this a check of the opening
    // members. The purpose was not set in the instance, so it shows the default.
    EXPECT_EQ(json.rfind("{\"design_id\":\"REF-EB-50-HI\",\"purpose\":\"base_rate\",", 0), 0u) << json;
}

TEST(BuildSheet, TheWordsFollowThePagesUnitsAndTheThroatsTheirDrills) {
    ReferenceInstance inst = two_nozzles();
    const BuildSheet metric_drills = build_sheet(inst, UnitSystem::imperial);
    // 82.25 mm over 25.4 is 3.238 in. The inches come from the stored metres and not from the
    // rounded 82.2 mm, which would give 3.236.
    EXPECT_EQ(metric_drills.steps[0], "Cast 3 segments, 3.238 in long, 1.969 in OD, on a 0.571 in mandrel.");
    EXPECT_EQ(metric_drills.steps[1],
              "Measure every segment: mass to 0.005 oz, and OD, core and length with calipers, three readings each. "
              "Expected total 0.2722 lb (4.355 oz).");
    EXPECT_EQ(metric_drills.steps[3], "Space the segments 0.118 in apart.");
    EXPECT_NE(metric_drills.steps[4].find("24 hours at 68 to 77 °F,"), std::string::npos);
    // The placeholder's 0.1 mm step is a metric drill set: its sizes are in mm,
    // each followed by the page's inches, which the nozzle table gives.
    EXPECT_EQ(metric_drills.steps[5], "Drill the throats: N1 at 7.1 mm (0.281 in), N3 at 12.5 mm (0.492 in).");
    EXPECT_EQ(metric_drills.safety[2], "The worst model predicts 1073 psi at ignition against an allowable of 967 psi.");
    EXPECT_TRUE(metric_drills.tap_positions[1].ends_with("(9.95 in from the head end)."));
    // The numbers for other programs stay in millimetres and grams.
    EXPECT_EQ(metric_drills.segment_length_mm, inst.seg_len_m * 1000.0);
    // Exact equality of doubles holds because the expected side does the same multiplication by
    // 1000 as build_sheet.
    EXPECT_EQ(metric_drills.expected_mass_g, inst.grain_mass_kg * 1000.0);

    // Sixty-fourths of an inch are an inch drill set, in either system.
    inst.hardware.drill_increment_m = 0.0254 / 64;
    // Only the drill step has changed, to about 0.397 mm, and the inches now come first with the
    // page's millimetres in brackets. On the imperial page below, drills and page agree and the
    // bracket goes.
    EXPECT_EQ(build_sheet(inst, UnitSystem::si).steps[5],
              "Drill the throats: N1 at 0.281 in (7.1 mm), N3 at 0.492 in (12.5 mm).");
    EXPECT_EQ(build_sheet(inst, UnitSystem::imperial).steps[5], "Drill the throats: N1 at 0.281 in, N3 at 0.492 in.");
}

}  // namespace
}  // namespace ketterly
