/*
 * Pins down the ranges, grid, simplex moves and edge tests of the logarithmic search with small
 * hand-checked numbers. Exact equality is used where a value is copied or clamped, and a tolerance
 * where a logarithm or root may round. The cases also fix the order of grid points, which code
 * reading a point by position depends on.
 */
#include "fitting/search_space.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ketterly {
namespace {

TEST(SearchSpace, RangesAndStartsByKey) {
    struct Case {
        const char* key;
        std::optional<std::pair<double, double>> plausible;
        double lo, hi, start;
    };
    // The beta and G_th rows pass a plausible range different from the expected one, which shows
    // that it is ignored. The two other rows start at sqrt(1e-9 x 1e9) = 1 and sqrt(0.1 x 10) = 1.
    const Case cases[] = {
        {"k_G", std::pair{0.0, 1.0}, 1e-7, 0.01, 2e-4},   // its own range, not the plausible 0
        {"beta", std::pair{20.0, 200.0}, 5.0, 500.0, 53.0},
        {"G_th", std::pair{100.0, 3000.0}, 10.0, 5000.0, 800.0},
        {"other", std::nullopt, 1e-9, 1e9, 1.0},
        {"other", std::pair{0.1, 10.0}, 0.1, 10.0, 1.0},
    };
    for (const Case& c : cases) {
        const FitParam p = fit_param_for(c.key, c.plausible);
        EXPECT_EQ(p.name, c.key);
        EXPECT_EQ(p.lo, c.lo) << c.key;
        EXPECT_EQ(p.hi, c.hi) << c.key;
        // The start may come from a square root, so it is compared with a relative tolerance,
        // while the ends must match exactly.
        EXPECT_NEAR(p.start, c.start, 1e-12 * c.start) << c.key;
    }
}

TEST(SearchSpace, AValueOnAnEdgeOfItsRangeIsNamedByThatEdge) {
    const FitParam beta{"beta", 53, 5, 500};
    const FitParam k_g{"k_G", 2e-4, 1e-7, 0.01};
    const FitParam single{"x", 2, 2, 2};
    struct Case {
        const FitParam* param;
        double value;
        std::optional<std::string> edge;
    };
    // For beta the margin is 0.046 in logarithm: ln(500/480) = 0.041 is inside it and ln(500/470)
    // = 0.062 is not. The k_G range is wider, with a margin of 0.115, yet 1.5e-7 lies 0.405 above
    // the low end and so reaches no edge.
    const Case cases[] = {
        {&beta, 500.0, "upper"},
        {&beta, 480.0, "upper"},   // within a hundredth of the logarithmic width
        {&beta, 470.0, std::nullopt},
        {&beta, 120.0, std::nullopt},
        {&beta, 5.0005, "lower"},  // the grid's nudged lower end
        {&k_g, 1e-7, "lower"},
        {&k_g, 1.5e-7, std::nullopt},
        {&k_g, 0.01, "upper"},
        {&single, 2.0, std::nullopt},  // a single value has no edge to hit
        {&beta, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(range_edge_reached(*c.param, c.value), c.edge) << c.param->name << " " << c.value;
}

TEST(SearchSpace, OnlyCalibratableFittablePoliciesAndNeverAlpha) {
    EXPECT_TRUE(is_fitted_constant("beta", true, "literature_default"));
    EXPECT_TRUE(is_fitted_constant("x", true, "fit_only"));
    EXPECT_TRUE(is_fitted_constant("x", true, "computed_or_fitted"));
    EXPECT_FALSE(is_fitted_constant("x", false, "fit_only"));
    // A policy must be one of the three accepted names; being calibratable is not enough.
    for (const char* policy : {"universal", "none", "provisional"}) EXPECT_FALSE(is_fitted_constant("x", true, policy));
    EXPECT_FALSE(is_fitted_constant("alpha", true, "fit_only"));
}

TEST(SearchSpace, GridSizesAndOrder) {
    const FitParam g_th = fit_param_for("G_th", std::nullopt);
    const FitParam k_g = fit_param_for("k_G", std::nullopt);
    const FitParam beta = fit_param_for("beta", std::nullopt);
    struct Case {
        std::vector<FitParam> params;
        size_t points;
    };
    // The sizes are 25 for one constant, 9 x 9 for two and 5 x 5 x 5 for three.
    const Case cases[] = {{{beta}, 25}, {{g_th, k_g}, 81}, {{g_th, k_g, beta}, 125}};
    for (const Case& c : cases) {
        const auto grid = grid_trial_points(c.params);
        ASSERT_EQ(grid.size(), c.points);
        for (const auto& point : grid) EXPECT_EQ(point.size(), c.params.size());
    }
    // The first constant varies slowest, the last fastest.
    const auto two = grid_trial_points({g_th, k_g});
    // With nine values per constant, points 0 to 8 share the first value of g_th and run through
    // k_g, and point 9 begins the next value of g_th.
    EXPECT_EQ(two[0][0], two[8][0]);
    EXPECT_NE(two[0][1], two[1][1]);
    EXPECT_NE(two[8][0], two[9][0]);
}

TEST(SearchSpace, GridValuesRunFromTheNudgedLowEndToTheHighEnd) {
    const auto values = grid_values(FitParam{"G_th", 800, 10, 5000}, 25);
    ASSERT_EQ(values.size(), 25u);
    EXPECT_DOUBLE_EQ(values.front(), std::log(10.001));
    EXPECT_DOUBLE_EQ(values.back(), std::log(5000.0));
    const double step = values[1] - values[0];
    // Even spacing in logarithm lets grid_step take a constant's spacing from its first and last
    // values alone.
    for (size_t k = 1; k < values.size(); ++k) EXPECT_NEAR(values[k] - values[k - 1], step, 1e-12);

    // A range narrower than the nudge collapses onto it, and the simplex step is 0.
    const FitParam narrow{"x", 1.0, 1.0, 1.00001};
    // The nudged low end 1.0001 lies above the high end 1.00001, so both ends of the grid become
    // ln(1.0001).
    for (double v : grid_values(narrow, 25)) EXPECT_DOUBLE_EQ(v, std::log(1.0001));
    EXPECT_EQ(grid_step({narrow}), 0.0);
}

TEST(SearchSpace, StartPointAndSimplexMoves) {
    // A start below the range is lifted to the nudged low end, while the next line shows that one
    // above the range is left where it is.
    EXPECT_DOUBLE_EQ(log_start_point({FitParam{"x", 0.5, 1.0, 10.0}})[0], std::log(1.0001));
    EXPECT_DOUBLE_EQ(log_start_point({FitParam{"x", 20.0, 1.0, 10.0}})[0], std::log(20.0));
    // Element by element, 1 - (2 - 1) = 0 and 1 - (0 - 1) = 2, which is the reflection of w
    // through c.
    EXPECT_EQ(simplex_trial_point({1, 1}, {2, 0}, -1.0), (TrialPoint{0, 2}));
    EXPECT_EQ(halfway_to_best({0, 0}, {2, 4}), (TrialPoint{1, 2}));
    EXPECT_EQ(extend_trial_points({1}, {2, 3}), (std::vector<TrialPoint>{{1, 2}, {1, 3}}));
}

TEST(SearchSpace, ValuesAreHeldInTheRangeAndBadRangesAreRefused) {
    const FitParam p{"beta", 53, 5, 500};
    // Values outside the range come back as exactly the end they passed, so plain equality holds
    // in spite of the exponential.
    EXPECT_EQ(constant_value(p, std::log(1000.0)), 500.0);
    EXPECT_EQ(constant_value(p, std::log(1.0)), 5.0);
    EXPECT_TRUE(std::isnan(constant_value(p, std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(unsearchable_range(p));
    // The refused ranges are a low end of zero, which has no logarithm, a low end above the high
    // end, and a low end that is NaN.
    EXPECT_TRUE(unsearchable_range(FitParam{"x", 1, 0.0, 1}));
    EXPECT_TRUE(unsearchable_range(FitParam{"x", 1, 2.0, 1}));
    EXPECT_TRUE(unsearchable_range(FitParam{"x", 1, std::numeric_limits<double>::quiet_NaN(), 1}));
}

}  // namespace
}  // namespace ketterly
