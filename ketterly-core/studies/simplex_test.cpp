#include <gtest/gtest.h>

#include <cmath>

#include "studies/simplex.hpp"

namespace ketterly {
namespace {

struct SimplexRun {
    std::vector<UnitPoint> calls;
    int progress = 0;
    bool cancelled = false;
};

SimplexRun refine(UnitPoint start, double step, size_t budget, std::function<double(const UnitPoint&)> f,
           const CancelToken& cancel = {}) {
    SimplexRun run;
    run.cancelled = refine_simplex(
        start, step, budget,
        [&](const UnitPoint& x) {
            run.calls.push_back(x);
            return f(x);
        },
        [&] { ++run.progress; }, cancel);
    return run;
}

double bowl(const UnitPoint& x) { return -(x[0] - 0.3) * (x[0] - 0.3) - (x[1] - 0.7) * (x[1] - 0.7); }

TEST(RefineSimplex, StartSimplexStepsInsideTheBox) {
    SimplexRun run = refine({0.9, 0.5}, 0.15, 3, bowl);
    ASSERT_EQ(run.calls.size(), 3u);
    EXPECT_EQ(run.calls[0], (UnitPoint{0.9, 0.5}));
    EXPECT_DOUBLE_EQ(run.calls[1][0], 0.75);
    EXPECT_EQ(run.calls[1][1], 0.5);
    EXPECT_EQ(run.calls[2][0], 0.9);
    EXPECT_DOUBLE_EQ(run.calls[2][1], 0.65);
    EXPECT_EQ(run.progress, 0);
    EXPECT_FALSE(run.cancelled);
}

TEST(RefineSimplex, CostOutsideTheBox) {
    EXPECT_NEAR(simplex_cost({1.1, 0.5}, 5.0), 495.0, 1e-9);
    EXPECT_EQ(simplex_cost({0.5}, 5.0), -5.0);
    EXPECT_EQ(simplex_cost({0.5}, std::nan("")), 1e30);
    EXPECT_NEAR(simplex_cost({-0.2}, -std::numeric_limits<double>::infinity()), 1000.0 * 0.2 * 1e30 + 1e30, 1e18);
}

TEST(RefineSimplex, Cancellation) {
    CancelToken cancel;
    cancel.cancel();
    SimplexRun stopped = refine({0.5, 0.5}, 0.15, 100, bowl, cancel);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.calls.empty());
    // Stop pressed while the starting simplex of seven variables is costed:
    // no further vertex is simulated.
    CancelToken during;
    SimplexRun start = refine(UnitPoint(7, 0.5), 0.15, 1000, [&](const UnitPoint&) {
        during.cancel();
        return 1.0;
    }, during);
    EXPECT_TRUE(start.cancelled);
    EXPECT_EQ(start.calls.size(), 1u);
    // Another study's token does not stop this one.
    SimplexRun other = refine({0.5, 0.5}, 0.15, 100, bowl, CancelToken{});
    EXPECT_FALSE(other.cancelled);
    EXPECT_GT(other.calls.size(), 3u);
}

TEST(RefineSimplex, ConstantObjectiveShrinksUntilSmall) {
    // One variable: reflect, contract and shrink the other vertex every
    // iteration; the size halves from 0.15 until below 0.002 (7 times).
    SimplexRun run = refine({0.5}, 0.15, 1000, [](const UnitPoint&) { return 1.0; });
    EXPECT_FALSE(run.cancelled);
    EXPECT_EQ(run.calls.size(), 2u + 7u * 3u);
    EXPECT_EQ(run.progress, 1);
    for (const auto& x : run.calls) {
        EXPECT_GE(x[0], 0.0);
        EXPECT_LE(x[0], 1.0);
    }
}

TEST(RefineSimplex, FindsTheTopOfABowlWithinBudget) {
    SimplexRun run = refine({0.5, 0.5}, 0.15, 140, bowl);
    EXPECT_LE(run.calls.size(), 140u + 3u);
    UnitPoint best = run.calls[0];
    for (const auto& x : run.calls)
        if (bowl(x) > bowl(best)) best = x;
    EXPECT_NEAR(best[0], 0.3, 0.01);
    EXPECT_NEAR(best[1], 0.7, 0.01);
    // The objective only ever sees coordinates inside the box.
    for (const auto& x : run.calls)
        for (double v : x) EXPECT_TRUE(v >= 0.0 && v <= 1.0);
}

TEST(RefineSimplex, BudgetBoundsTheEvaluations) {
    // A ridge rising to the corner: the simplex keeps leaving the box.
    for (size_t budget : {4u, 10u, 25u}) {
        SimplexRun run = refine({0.2, 0.2}, 0.15, budget, [](const UnitPoint& x) { return x[0] + x[1]; });
        EXPECT_LE(run.calls.size(), budget + 3) << budget;
    }
}

}  // namespace
}  // namespace ketterly
