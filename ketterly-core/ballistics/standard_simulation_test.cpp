#include <gtest/gtest.h>

#include <vector>

#include "ballistics/standard_simulation.hpp"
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
        const SimResult r = run_standard_simulation(m, one_slice(c.increments), {});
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
    const SimResult r = run_standard_simulation(m, one_slice(runs({{20, 1e-5}})), {});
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

TEST(StandardSimulation, LimitsAreJudgedOnPeaks) {
    Motor m = bates_motor(1);
    const BurnMap map = one_slice(runs({{20, 1e-5}}));
    SimResult r = run_standard_simulation(m, map, {});
    const SimSummary s = r.summary;
    m.limits.max_pressure = s.peak_pressure;  // equal passes
    m.limits.max_mass_flux = s.peak_flux * 0.999;
    m.limits.min_port_throat = s.initial_port_throat * 1.001;
    r = run_standard_simulation(m, map, {});
    EXPECT_TRUE(r.summary.pressure_ok);
    EXPECT_FALSE(r.summary.flux_ok);
    EXPECT_FALSE(r.summary.port_throat_ok);
}

}  // namespace
}  // namespace ketterly
