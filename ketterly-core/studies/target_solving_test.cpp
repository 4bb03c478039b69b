#include <gtest/gtest.h>

#include <cmath>

#include "studies/study_fakes.hpp"
#include "studies/target_solving.hpp"

namespace ketterly {
namespace {

// A request solving variable 0 over [lo, hi] for a total-impulse target.
Request solving(double lo, double hi, std::optional<double> min, std::optional<double> max) {
    Request r;
    r.variables = {{"x", {}, lo, hi}, {"y", {}, 0.0, 1.0}};
    r.targets = {{Metric::total_impulse, min, max}};
    r.solve = SolveFor{0, 0};
    return r;
}

// Impulse = f(x); each point's start_thrust holds its call number.
study_fakes::Recorder impulse_of(std::function<double(double)> f) {
    study_fakes::Recorder rec;
    rec.f = [f, n = 0](const std::vector<double>& v, bool, Resolution) mutable {
        auto p = study_fakes::point(v, f(v[0]), 0.0);
        p.start_thrust = n++;
        return p;
    };
    return rec;
}

TEST(SolveForTarget, SolvesForTheMiddleOrTheBound) {
    struct Case { std::optional<double> min, max; double solved; };
    const Case cases[] = {{2.0, 4.0, 3.0}, {std::nullopt, 5.0, 5.0}, {6.0, std::nullopt, 6.0}};
    for (const auto& c : cases) {
        auto rec = impulse_of([](double x) { return x; });
        StudyPoint p = solve_for_target(solving(0.0, 8.0, c.min, c.max), {1.0, 0.25}, false, Resolution::draft,
                                        rec.evaluator());
        EXPECT_NEAR(p.values[0], c.solved, 1e-12);
        EXPECT_EQ(p.values[1], 0.25);
    }
}

TEST(SolveForTarget, BracketStartsFromTheScanValuesAround) {
    // Rising, passing 3 between the second and third scan values (2 and 4).
    auto rec = impulse_of([](double x) { return x * x / 4.0 + x / 2.0; });  // 3 at x = 2.6055...
    StudyPoint p = solve_for_target(solving(0.0, 8.0, 3.0, 3.0), {0.0, 0.0}, false, Resolution::draft, rec.evaluator());
    ASSERT_GE(rec.calls.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rec.calls[i][0], 2.0 * i);
    // The first false-position step from (2, -1) and (4, 3): t = 2.5.
    EXPECT_DOUBLE_EQ(rec.calls[5][0], 2.5);
    const double x = p.values[0];
    EXPECT_LE(std::abs(x * x / 4.0 + x / 2.0 - 3.0), 0.006);
    EXPECT_LE(rec.calls.size(), 17u);
}

TEST(SolveForTarget, PlainEvaluationWhenSolvingIsNotActive) {
    Request no_bound = solving(0.0, 8.0, std::nullopt, std::nullopt);
    Request bad_variable = solving(0.0, 8.0, 3.0, std::nullopt);
    bad_variable.solve = SolveFor{2, 0};
    Request bad_target = solving(0.0, 8.0, 3.0, std::nullopt);
    bad_target.solve = SolveFor{0, 1};
    for (const Request& r : {no_bound, bad_variable, bad_target}) {
        auto rec = impulse_of([](double x) { return x; });
        StudyPoint p = solve_for_target(r, {7.0, 0.5}, false, Resolution::draft, rec.evaluator());
        EXPECT_EQ(rec.calls.size(), 1u);
        EXPECT_EQ(p.values, (std::vector<double>{7.0, 0.5}));
    }
}

TEST(SolveForTarget, WithoutBracketTheClosestScanPoint) {
    auto rec = impulse_of([](double x) { return 10.0 + x; });  // above 3 everywhere
    StudyPoint p = solve_for_target(solving(0.0, 8.0, 3.0, std::nullopt), {5.0, 0.0}, false, Resolution::draft,
                                    rec.evaluator());
    EXPECT_EQ(rec.calls.size(), 5u);
    EXPECT_EQ(p.values[0], 0.0);

    // Every scan point failed: the given values, evaluated plainly.
    study_fakes::Recorder failing;
    failing.f = [](const std::vector<double>& v, bool, Resolution) { return failed_point(v, "No."); };
    StudyPoint f = solve_for_target(solving(0.0, 8.0, 3.0, std::nullopt), {5.0, 0.0}, false, Resolution::draft,
                                    failing.evaluator());
    EXPECT_EQ(failing.calls.size(), 6u);
    EXPECT_EQ(f.values[0], 5.0);
    EXPECT_EQ(f.error, "No.");
}

TEST(SolveForTarget, ExactHitNextToANegativeErrorIsReturned) {
    auto rec = impulse_of([](double x) { return x; });
    StudyPoint p = solve_for_target(solving(0.0, 8.0, 4.0, std::nullopt), {0.0, 0.0}, false, Resolution::draft,
                                    rec.evaluator());
    EXPECT_EQ(p.values[0], 4.0);
    EXPECT_EQ(p.start_thrust, 2.0);  // the scan's third point, not the refinement's
}

TEST(SolveForTarget, EqualBoundsGiveFiveEvaluationsAndTheFirst) {
    auto rec = impulse_of([](double) { return 1.0; });
    StudyPoint p = solve_for_target(solving(2.0, 2.0, 3.0, std::nullopt), {0.0, 0.0}, false, Resolution::draft,
                                    rec.evaluator());
    EXPECT_EQ(rec.calls.size(), 5u);
    EXPECT_EQ(p.start_thrust, 0.0);
    EXPECT_EQ(p.values[0], 2.0);
}

// Stop pressed while the n-th simulation of a solve runs: the solve makes no
// further simulation and answers the closest point it has.
TEST(SolveForTarget, StopEndsTheSolveAfterTheRunningEvaluation) {
    // Impulse x^2/4 + x/2 reaches 3 at x = 2.6055...; unstopped the solve
    // scans 0, 2, 4, 6, 8 and refines from 2.5 on.
    struct Case { size_t stop_after; double closest; };
    const Case cases[] = {{1, 0.0}, {2, 2.0}, {4, 2.0}, {5, 2.0}, {6, 2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop_after);
        auto rec = impulse_of([](double x) { return x * x / 4.0 + x / 2.0; });
        CancelToken cancel;
        StudyPoint p = solve_for_target(solving(0.0, 8.0, 3.0, 3.0), {0.0, 0.0}, false, Resolution::draft,
                                        study_fakes::stopping_after(c.stop_after, cancel, rec.evaluator()), cancel);
        EXPECT_EQ(rec.calls.size(), c.stop_after);
        EXPECT_EQ(p.values[0], c.closest);
        EXPECT_TRUE(p.ok);
    }

    // Stopped before any scan point could be simulated: the first one comes
    // back as it is, with no extra run of the given values.
    study_fakes::Recorder failing;
    failing.f = [](const std::vector<double>& v, bool, Resolution) { return failed_point(v, "No."); };
    CancelToken cancel;
    StudyPoint f = solve_for_target(solving(0.0, 8.0, 3.0, std::nullopt), {5.0, 0.0}, false, Resolution::draft,
                                    study_fakes::stopping_after(2, cancel, failing.evaluator()), cancel);
    EXPECT_EQ(failing.calls.size(), 2u);
    EXPECT_EQ(f.values[0], 0.0);
    EXPECT_EQ(f.error, "No.");
}

}  // namespace
}  // namespace ketterly
