/*
 * Checks the curve operations and, beside them, the summary computed from prediction steps. Most
 * tests use tiny hand-made series whose answers can be worked out on paper, so they need no motor
 * run. One shared fixture gives the prediction and its baseline conflicting figures, which shows
 * for each checked field which side it was taken from. The last two tests call `summarize_steps`
 * directly, for the motor designation and for the peaks and averages.
 */
#include "prediction/prediction_curves.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace ketterly {
namespace {

// Each value equals its own index, so a kept value tells which position it came from.
std::vector<int> indexes(size_t n) {
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

TEST(PredictionCurves, ThinningKeepsEveryKthItemFromTheFirst) {
    struct Case {
        size_t per, count, kept, stride;
    };
    // The pairs sit on either side of the point where thinning starts: 479 items at 240 stay
    // whole, while 480 give a stride of 2 and 240 items. 5999 at 2000 still has stride 2 and keeps
    // 3000, since the quotient is rounded down. The empty list must give stride 1, not 0.
    for (const Case c : {Case{kSnapshotsPerStride, 159, 159, 1}, Case{kSnapshotsPerStride, 320, 160, 2},
                         Case{kSnapshotsPerStride, 500, 167, 3}, Case{kComparisonCurvePoints, 479, 479, 1},
                         Case{kComparisonCurvePoints, 480, 240, 2}, Case{kDocumentCurvePoints, 3999, 3999, 1},
                         Case{kDocumentCurvePoints, 4000, 2000, 2}, Case{kDocumentCurvePoints, 5999, 3000, 2},
                         Case{kDocumentCurvePoints, 0, 0, 1}}) {
        const auto kept = thin_to(indexes(c.count), c.per);
        ASSERT_EQ(kept.size(), c.kept) << c.count << " per " << c.per;
        for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], static_cast<int>(i * c.stride));
    }
}

TEST(PredictionCurves, TheDocumentTargetIsAtLeastTwoAndTwoThousandByDefault) {
    EXPECT_EQ(document_point_target(std::nullopt), 2000u);
    EXPECT_EQ(document_point_target(0), 2u);
    EXPECT_EQ(document_point_target(1), 2u);
    EXPECT_EQ(document_point_target(3), 3u);
    // With the target of 2, five samples thin to every second one.
    std::vector<TracePoint> points;
    for (int i = 0; i < 5; ++i) points.push_back({double(i), 10.0 * i, std::nullopt, 1.0});
    // 5 / 2 rounds down to a stride of 2, which keeps indexes 0, 2 and 4: three samples, one more
    // than the target.
    const auto kept = decimate_curve(points, thinning_stride(points.size(), document_point_target(0)));
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[2].t_s, 4.0);
}

TEST(PredictionCurves, DecimationKeepsTheFirstPointAndEveryNth) {
    std::vector<TracePoint> points;
    // Just one point has an aft pressure, and it lies at index 2, so the check below shows that
    // the optional value travels with its point.
    for (int i = 0; i < 5; ++i) points.push_back({double(i), 100.0 + i, i == 2 ? std::optional(90.0) : std::nullopt, 7.0});
    const auto every_second = decimate_curve(points, 2);
    ASSERT_EQ(every_second.size(), 3u);
    EXPECT_EQ(every_second[1].t_s, 2.0);
    EXPECT_EQ(every_second[1].p_aft_pa, 90.0);
    EXPECT_EQ(decimate_curve(points, 1).size(), 5u);
    EXPECT_EQ(decimate_curve(points, 0).size(), 5u);  // no stride counts as one, never a loop without end
    // Stride 3 keeps indexes 0 and 3. The final point, index 4, is dropped, as thinning makes no
    // exception for the end of a curve.
    EXPECT_EQ(decimate_curve(points, 3).back().t_s, 3.0);
}

