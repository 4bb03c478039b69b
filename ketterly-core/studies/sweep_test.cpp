/*
 * Checks the sweep from its axis values up to its JSON answer. Most tests build a request with
 * sweep_of and pass a recording fake evaluator, so they can compare the returned points with the
 * calls made. Tests that call study_sweep without an evaluator use the real one, either to see
 * each point fail for lack of an erosive method or to compare runs on different thread counts.
 */
#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include "ballistics/test_motors.hpp"
#include "json/parse.hpp"
#include "studies/study_fakes.hpp"
#include "studies/study_results.hpp"
#include "studies/sweep.hpp"

namespace ketterly {
namespace {

// The default of 11 steps gives 121 points for two variables. The motor has to pass the propellant
// check and contain the paths being varied, since both are checked before the evaluator is
// reached.
Request sweep_of(std::vector<Variable> variables, uint64_t steps = 11) {
    Request r;
    r.motor = test_motors::bates_motor(2);
    r.variables = std::move(variables);
    r.steps = steps;
    return r;
}

// Impulse and the other figure are constant, so only the values and the erosive flag tell one
// point from another. That is enough for tests of grid shape, order and model choice.
study_fakes::Recorder plain() {
    study_fakes::Recorder rec;
    rec.f = [](const std::vector<double>& x, bool erosive, Resolution) { return study_fakes::point(x, 1.0, 1.0, erosive); };
    return rec;
}

std::vector<std::vector<double>> values_of(const std::vector<StudyPoint>& points) {
    std::vector<std::vector<double>> out;
    for (const auto& p : points) out.push_back(p.values);
    return out;
}

// Covers a rising range, one of zero width, a falling one and the smallest n. The comparison is
// exact, so a rearranged formula that rounds differently can fail here.
TEST(SweepAxisValues, Cases) {
    struct Case { Variable v; uint64_t n; std::vector<double> expected; };
    const Case cases[] = {
        {{"x", {}, 0.0, 1.0}, 5, {0.0, 0.25, 0.5, 0.75, 1.0}},
        {{"x", {}, 2.0, 2.0}, 3, {2.0, 2.0, 2.0}},
        {{"x", {}, 1.0, 0.0}, 3, {1.0, 0.5, 0.0}},
        {{"x", {}, 0.1, 0.3}, 2, {0.1, 0.3}},
    };
    for (const auto& c : cases) EXPECT_EQ(sweep_axis_values(c.v, c.n), c.expected);
}

TEST(Sweep, GridSizesAndOrder) {
    const Variable a{"a", {"nozzle.throat_d"}, 0.0, 1.0};
    const Variable b{"b", {"nozzle.exit_d"}, 10.0, 20.0};
    struct Case { uint64_t steps; size_t variables; size_t points; };
    // Steps of 0 and 1 are both raised to 2, giving 2 points for one variable and 2 * 2 = 4 for
    // two. The case with 101 steps sits exactly on the upper limit and must be accepted.
    for (const Case& c : {Case{11, 2, 121}, Case{0, 1, 2}, Case{1, 2, 4}, Case{2, 1, 2}, Case{101, 1, 101}}) {
        auto rec = plain();
        std::vector<Variable> vars{a, b};
        // Shrinking to one variable drops b, so the same pair serves both kinds of grid.
        vars.resize(c.variables);
        auto r = study_sweep(sweep_of(vars, c.steps), {}, rec.evaluator());
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->size(), c.points) << c.steps;
    }
    // Sizes alone would not reveal swapped axes. Three steps give a = 0, 0.5, 1 and b = 10, 15,
    // 20, and b must run through its values before a moves on.
    auto rec = plain();
    auto nine = study_sweep(sweep_of({a, b}, 3), {}, rec.evaluator());
    ASSERT_TRUE(nine) << nine.error();
    EXPECT_EQ(values_of(*nine), (std::vector<std::vector<double>>{{0.0, 10.0}, {0.0, 15.0}, {0.0, 20.0},
                                                                  {0.5, 10.0}, {0.5, 15.0}, {0.5, 20.0},
                                                                  {1.0, 10.0}, {1.0, 15.0}, {1.0, 20.0}}));
}

TEST(Sweep, Refusals) {
    const Variable a{"a", {"nozzle.throat_d"}, 0.0, 1.0};
    // This request has no variables either, so it breaks two rules at once. The expected message
    // shows that the propellant is checked before the variable count.
    Request bad_propellant = sweep_of({});
    bad_propellant.motor.propellant.density = 0.0;
    struct Case { const char* name; Request request; const char* error; };
    const Case cases[] = {
        {"no variable", sweep_of({}), "A sweep takes one or two things to vary."},
        {"three", sweep_of({a, a, a}), "A sweep takes one or two things to vary."},
        {"propellant first", bad_propellant, "The propellant needs a density above zero."},
        {"too many steps", sweep_of({a}, 102), "A sweep takes at most 101 steps per variable; 102 were asked for."},
        {"misspelt path", sweep_of({a, Variable{"Exit", {"nozzle.exitd"}, 0.0, 1.0}}),
         "Exit: the design has no number called \"nozzle.exitd\", so the study would vary nothing. Pick the setting "
         "again from the list."},
    };
    for (const auto& c : cases) {
        auto rec = plain();
        auto r = study_sweep(c.request, {}, rec.evaluator());
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
        // A refusal has to come before any evaluation, not after part of the grid has run.
        EXPECT_TRUE(rec.calls.empty()) << c.name;
    }
}

TEST(Sweep, ModelDecidesErosion) {
    for (StudyModel model : {StudyModel::standard, StudyModel::erosive, StudyModel::standard_then_erosive}) {
        Request r = sweep_of({{"a", {"nozzle.throat_d"}, 0.0, 1.0}}, 2);
        r.model = model;
        auto rec = plain();
        auto points = study_sweep(r, {}, rec.evaluator());
        ASSERT_TRUE(points) << points.error();
        // Both erosive and standard_then_erosive must evaluate with erosion; a sweep has no
        // separate standard pass first.
        for (const auto& p : *points) EXPECT_EQ(p.erosive, model != StudyModel::standard);
    }
    // Without an erosive method every point carries its own error.
    Request r = sweep_of({{"Throat", {"nozzle.throat_d"}, 0.007, 0.009}}, 2);
    r.model = StudyModel::erosive;
    // The default context carries no erosive method. The sweep as a whole still succeeds, and the
    // failure is reported by the points.
    auto points = study_sweep(r, {});
    ASSERT_TRUE(points) << points.error();
    for (const auto& p : *points) EXPECT_EQ(p.error, "No erosive burning method was given.");
}

TEST(Sweep, CancelHalfwayKeepsEveryGridPoint) {
    StudyContext context;
    study_fakes::Recorder rec;
    // Atomic because grid points may be evaluated on several threads at once. Each increment
    // yields a different number, so exactly one call sees 3 and cancels.
    std::atomic<int> started{0};
    rec.f = [&](const std::vector<double>& x, bool, Resolution) {
        if (++started == 3) context.cancel.cancel();
        return study_fakes::point(x, 1.0, 1.0);
    };
    auto r = study_sweep(sweep_of({{"a", {"nozzle.throat_d"}, 0.0, 1.0}, {"b", {"nozzle.exit_d"}, 0.0, 1.0}}, 11), context, rec.evaluator());
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 121u);
    size_t stopped = 0;
    for (const auto& p : *r) {
        if (p.ok) continue;
        ++stopped;
        EXPECT_EQ(p.error, "Stopped.");
        EXPECT_FALSE(p.feasible);
        EXPECT_FALSE(p.summary);
    }
    // How many points were already running at the cancel depends on the threads, so the expected
    // count comes from the recorded calls. If 5 evaluations ran, 116 points must be stopped.
    EXPECT_EQ(stopped, 121u - rec.calls.size());
    EXPECT_GE(stopped, 1u);
    // The answer says that Stop cut it short, and how many of its points ran.
    const Json answer = *parse_json(sweep_json_text(*r));
    EXPECT_EQ(answer["points"].size(), 121u);
    EXPECT_EQ(answer["simulated"], rec.calls.size());
    EXPECT_TRUE(answer["stopped"].get<bool>());
}

