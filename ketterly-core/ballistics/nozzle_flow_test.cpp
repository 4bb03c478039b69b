#include <gtest/gtest.h>

#include <cmath>

#include "ballistics/nozzle_flow.hpp"

namespace ketterly {
namespace {

// The momentum term of the thrust coefficient for an exit pressure ratio r.
double momentum_term(double g, double r) {
    return std::sqrt(2 * g * g / (g - 1) * std::pow(2 / (g + 1), (g + 1) / (g - 1)) *
                     (1 - std::pow(r, (g - 1) / g)));
}

TEST(NozzleFlow, TextbookIsentropicValues) {
    // gamma 1.4, Mach 2: A/A* = 1.6875, p/p0 = 0.12780.
    EXPECT_NEAR(area_ratio_at_mach(2.0, 1.4), 1.6875, 1e-12);
    EXPECT_NEAR(area_ratio_at_mach(1.0, 1.4), 1.0, 1e-15);
    EXPECT_NEAR(exit_mach_number(1.6875, 1.4), 2.0, 1e-12);
    EXPECT_NEAR(exit_pressure_ratio(1.6875, 1.4), 0.12780452546295096, 1e-12);
    // Round trip through the expansion ratio at gamma 1.2.
    const double eps = 8.0;
    const double r = exit_pressure_ratio(eps, 1.2);
    EXPECT_NEAR(expansion_area_ratio(1.0, r, 1.2), eps, 1e-9);
}

TEST(NozzleFlow, SonicExitForAreaRatioAtOrBelowOne) {
    const double g = 1.25;
    const double r_sonic = std::pow(2 / (g + 1), g / (g - 1));
    for (double eps : {1.0, 0.5}) EXPECT_DOUBLE_EQ(exit_pressure_ratio(eps, g), r_sonic);
    const double pc = 5e6, pa = 101325;
    const double expected = std::sqrt(2 * g * g / (g - 1) * std::pow(2 / (g + 1), (g + 1) / (g - 1)) *
                                      (1 - 2 / (g + 1))) +
                            (r_sonic * pc - pa) / pc;
    EXPECT_NEAR(thrust_coefficient(g, 1.0, pc, pa), expected, 1e-12);
}

TEST(NozzleFlow, VacuumHasNoCutAndGrowsWithAreaRatio) {
    double last = 0;
    for (double eps : {2.0, 10.0, 100.0, 1000.0}) {
        const double cf = thrust_coefficient(1.2, eps, 3e6, 0.0);
        const double r = exit_pressure_ratio(eps, 1.2);
        EXPECT_NEAR(cf, momentum_term(1.2, r) + eps * r, 1e-12);
        EXPECT_GT(cf, last);
        last = cf;
    }
}

TEST(NozzleFlow, SeparationCutRaisesThrustOfOverexpandedNozzle) {
    const double g = 1.2, pc = 1e6, pa = 101325, eps = 60.0;
    const double r = exit_pressure_ratio(eps, g);
    ASSERT_GT(0.35 * pa, r * pc);  // overexpanded far enough to separate
    const double uncut = momentum_term(g, r) + eps * (r * pc - pa) / pc;
    const double eps_sep = expansion_area_ratio(pc, 0.35 * pa, g);
    const double r_sep = exit_pressure_ratio(eps_sep, g);
    EXPECT_NEAR(r_sep * pc, 0.35 * pa, 1e-6 * pa);
    const double cf = thrust_coefficient(g, eps, pc, pa);
    EXPECT_NEAR(cf, momentum_term(g, r_sep) + eps_sep * (r_sep * pc - pa) / pc, 1e-12);
    EXPECT_GT(cf, uncut);
    // The whole exit against the air outside, as a model without separation takes it.
    EXPECT_NEAR(full_exit_thrust_coefficient(g, eps, r, pc, pa), uncut, 1e-12);
    EXPECT_NEAR(*separation_area_ratio(g, eps, r, pc, pa), eps_sep, 1e-12);
    // At a chamber pressure where the exit holds 35% of the air outside, the flow stays on the wall.
    const double full_pc = 0.36 * pa / r;
    EXPECT_EQ(separation_area_ratio(g, eps, r, full_pc, pa), std::nullopt);
    EXPECT_EQ(thrust_coefficient(g, eps, full_pc, pa), full_exit_thrust_coefficient(g, eps, r, full_pc, pa));
    EXPECT_EQ(separation_area_ratio(g, eps, r, pc, 0.0), std::nullopt);
}

TEST(NozzleFlow, ChamberBelowSeparationPressureIsSonic) {
    const double g = 1.2, pc = 30000, pa = 101325;  // pc < 0.35 * pa
    EXPECT_DOUBLE_EQ(thrust_coefficient(g, 4.0, pc, pa), thrust_coefficient(g, 1.0, pc, pa));
    EXPECT_LT(thrust_coefficient(g, 4.0, pc, pa), 0.0);  // negative, clamped by the caller
}

TEST(NozzleFlow, HugeAreaRatioStaysInsideBracket) {
    const double me = exit_mach_number(1e300, 1.2);
    EXPECT_LE(me, 1024.0);
    EXPECT_GT(me, 1023.0);
}

}  // namespace
}  // namespace ketterly