TEST(PredictionCurves, StationCrossingTimeInterpolatesTheFirstReach) {
    const std::vector<std::pair<double, std::vector<double>>> series = {
        {0.0, {0.0}}, {1.0, {0.002}}, {2.0, {0.004}}};
    struct Case {
        double level;
        std::optional<double> t;
    };
    // 0.003 lies halfway between 0.002 at 1 s and 0.004 at 2 s, hence 1.5. 0.004 is met exactly at
    // the last entry and still counts as reached, while 0.005 is above the whole series.
    for (const Case c : {Case{0.003, 1.5}, Case{0.0, 0.0}, Case{-1.0, 0.0}, Case{0.005, std::nullopt},
                         Case{0.004, 2.0}, Case{0.001, 0.5}}) {
        const auto t = station_crossing_time(series, 0, c.level);
        ASSERT_EQ(t.has_value(), c.t.has_value()) << c.level;
        if (t) { EXPECT_DOUBLE_EQ(*t, *c.t) << c.level; }
    }
    // A level equal to the first value gives the first time; a station
    // beyond an entry's list counts as 0 there.
    const std::vector<std::pair<double, std::vector<double>>> late = {{0.5, {0.001, 0.002}}, {1.5, {0.003}}};
    EXPECT_EQ(station_crossing_time(late, 0, 0.001), 0.5);
    // Station 1 starts at 0.002, already past 0.001, so the first entry's time is returned without
    // extrapolating back before it.
    EXPECT_EQ(station_crossing_time(late, 1, 0.001), 0.5);
    // The second entry has no station 1, so the values run 0.002 then 0 and never get to 0.0025.
    // The 0.003 there belongs to station 0 and must not be picked up.
    EXPECT_FALSE(station_crossing_time(late, 1, 0.0025));
    // With no entries a level of 0 still counts as reached at time 0, but a positive level has no
    // answer.
    EXPECT_EQ(station_crossing_time({}, 0, 0.0), 0.0);
    EXPECT_FALSE(station_crossing_time({}, 0, 0.001));
    // Equal values: the later time, no division by zero.
    const std::vector<std::pair<double, std::vector<double>>> flat = {{0.0, {0.0}}, {1.0, {0.002}}, {2.0, {0.002}}};
    EXPECT_EQ(station_crossing_time(flat, 0, 0.002), 1.0);
}

PredictionResult eroding_prediction() {
    PredictionResult p;
    p.baseline.throat_d = 0.01;
    p.baseline.throat_d_end = 0.01;
    p.baseline.propellant_mass = 2.0;
    p.baseline.isp = 120.0;
    p.baseline.initial_port_throat = 2.0;
    p.baseline.flux_ok = p.baseline.pressure_ok = p.baseline.port_throat_ok = true;
    // This impulse over 2 kg would work out to a specific impulse of 150 s, against the baseline's
    // 120, so a recomputed value would be noticed. The end throats, 0.012 and 0.01, differ for the
    // same reason.
    p.summary.total_impulse = 2.0 * 9.80665 * 150.0;
    p.summary.peak_pressure = 8e6;
    p.summary.peak_flux = 900.0;
    p.summary.throat_d_end = 0.012;
    p.summary.designation = "J1000";
    p.steps = {PredictionStep{.t = 0.1, .dt = 0.2, .pressure = 8e6, .thrust = 1000.0, .throat_d = 0.01},
               PredictionStep{.t = 0.3, .dt = 0.2, .pressure = 7e6, .thrust = 900.0, .throat_d = 0.011}};
    return p;
}

// The baseline flags all start as true, so a false one below can come only from judging again.
TEST(PredictionCurves, AsASimulationThePredictionIsJudgedOnItsOwnPeaks) {
    const PredictionResult p = eroding_prediction();
    Limits limits;
    limits.max_pressure = 7.5e6;
    limits.max_mass_flux = 1000.0;
    limits.min_port_throat = 2.5;
    const SimResult sim = prediction_to_sim_result(p, limits);
    EXPECT_FALSE(sim.summary.pressure_ok);  // 8 MPa over 7.5, though the baseline passed
    EXPECT_TRUE(sim.summary.flux_ok);
    // The port-to-throat ratio is the baseline's 2.0, below the required 2.5. Pressure and flux
    // are judged on the prediction's peaks instead.
    EXPECT_FALSE(sim.summary.port_throat_ok);
    // The end throat and specific impulse are the baseline's, not the burn's.
    EXPECT_DOUBLE_EQ(sim.summary.throat_d_end, 0.01);
    EXPECT_DOUBLE_EQ(sim.summary.throat_d, 0.01);
    EXPECT_DOUBLE_EQ(sim.summary.isp, 120.0);
    EXPECT_EQ(sim.summary.designation, "J1000");
    ASSERT_EQ(sim.steps.size(), 2u);
    // Steps are the eroding motor's, so the throat can grow here while the summary keeps the
    // baseline's 0.01.
    EXPECT_DOUBLE_EQ(sim.steps[1].throat_d, 0.011);
    EXPECT_EQ(sim.steps[1].web, 0.0);
    // The standard record gets no station profiles from this conversion, so callers must accept an
    // empty list.
    EXPECT_TRUE(sim.snapshots.empty());

    limits.max_pressure = 8e6;  // a peak equal to its limit passes
    limits.max_mass_flux = 899.0;
    const SimResult at_limit = prediction_to_sim_result(p, limits);
    // 8 MPa against a limit of 8 MPa passes, while a flux of 900 over 899 fails.
    EXPECT_TRUE(at_limit.summary.pressure_ok);
    EXPECT_FALSE(at_limit.summary.flux_ok);
}