// Points that fail for their own reasons ran: a sweep without a Stop counts
// them among the simulated and is not stopped.
TEST(Sweep, FailedPointsOfAWholeSweepCountAsRun) {
    Request r = sweep_of({{"Throat", {"nozzle.throat_d"}, 0.007, 0.009}}, 3);
    r.model = StudyModel::erosive;
    // Same failure as a missing erosive method elsewhere, but here the point is the counting:
    // three failed points give simulated 3 and stopped false.
    auto points = study_sweep(r, {});
    ASSERT_TRUE(points) << points.error();
    const Json answer = *parse_json(sweep_json_text(*points));
    ASSERT_EQ(answer["points"].size(), 3u);
    EXPECT_EQ(answer["points"][0]["error"], "No erosive burning method was given.");
    EXPECT_EQ(answer["simulated"], 3u);
    EXPECT_FALSE(answer["stopped"].get<bool>());
}

// The first axis would be 0, 4, 8, but solving replaces it at each grid point. Impulse equals
// x[0], so the scan brackets the goal of 3 between 2 and 4, and the first refinement step gives (2
// * 1 - 4 * -1) / 2 = 3. The grid keeps its 9 points.
TEST(Sweep, SolvedAxisValueIsReplaced) {
    Request r = sweep_of({{"a", {"nozzle.throat_d"}, 0.0, 8.0}, {"b", {"nozzle.exit_d"}, 0.0, 1.0}}, 3);
    r.targets = {{Metric::total_impulse, 3.0, std::nullopt}};
    r.solve = SolveFor{0, 0};
    study_fakes::Recorder rec;
    rec.f = [](const std::vector<double>& x, bool, Resolution) { return study_fakes::point(x, x[0], 1.0); };
    auto points = study_sweep(r, {}, rec.evaluator());
    ASSERT_TRUE(points) << points.error();
    ASSERT_EQ(points->size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR((*points)[i].values[0], 3.0, 1e-12) << i;
        // The second axis is not solved and varies fastest, so i % 3 picks 0, 0.5 or 1.
        EXPECT_EQ((*points)[i].values[1], 0.5 * static_cast<double>(i % 3)) << i;
    }
}

// The grid of a real design gives the same answer, byte for byte, on one
// thread and on many.
TEST(Sweep, SameAnswerOnOneAndManyThreads) {
    // One variable may drive several numbers: both grains get the same core diameter, so this is
    // still a grid of 3 * 3 points.
    Request r = sweep_of({{"Core", {"grains.0.sections.0.start.core_d", "grains.1.sections.0.start.core_d"}, 0.012, 0.03},
                          {"Throat", {"nozzle.throat_d"}, 0.006, 0.011}},
                         3);
    auto text = [&](size_t threads) {
        // The limit holds only while this object lives, that is, for one call of the lambda.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        auto points = study_sweep(r, {});
        EXPECT_TRUE(points);
        std::string out;
        for (const auto& p : *points) out += study_point_json_text(p);
        return out;
    };
    const std::string one = text(1);
    // Without this check two runs in which all points failed alike would also compare equal.
    EXPECT_NE(one.find("\"ok\":true"), std::string::npos);
    EXPECT_EQ(one, text(8));
}

}  // namespace
}  // namespace ketterly
