/*
 * Checks the secant solve by itself on made-up residuals, then the flow integration against a case
 * that can be worked out by hand. The first part needs no propellant or geometry, so each way the
 * solve can end is reached on purpose. The second uses the base law, where the ratio stays at 1
 * and the flow reduces to area times rate times density.
 */
#include "reference/ignition.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "reference/reference_geometry.hpp"
#include "reference/reference_test_support.hpp"

namespace ketterly {
namespace {

TEST(Ignition, TheSolveAnswersOnlyABalance) {
    const double x0 = std::log(4e6);
    struct Case {
        const char* what;
        std::function<double(double)> residual;
        enum { root, runaway, unsettled } outcome;
    };
    const Case cases[] = {
        {"a straight line", [=](double x) { return 0.65 * (x - x0 - 0.3); }, Case::root},
        {"a root past 1e9 Pa", [](double x) { return 30.0 - x; }, Case::runaway},
        {"a cube root, circled forever", [=](double x) { return std::cbrt(x - x0 - 0.2); }, Case::unsettled},
        {"no root at all, flat", [](double) { return 1.0; }, Case::unsettled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto solved = solve_ignition([&](double x) -> Result<double> { return c.residual(x); }, x0, "M-XX");
        switch (c.outcome) {
            case Case::root:
                ASSERT_TRUE(std::holds_alternative<double>(solved));
                EXPECT_NEAR(std::get<double>(solved), x0 + 0.3, 1e-12);
                break;
            case Case::runaway:
                ASSERT_TRUE(std::holds_alternative<IgnitionFailure>(solved));
                EXPECT_FALSE(std::get<IgnitionFailure>(solved).unsettled);
                EXPECT_TRUE(std::get<IgnitionFailure>(solved).text.starts_with(
                    "M-XX: the ignition solve ran away rather than settling."));
                break;
            case Case::unsettled:
                ASSERT_TRUE(std::holds_alternative<IgnitionFailure>(solved));
                EXPECT_TRUE(std::get<IgnitionFailure>(solved).unsettled);
                EXPECT_TRUE(std::get<IgnitionFailure>(solved).text.starts_with(
                    "M-XX: the ignition solve did not settle"));
                break;
        }
    }
    // A failure of the balance itself is passed on as it came.
    auto failed = solve_ignition([](double) -> Result<double> { return fail("no mass generated"); }, x0, "M-XX");
    ASSERT_TRUE(std::holds_alternative<IgnitionFailure>(failed));
    // The text carries no method code in front, unlike the failures the solver words itself.
    EXPECT_EQ(std::get<IgnitionFailure>(failed).text, "no mass generated");
}

TEST(Ignition, WithoutErosionTheFlowIsTheBaseRateTimesTheArea) {
    const Propellant p = test_support::worked_example_propellant();
    ModelInputs inputs;
    inputs.rho_p = p.density;
    // One segment has no inner faces and three have four, so a face missed or counted twice would
    // show against the total burning area.
    for (unsigned segments : {1u, 3u}) {
        const ReferenceGeometry g = reference_geometry(0.0145, segments, 0.05, 0.003);
        auto flow = generated_mass_flow(base_law_model(), p, inputs, g, 4e6);
        ASSERT_TRUE(flow) << flow.error();
        const double r0 = 5e-5 * std::pow(4e6, 0.35);
        EXPECT_NEAR(flow->m_gen, g.ab * r0 * p.density, 1e-9 * flow->m_gen) << segments;
        EXPECT_EQ(flow->peak_eps, 1.0);
    }
    Propellant stalled = p;
    // A zero coefficient makes the base rate zero, which is refused before any flux is integrated.
    stalled.tabs = {{0.0, 0.35, 0, 1e9}};
    auto none = generated_mass_flow(base_law_model(), stalled, inputs, reference_geometry(0.0145, 3, 0.05, 0.003), 4e6);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "the burn rate at this pressure is not above zero");
}

}  // namespace
}  // namespace ketterly
