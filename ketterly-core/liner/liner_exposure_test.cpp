#include "liner/liner_exposure.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "ballistics/run_motor.hpp"
#include "ballistics/test_motors.hpp"

namespace ketterly {
namespace {

TEST(WebCrossing, FirstReachInterpolatedNeverBeforeTheCurve) {
    const std::vector<std::pair<double, double>> curve{{0.1, 0.001}, {0.2, 0.003}, {0.3, 0.003}, {0.4, 0.005}};
    struct Row {
        double web;
        std::optional<double> t;
    };
    const Row rows[] = {
        {0.0, 0.0}, {-1.0, 0.0},        // nothing to burn: exposed at once
        {0.0005, 0.1},                  // reached by the first point: no extrapolation before it
        {0.002, 0.15},                  // between two points
        {0.003, 0.2},                   // the first point that reaches it
        {0.004, 0.35},                  // after a flat stretch
        {0.006, std::nullopt}, {NAN, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto t = web_crossing_time(curve, row.web);
        ASSERT_EQ(t.has_value(), row.t.has_value()) << row.web;
        if (t) EXPECT_NEAR(*t, *row.t, 1e-12) << row.web;
    }
    EXPECT_EQ(web_crossing_time({}, 0.001), std::nullopt);
    EXPECT_EQ(web_crossing_time({}, 0.0), 0.0);
    // Two points with the same web: a crossing between them takes the later time.
    EXPECT_EQ(web_crossing_time({{0.1, 0.002}, {0.2, 0.002}}, 0.002), 0.1);
}

TEST(LinerExposure, EndFacesReachTheirNeighbouringStationsAtHalfTheirLength) {
    Motor m = test_motors::bates_motor(2);
    m.grains[1].inhibit_top = true;
    m.grains[1].inhibit_bottom = true;
    auto run = run_motor(m);
    ASSERT_TRUE(run.ok()) << run.error();
    const auto& slices = run->map->slices;
    const auto faces = station_end_exposure(m, slices);
    ASSERT_EQ(faces.size(), slices.size());
    size_t first = slices.size(), last = 0;
    for (size_t i = 0; i < slices.size(); ++i) {
        if (slices[i].grain_index == 0) {
            first = std::min(first, i);
            last = std::max(last, i);
            ASSERT_EQ(faces[i].size(), 2u);
            EXPECT_EQ(faces[i][0].face_station, first);
        } else {
            EXPECT_TRUE(faces[i].empty());  // both faces inhibited
        }
    }
    EXPECT_NEAR(faces[first][0].web, slices[first].slice_length / 2.0, 1e-12);
    EXPECT_EQ(faces[last][1].face_station, last);
    EXPECT_NEAR(faces[last][1].web, slices[last].slice_length / 2.0, 1e-12);

    std::vector<std::pair<double, double>> curve;
    for (const auto& s : run->result.steps) curve.emplace_back(s.t, s.web);
    const LinerExposure liner = liner_exposure_times(m, slices, curve, run->result.summary.burn_time);
    ASSERT_EQ(liner.z.size(), slices.size());
    for (size_t i = 0; i < slices.size(); ++i) {
        EXPECT_DOUBLE_EQ(liner.r_case[i], m.grains[slices[i].grain_index].od / 2.0);
        if (slices[i].grain_index == 1) EXPECT_FALSE(liner.end_exposed_at[i].has_value());
        // A round core of 20 mm in a 54 mm grain: 17 mm of web to the liner.
        EXPECT_NEAR(liner.touch_web[i], 0.017, 0.054 / 64 * 1.5);
    }
    // The stations next to the open faces are uncovered first; the middle of
    // the grain, 50 mm from either face, only by the web (17 mm) or never.
    ASSERT_TRUE(liner.end_exposed_at[first].has_value());
    ASSERT_TRUE(liner.end_exposed_at[last].has_value());
    EXPECT_NEAR(*liner.end_exposed_at[first], *web_crossing_time(curve, slices[first].slice_length / 2.0), 1e-12);
    EXPECT_FALSE(liner.end_exposed_at[(first + last) / 2].has_value());
}

TEST(WorstLinerExposure, LongestBareStationTiesGoAft) {
    LinerExposure liner;
    liner.z = {0.1, 0.2, 0.3, 0.4};
    liner.burn_end = 2.0;
    liner.exposed_at = {1.5, std::nullopt, 1.0, 1.8};
    liner.end_exposed_at = {std::nullopt, 1.0, std::nullopt, 2.5};
    const auto worst = worst_liner_exposure(liner);
    ASSERT_TRUE(worst.has_value());
    EXPECT_DOUBLE_EQ(worst->first, 1.0);
    EXPECT_DOUBLE_EQ(worst->second, 0.3);  // 0.2 and 0.3 both lie bare 1 s
    liner.exposed_at = {2.0, std::nullopt, std::nullopt, 3.0};
    liner.end_exposed_at = {std::nullopt, std::nullopt, 2.5, std::nullopt};
    EXPECT_FALSE(worst_liner_exposure(liner).has_value());
    // A time that is not a number is passed over, not taken as the earlier.
    liner.exposed_at = {std::nullopt, NAN, std::nullopt, std::nullopt};
    liner.end_exposed_at = {std::nullopt, 0.5, std::nullopt, std::nullopt};
    const auto past_nan = worst_liner_exposure(liner);
    ASSERT_TRUE(past_nan.has_value());
    EXPECT_DOUBLE_EQ(past_nan->first, 1.5);
    EXPECT_DOUBLE_EQ(past_nan->second, 0.2);
}

}  // namespace
}  // namespace ketterly
