#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"

namespace ketterly {
namespace {

using namespace test_motors;

// One round-core slice whose table grows by the given volume per 1 mm web step.
BurnMap one_slice(const std::vector<double>& increments) {
    BurnMap map;
    map.web_step = 0.001;
    BurnSlice s;
    s.slice_length = 0.1;
    s.initial_port_area = 1e-3;
    std::vector<double> table = {0.0};
    for (double v : increments) table.push_back(table.back() + v);
    s.propellant_area = table.back() / s.slice_length;
    map.slices.push_back(s);
    map.tables.push_back(table);
    return map;
}

std::vector<double> runs(std::initializer_list<std::pair<int, double>> parts) {
    std::vector<double> out;
    for (auto [count, volume] : parts) out.insert(out.end(), count, volume);
    return out;
}

TEST(StandardSimulation, StepLoopSkipsAndEndsWhereItShould) {
    const Motor m = bates_motor(1);
    struct Case { const char* name; std::vector<double> increments; size_t steps; double first_web; };
    const Case cases[] = {
        // Empty steps before the first burning one take no time.
        {"leading empty", runs({{2, 0.0}, {20, 1e-5}}), 20, 0.0025},
        // An empty step halfway is skipped.
        {"empty midway", runs({{10, 1e-5}, {1, 0.0}, {10, 1e-5}}), 20, 0.0005},
        // Once 99.9 % has burned, the first empty step ends the run.
        {"empty near burnout", runs({{10, 1e-5}, {1, 0.0}, {1, 1e-9}}), 10, 0.0005},
        // A tiny mass flow ends the run only after 90 % has burned.
        {"tail", runs({{5, 1e-5}, {1, 1e-9}, {15, 1e-5}, {5, 1e-9}}), 22, 0.0005},
    };
    for (const auto& c : cases) {
        const SimResult r = standard_result_on(m, one_slice(c.increments), {});
        ASSERT_EQ(r.steps.size(), c.steps) << c.name;
        EXPECT_NEAR(r.steps[0].web, c.first_web, 1e-15) << c.name;
        EXPECT_DOUBLE_EQ(r.steps[0].t, r.steps[0].dt / 2) << c.name;
        EXPECT_EQ(r.snapshots.size(), c.steps) << c.name;
        EXPECT_EQ(r.summary.initial_kn, r.steps[0].kn) << c.name;
        EXPECT_NEAR(r.summary.web, 0.001 * static_cast<double>(c.increments.size()), 1e-15) << c.name;
    }
}

TEST(StandardSimulation, ThrustClampedToZeroGivesNoDesignation) {
    Motor m = bates_motor(1);
    m.limits.ambient_pressure = 5e7;  // far above the chamber pressure
    const SimResult r = standard_result_on(m, one_slice(runs({{20, 1e-5}})), {});
    ASSERT_FALSE(r.steps.empty());
    for (const auto& s : r.steps) EXPECT_EQ(s.thrust, 0.0);
    EXPECT_EQ(r.summary.total_impulse, 0.0);
    EXPECT_EQ(r.summary.designation, "");
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].rfind("The nozzle exit is far too large for this throat: the exhaust overexpands so much "
                                  "that the nozzle model gives no thrust at all. For this throat, an exit of about 8.5 "
                                  "mm suits the average pressure.",
                                  0),
              0u)
        << r.warnings[0];
}

// Steps of 1 s each (middles at 0.5, 1.5, ...) with the given thrusts and a
// pressure of 1000 times the thrust.
std::vector<SimStep> thrust_steps(std::initializer_list<double> thrusts) {
    std::vector<SimStep> steps;
    for (double f : thrusts) {
        SimStep s;
        s.t = static_cast<double>(steps.size()) + 0.5;
        s.dt = 1.0;
        s.thrust = f;
        s.pressure = 1000.0 * f;
        steps.push_back(s);
    }
    return steps;
}

