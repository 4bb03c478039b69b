/*
 * Checks the mass history on a hand-made map whose answers can be worked out on paper, then on a
 * simulated motor against the simulation's own figures. The conversion of prediction snapshots
 * into burn states is tested separately, on made-up steps and times.
 */
#include "flight_export/mass_history.hpp"

#include <gtest/gtest.h>

#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"

namespace ketterly {
namespace {

// Two slices of 2 cm² of propellant, 10 mm and 30 mm long, whose tables burn
// the whole slice in two web steps of 1 mm.
BurnMap two_slices() {
    // At 1000 kg/m³ the slices hold 2 g and 6 g. The head burns three quarters of its volume in
    // the first web step and the aft half of its own, so reading the wrong slice's table would
    // change the expected masses.
    BurnMap map;
    BurnSlice head;
    head.z_start = 0.0;
    head.slice_length = 0.01;
    head.propellant_area = 2e-4;
    BurnSlice aft = head;
    aft.z_start = 0.01;
    aft.slice_length = 0.03;
    map.slices = {head, aft};
    const double head_volume = head.propellant_area * head.slice_length;  // 2e-6 m³
    const double aft_volume = aft.propellant_area * aft.slice_length;     // 6e-6 m³
    map.tables = {{0.0, 0.75 * head_volume, head_volume}, {0.0, 0.5 * aft_volume, aft_volume}};
    map.web_step = 0.001;
    return map;
}

// In the case where each slice has its own web, the head at 1.5 mm lies halfway between 0.75 and 1
// of its volume. That is 0.875 burned and 0.25 g left, while the aft keeps its 6 g. The centre of
// mass is then 24.2 mm from the head end.
TEST(PropellantMassHistory, VolumesReadFromTheTablesAtEachSlicesWeb) {
    const BurnMap map = two_slices();
    const double rho = 1000.0;
    struct Case {
        const char* what;
        std::vector<double> webs;
        double mass, cg;
    } cases[] = {
        // 2e-6 m³ and 6e-6 m³: 2 g at 5 mm and 6 g at 25 mm.
        {"unburned", {0.0, 0.0}, 0.008, (0.002 * 0.005 + 0.006 * 0.025) / 0.008},
        {"a web below zero reads the first entry", {-0.001, -0.5}, 0.008, (0.002 * 0.005 + 0.006 * 0.025) / 0.008},
        // Halfway to the first entry: 0.75e-6 and 1.5e-6 m³ burned.
        {"between entries", {0.0005, 0.0005}, 0.00125 + 0.0045, (0.00125 * 0.005 + 0.0045 * 0.025) / 0.00575},
        {"each slice its own web", {0.0015, 0.0}, 0.00025 + 0.006, (0.00025 * 0.005 + 0.006 * 0.025) / 0.00625},
        {"beyond the table's end", {0.0025, 0.5}, 0.0, 0.0},
    };
    std::vector<BurnState> states;
    // Each state's time is its case's index, which lets the loop below match points to cases.
    for (const Case& c : cases) states.push_back({static_cast<double>(states.size()), c.webs});
    // Inserted after the times are given out, so the cases keep their whole-number times. Were
    // this state not passed over, the size check below would find six points instead of five.
    states.insert(states.begin() + 1, BurnState{0.5, {0.0}});  // one web for two slices: passed over

    const std::vector<MassPoint> history = propellant_mass_history(states, map, rho);
    ASSERT_EQ(history.size(), std::size(cases));
    for (size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(history[i].t, static_cast<double>(i)) << cases[i].what;
        EXPECT_NEAR(history[i].mass, cases[i].mass, 1e-15) << cases[i].what;
        EXPECT_NEAR(history[i].cg, cases[i].cg, 1e-12) << cases[i].what;
    }
}

TEST(PropellantMassHistory, TheStandardBurnFromFullToEmpty) {
    const Motor motor = test_motors::bates_motor();
    const SimResult sim = *standard_result(motor);
    const BurnMap map = *build_burn_map(motor.grains, motor.limits.resolution);
    const std::vector<BurnState> states = standard_burn_states(sim, map);
    ASSERT_EQ(states.size(), sim.steps.size() + 1);
    EXPECT_EQ(states[0], (BurnState{0.0, std::vector<double>(map.slices.size(), 0.0)}));
    // The unburned state comes first, so step 3 is state 4. Exact equality holds because the
    // expected value is computed by the same expressions as in the code under test.
    const SimStep& step = sim.steps[3];
    EXPECT_EQ(states[4], (BurnState{step.t + step.dt / 2, std::vector<double>(map.slices.size(), step.web + map.web_step / 2)}));

    const std::vector<MassPoint> history = propellant_mass_history(states, map, motor.propellant.density);
    ASSERT_EQ(history.size(), states.size());
    // The map's volumes come from a grid of slices and web steps, so agreement with the simulation
    // is asked only to one percent.
    EXPECT_NEAR(history.front().mass, sim.summary.propellant_mass, 0.01 * sim.summary.propellant_mass);
    // Two equal grains burning alike: the middle of the stack throughout.
    const double middle = (map.slices.back().z_start + map.slices.back().slice_length) / 2;
    EXPECT_NEAR(history.front().cg, middle, 1e-3);
    EXPECT_NEAR(history[history.size() / 2].cg, middle, 1e-3);
    EXPECT_LT(history.back().mass, 0.01 * history.front().mass);
    for (size_t i = 1; i < history.size(); ++i) {
        // Point i belongs to step i - 1 because of the leading unburned state. The tolerance below
        // is a share of the full load, not of the mass left, which nears zero at the end of the
        // burn.
        EXPECT_LE(history[i].mass, history[i - 1].mass) << i;
        // What is left at the end of a step is what the simulation says is left.
        EXPECT_NEAR(history[i].mass, sim.steps[i - 1].prop_mass, 0.01 * sim.summary.propellant_mass) << i;
    }
}

// Builds a prediction with three fixed steps of 0.1 s whose middles are 0.05, 0.15 and 0.25 s, so
// they start at 0, 0.1 and 0.2 s. Every web of a snapshot holds that snapshot's time, which shows
// afterwards which snapshot a state came from.
PredictionResult snapshots_at(const std::vector<std::pair<double, size_t>>& times) {
    PredictionResult r;
    for (double t : {0.05, 0.15, 0.25}) r.steps.push_back({.t = t, .dt = 0.1});
    for (const auto& [t, n] : times) {
        PredictionSnapshot s;
        s.t = t;
        s.web.assign(n, static_cast<float>(t));
        r.snapshots.push_back(s);
    }
    return r;
}

// For the time going back, 0.25 becomes 0.2 and 0.15 becomes 0.1, which is not later and is
// dropped. The time 0.2 is 0.05 s away from the nearest step middles, far outside the matching
// tolerance, so it is kept unshifted.
TEST(BurnStatesFromPrediction, SnapshotsAtTheStartOfTheirSteps) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, size_t>> snapshots;  // time, number of webs
        std::optional<std::vector<double>> times;
    } cases[] = {
        {"a step's middle gives its start", {{0.05, 2}, {0.15, 2}, {0.25, 2}}, std::vector<double>{0.0, 0.1, 0.2}},
        {"a time no step has stays", {{0.05, 2}, {0.2, 2}}, std::vector<double>{0.0, 0.2}},
        {"the same time twice gives one state", {{0.05, 2}, {0.15, 2}, {0.15, 2}, {0.25, 2}},
         std::vector<double>{0.0, 0.1, 0.2}},
        {"a time going back is passed over", {{0.05, 2}, {0.25, 2}, {0.15, 2}}, std::vector<double>{0.0, 0.2}},
        {"a time below zero is raised to zero", {{-0.5, 2}, {0.15, 2}}, std::vector<double>{0.0, 0.1}},
        {"a single usable snapshot gives none", {{0.05, 2}, {0.05, 2}}, std::nullopt},
        {"webs that do not fit the map give none", {{0.05, 2}, {0.15, 3}, {0.25, 2}}, std::nullopt},
        {"no snapshot gives none", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto states = burn_states_from_prediction(snapshots_at(c.snapshots), 2);
        // Whether there is a result is settled first, since the checks after it dereference both
        // optionals.
        ASSERT_EQ(states.has_value(), c.times.has_value()) << c.what;
        if (!states) continue;
        ASSERT_EQ(states->size(), c.times->size()) << c.what;
        for (size_t i = 0; i < states->size(); ++i) {
            EXPECT_NEAR((*states)[i].t, (*c.times)[i], 1e-15) << c.what << ", state " << i;
            EXPECT_EQ((*states)[i].webs.size(), 2u) << c.what;
        }
    }
    // The single-precision webs are widened as they are.
    const auto states = burn_states_from_prediction(snapshots_at({{0.05, 2}, {0.15, 2}}), 2);
    ASSERT_TRUE(states);
    // The nearest float to 0.15 differs from the double 0.15 by about 6e-9, so an exact comparison
    // with plain 0.15 would fail.
    EXPECT_EQ((*states)[1].webs[0], static_cast<double>(static_cast<float>(0.15)));
}

}  // namespace
}  // namespace ketterly
