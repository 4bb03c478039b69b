#include "ballistics/flow_separation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ballistics/nozzle_flow.hpp"
#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"

namespace ketterly {
namespace {

// The BATES motor on a 12 mm throat, its chamber at 3 to 4.5 MPa, with the
// exit `exit_d` (m) at sea level.
Motor wide_exit_motor(double exit_d) {
    Motor m = test_motors::bates_motor();
    m.nozzle.throat_d = 0.012;
    m.nozzle.exit_d = exit_d;
    return m;
}

// The whole exit's thrust at each step, from the step's chamber pressure and
// throat as a nozzle without separation takes them.
double full_exit_impulse_of(const Motor& m, const SimResult& run) {
    const double gamma = m.propellant.gamma, pa = m.limits.ambient_pressure;
    const double divergence = (1.0 + std::cos(m.nozzle.div_half_angle * std::numbers::pi / 180.0)) / 2.0;
    double impulse = 0.0;
    for (const SimStep& s : run.steps) {
        if (!(s.pressure > pa)) continue;
        const double eps = std::pow(m.nozzle.exit_d / s.throat_d, 2);
        const double cf = full_exit_thrust_coefficient(gamma, eps, exit_pressure_ratio(eps, gamma), s.pressure, pa);
        const double area = std::numbers::pi * s.throat_d * s.throat_d / 4.0;
        impulse += s.dt * std::max(cf * divergence * m.nozzle.efficiency * s.pressure * area, 0.0);
    }
    return impulse;
}

TEST(FlowSeparation, TheWholeExitGivesLessImpulseWhereTheFlowSeparates) {
    struct Case {
        double exit_d;      // m
        double least_gap;   // the least share of the impulse the whole exit loses
        bool all_the_burn;  // separated from ignition to burnout
    };
    // An area ratio of 14.7 separates below 3.8 MPa, late in the burn and
    // near the crossing, where the cut gains little; one of 25 below 7.4 MPa,
    // all through the burn, and the whole exit loses a tenth of the impulse.
    const Case cases[] = {{0.046, 0.0005, false}, {0.06, 0.1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit_d);
        const Motor m = wide_exit_motor(c.exit_d);
        auto run = standard_result(m);
        ASSERT_TRUE(run.ok()) << run.error();
        const SeparationEffect e = separation_effect(m, run->steps);
        EXPECT_NEAR(e.impulse, run->summary.total_impulse, 1e-9 * e.impulse);
        EXPECT_NEAR(e.full_exit_impulse, full_exit_impulse_of(m, *run), 1e-9 * e.impulse);
        EXPECT_LT(e.full_exit_impulse, (1.0 - c.least_gap) * e.impulse);

        // The flow separates where the exit pressure is below 35% of the air outside.
        const double eps = std::pow(m.nozzle.exit_d / run->summary.throat_d, 2);
        EXPECT_NEAR(exit_pressure_ratio(eps, m.propellant.gamma) * e.separates_below,
                    0.35 * m.limits.ambient_pressure, 1e-6);
        double below = 0.0, burning = 0.0;
        for (const SimStep& s : run->steps) {
            if (s.thrust > 0.0) burning += s.dt;
            if (s.thrust > 0.0 && s.pressure < e.separates_below) below += s.dt;
        }
        EXPECT_NEAR(e.separated_seconds, below, 1e-12);
        EXPECT_GT(e.separated_seconds, 0.0);
        if (c.all_the_burn) EXPECT_NEAR(e.separated_seconds, burning, 1e-12);
        else EXPECT_LT(e.separated_seconds, 0.5 * burning);
    }
}

TEST(FlowSeparation, NothingSeparatesInVacuumOrThroughASmallExit) {
    Motor vacuum = wide_exit_motor(0.06);
    vacuum.limits.ambient_pressure = 0.0;
    Motor sonic = wide_exit_motor(0.06);
    sonic.nozzle.exit_d = sonic.nozzle.throat_d;  // the exit pressure never falls below the air's share
    for (const Motor& m : {vacuum, sonic}) {
        auto run = standard_result(m);
        ASSERT_TRUE(run.ok()) << run.error();
        const SeparationEffect e = separation_effect(m, run->steps);
        EXPECT_EQ(e.full_exit_impulse, e.impulse);
        EXPECT_EQ(e.separated_seconds, 0.0);
    }
    EXPECT_EQ(separation_effect(vacuum, standard_result(vacuum)->steps).separates_below, 0.0);
}

}  // namespace
}  // namespace ketterly
