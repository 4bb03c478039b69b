/*
 * Sizes one reference design for the worked-example propellant, turns it into an ordinary motor,
 * and checks the exit diameter, the grains, the limits, the notes and a round trip through JSON.
 */
#include "reference/reference_motor.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "design/motor_json.hpp"
#include "json/write.hpp"
#include "reference/reference_test_support.hpp"

namespace ketterly {
namespace {

TEST(ReferenceMotor, TheInstanceAsADesign) {
    const Propellant p = test_support::worked_example_propellant();
    // The three empty members leave hardware, targets and run unset, so the placeholder profile
    // and a single default target apply, and N1 is the nozzle to expect.
    auto inst = size_reference_motor(p, {"REF-EB-50-HI", {}, {}, {}});
    ASSERT_TRUE(inst);
    const ReferenceNozzle& n1 = inst->nozzles.at(0);
    struct Case {
        double ratio;
        double exit;
    };
    // The exit is the throat times the square root of the ratio: 8 gives about 2.83 and 4 gives 2.
    // Ratios below 1, and NaN, count as 1.
    const Case cases[] = {{8, n1.throat_d_m * 2.8284271247461903}, {4, 2 * n1.throat_d_m},
                          {0.5, n1.throat_d_m},                      {0, n1.throat_d_m},
                          {-3, n1.throat_d_m},                        {NAN, n1.throat_d_m}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(instance_as_motor(*inst, p, n1, c.ratio).nozzle.exit_d, c.exit) << c.ratio;

    const Motor m = instance_as_motor(*inst, p, n1, 8);
    EXPECT_EQ(m.name, "REF-EB-50-HI \u00b7 Worked \u00b7 N1");
    ASSERT_EQ(m.grains.size(), 3u);
    for (const Grain& g : m.grains) {
        EXPECT_EQ(g.od, 0.05);
        EXPECT_DOUBLE_EQ(g.length, 0.08225);
        EXPECT_FALSE(g.inhibit_top || g.inhibit_bottom);
        ASSERT_EQ(g.sections.size(), 1u);
        EXPECT_EQ(g.sections[0].start.core_d, 0.0145);
        EXPECT_FALSE(g.sections[0].end);
    }
    EXPECT_EQ(m.limits.max_pressure, inst->allowable_pa);
    EXPECT_EQ(m.limits.max_mass_flux, 700.0);
    EXPECT_EQ(m.revision, 0u);
    EXPECT_FALSE(m.id);
    EXPECT_TRUE(m.notes.starts_with("Generated from reference design REF-EB-50-HI (Erosive characterization). "));
    // Guards the joining of blockers and cautions, which puts a space between sentences and none
    // after the last.
    EXPECT_FALSE(m.notes.ends_with(" "));
    // The design reads back as the same design.
    auto back = read_motor(to_value(write_motor(m)));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, m);
}

}  // namespace
}  // namespace ketterly