TEST(StandardSimulation, ActionWindowRunsBetweenTheFivePercentCrossings) {
    struct Case {
        const char* name;
        std::vector<SimStep> steps;
        double peak, start, end, impulse;
    };
    const Case cases[] = {
        // Above 5 % from the first step to the last: the whole curve.
        {"neutral", thrust_steps({90, 100, 95}), 100, 0.0, 3.0, 285.0},
        // Level 5 is crossed from 100 down to 2 at 0.9694 of the way from 2.5 to 3.5.
        {"sliver tail", thrust_steps({10, 100, 100, 2, 1, 1}), 100, 0.0, 2.5 + 95.0 / 98.0,
         210.0 + 2.0 * (95.0 / 98.0 - 0.5)},
        // A slow start: level 50 is crossed a third of the way from 0.5 to 1.5.
        {"slow start", thrust_steps({20, 110, 1000, 1000}), 1000, 0.5 + 30.0 / 90.0, 4.0,
         20.0 * (1.0 - (0.5 + 30.0 / 90.0)) + 2110.0},
        // Exactly 5 % is not above it.
        {"at the level", thrust_steps({5, 100, 5}), 100, 0.5 + 0.0, 2.5, 0.5 * 5.0 + 100.0 + 0.5 * 5.0},
        {"no thrust", thrust_steps({0, 0}), 0, 0.0, 0.0, 0.0},
        {"no steps", {}, 0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        const ActionWindow w = action_window(c.steps, c.peak);
        EXPECT_NEAR(w.start, c.start, 1e-12) << c.name;
        EXPECT_NEAR(w.end, c.end, 1e-12) << c.name;
        EXPECT_NEAR(w.impulse, c.impulse, 1e-9) << c.name;
        EXPECT_NEAR(w.pressure_integral, 1000.0 * c.impulse, 1e-6) << c.name;
    }
}

// A grain that leaves a sliver: a long tail of small burning area after the
// main burn. The tail neither stretches the burn time nor pulls the chamber
// below the air outside.
TEST(StandardSimulation, SliverTailBurnsAtAmbientWithoutThrust) {
    const Motor m = bates_motor(1);
    const double pa = m.limits.ambient_pressure;
    const SimResult r = standard_result_on(m, one_slice(runs({{20, 1e-5}, {10, 1e-7}})), {});
    ASSERT_EQ(r.steps.size(), 30u);
    for (const auto& st : r.steps) EXPECT_GE(st.pressure, pa) << st.web;
    const SimStep& tail = r.steps.back();
    EXPECT_EQ(tail.pressure, pa);
    EXPECT_EQ(tail.thrust, 0.0);
    // At ambient pressure the burn rate is a * Pa^n.
    EXPECT_NEAR(tail.dt, 0.001 / (1.0e-4 * std::pow(pa, 0.319)), 1e-12);

    // The burn time ends with the main burn, the thrust passing 5 % of its
    // peak between the middles of its last step and the first tail step; the
    // impulse stays the whole curve's.
    const SimStep& main_end = r.steps[19];
    const SimSummary& s = r.summary;
    EXPECT_GT(s.burn_time, main_end.t);
    EXPECT_LT(s.burn_time, r.steps[20].t);
    EXPECT_LT(s.burn_time, 0.5 * (tail.t + tail.dt / 2.0));  // the tail is over half the whole run
    double impulse = 0.0;
    for (const auto& st : r.steps) impulse += st.thrust * st.dt;
    EXPECT_DOUBLE_EQ(s.total_impulse, impulse);
    EXPECT_NEAR(s.avg_thrust * s.burn_time, impulse, 1e-9 * impulse);  // the tail adds nothing
    EXPECT_EQ(s.designation, motor_designation(impulse, s.avg_thrust));
}

TEST(StandardSimulation, LimitsAreJudgedOnPeaks) {
    Motor m = bates_motor(1);
    const BurnMap map = one_slice(runs({{20, 1e-5}}));
    SimResult r = standard_result_on(m, map, {});
    const SimSummary s = r.summary;
    m.limits.max_pressure = s.peak_pressure;  // equal passes
    m.limits.max_mass_flux = s.peak_flux * 0.999;
    m.limits.min_port_throat = s.initial_port_throat * 1.001;
    r = standard_result_on(m, map, {});
    EXPECT_TRUE(r.summary.pressure_ok);
    EXPECT_FALSE(r.summary.flux_ok);
    EXPECT_FALSE(r.summary.port_throat_ok);
}

}  // namespace
}  // namespace ketterly
