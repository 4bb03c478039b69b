#include "reference/build_sheet.hpp"

#include <gtest/gtest.h>

#include "json/write.hpp"
#include "reference/reference_test_support.hpp"

namespace ketterly {
namespace {

TEST(BuildSheet, NumbersStayWholeAndTextsRound) {
    ReferenceInstance inst;
    inst.design_id = "REF-EB-50-HI";
    inst.segments = 3;
    inst.seg_len_m = 0.08225;
    inst.grain_od_m = 0.05;
    inst.core_d_m = 0.0145;
    inst.hardware = placeholder_hardware();
    inst.total_grain_len_m = 0.25275;
    inst.grain_mass_kg = 0.123456;
    inst.taps = {"head", "aft"};
    inst.worst_p_pa = 7.4e6;
    inst.allowable_pa = 1e7 / 1.5;
    ReferenceNozzle n1;
    n1.id = "N1";
    n1.throat_d_m = 0.00714;
    ReferenceNozzle n3 = n1;
    n3.id = "N3";
    n3.throat_d_m = 0.0125;
    inst.nozzles = {n1, n3};
    const BuildSheet sheet = build_sheet(inst);
    const std::string json = to_compact(write_build_sheet(sheet));
    EXPECT_NE(json.find("\"expected_mass_g\":123.456,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"throats_mm\":[7.14,12.5]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"segment_gap_mm\":3.0,"), std::string::npos) << json;
    EXPECT_EQ(sheet.steps[0], "Cast 3 segments, 82.2 mm long, 50.0 mm OD, on a 14.5 mm mandrel.");
    EXPECT_TRUE(sheet.steps[1].ends_with("Expected total 123 g."));
    EXPECT_EQ(sheet.steps[3], "Space the segments 3.0 mm apart.");
    EXPECT_EQ(sheet.steps[5], "Drill the throats: N1 at 7.1 mm, N3 at 12.5 mm.");
    EXPECT_EQ(sheet.safety[2], "The worst model predicts 7.40 MPa at ignition against an allowable of 6.67 MPa.");
    ASSERT_EQ(sheet.tap_positions.size(), 2u);
    EXPECT_TRUE(sheet.tap_positions[0].starts_with("Head: "));
    EXPECT_TRUE(sheet.tap_positions[1].ends_with("(253 mm from the head end)."));
    EXPECT_EQ(json.rfind("{\"design_id\":\"REF-EB-50-HI\",\"purpose\":\"base_rate\",", 0), 0u) << json;
}

}  // namespace
}  // namespace ketterly