TEST(PredictionCurves, TheDesignationTakesItsLetterFromTheImpulseAndItsNumberFromTheThrust) {
    struct Case {
        double dt, thrust;
        const char* designation;
    };
    // The upper bound belongs to the lower class: 2.5 N s is A and 2.6 is B. The number is the
    // average thrust with halves rounded up, so 2.5 gives 3. For G42, 41.5 N over 2 s is 83 N s.
    // The longest case lies 1% above the top of class Z, where the letter stays Z, and zero
    // impulse has no designation.
    for (const Case c : {Case{1.0, 2.5, "A3"}, Case{1.0, 2.6, "B3"}, Case{1.0, 10000.0, "M10000"},
                         Case{2.0, 41.5, "G42"}, Case{1.0, 2.5 * 33554432.0 * 1.01, "Z84724941"},
                         Case{1.0, 0.0, ""}}) {
        // A step's time is its midpoint, so a single step of length dt is centred on dt / 2 and
        // the burn starts at 0.
        const auto s = summarize_steps({PredictionStep{.t = c.dt / 2.0, .dt = c.dt, .thrust = c.thrust}});
        EXPECT_EQ(s.designation, c.designation) << c.dt << " s at " << c.thrust << " N";
    }
}

TEST(PredictionCurves, PeaksKeepTheEarlierStepOnATie) {
    // Flux ties at 300 between the first two steps and erosion ties at 1.5 between the last two,
    // with different positions so the winner can be told. The third step has no aft drop at all.
    const std::vector<PredictionStep> steps = {
        PredictionStep{.t = 0.5, .dt = 1.0, .pressure = 2e6, .thrust = 10.0, .kn = 100.0, .max_flux = 300.0,
                       .max_flux_z = 0.1, .max_eps = 1.2, .max_eps_z = 0.1, .dp_head_to_aft = 0.0},
        PredictionStep{.t = 1.5, .dt = 1.0, .pressure = 4e6, .thrust = 30.0, .kn = 150.0, .max_flux = 300.0,
                       .max_flux_z = 0.2, .max_eps = 1.5, .max_eps_z = 0.2, .dp_head_to_aft = 5e4},
        PredictionStep{.t = 3.0, .dt = 2.0, .pressure = 1e6, .thrust = 5.0, .kn = 120.0, .max_flux = 200.0,
                       .max_flux_z = 0.2, .max_eps = 1.5, .max_eps_z = 0.3}};
    const PredictionSummary s = summarize_steps(steps);
    // The last step is centred on 3 s and 2 s long, so the burn ends at 4 s.
    EXPECT_DOUBLE_EQ(s.burn_time, 4.0);
    EXPECT_DOUBLE_EQ(s.total_impulse, 50.0);
    // Averages are weighted by step length: 10 + 30 + 5 x 2 = 50 N s over 4 s gives 12.5 N, where
    // a plain mean of the three thrusts would give 15. Pressure works the same way: 2 + 4 + 1 x 2
    // = 8 MPa s over 4 s.
    EXPECT_DOUBLE_EQ(s.avg_thrust, 12.5);
    EXPECT_DOUBLE_EQ(s.avg_pressure, 2e6);
    EXPECT_DOUBLE_EQ(s.peak_pressure, 4e6);
    EXPECT_DOUBLE_EQ(s.initial_kn, 100.0);
    EXPECT_DOUBLE_EQ(s.peak_kn, 150.0);
    EXPECT_DOUBLE_EQ(s.peak_flux_z, 0.1);
    EXPECT_DOUBLE_EQ(s.peak_flux_t, 0.5);
    EXPECT_DOUBLE_EQ(s.peak_eps_z, 0.2);
    EXPECT_DOUBLE_EQ(s.peak_eps_t, 1.5);
    EXPECT_EQ(s.peak_dp_head_to_aft, 5e4);
    EXPECT_DOUBLE_EQ(s.peak_dp_t, 1.5);

    const PredictionSummary none = summarize_steps({steps[0]});
    EXPECT_FALSE(none.peak_dp_head_to_aft);  // a drop of 0 is no peak
    EXPECT_EQ(none.peak_dp_t, 0.0);
}

}  // namespace
}  // namespace ketterly
