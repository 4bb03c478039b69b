/*
 * Checks the scoring of study points on made-up figures and whole evaluations on a test motor.
 * Some tests hand a summary or a curve straight to the scoring functions, so the expected numbers
 * can be worked out by hand. Others run the burn map and the marches at draft resolution and
 * compare the result with a separate run of the same design, or count how often a stop token is
 * looked at. Many of those comparisons are exact, and so need both sides to use the same map
 * resolution and parameters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <limits>
#include <tuple>

#include "ballistics/run_motor.hpp"
#include "ballistics/test_motors.hpp"
#include "json/write.hpp"
#include "prediction/run_prediction.hpp"
#include "studies/study_fakes.hpp"
#include "studies/point_evaluation.hpp"
#include "support/cancel_token_test_support.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

using study_fakes::objective;
using study_fakes::general_goal;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A summary within every default limit of the test motor.
SimSummary plain_summary() {
    // Expected scores below rest on these figures: impulse 100, peak flux 300, and 80 / 50 = 1.6
    // for peak to average. Fields not set here keep the defaults of the struct.
    SimSummary s;
    s.total_impulse = 100.0;
    s.avg_thrust = 50.0;
    s.peak_thrust = 80.0;
    s.burn_time = 2.0;
    s.peak_pressure = 3e6;
    s.avg_pressure = 2e6;
    s.peak_flux = 300.0;
    s.propellant_mass = 0.1;
    s.isp = 110.0;
    s.initial_port_throat = 3.0;
    s.throat_d = 0.0085;
    return s;
}

Request request_with(Objective objective) {
    Request r;
    r.motor = test_motors::bates_motor(2);
    r.objective = std::move(objective);
    return r;
}

// Scores without a simulation. The value 0.5 is just recorded in the point and is not written into
// the motor; without a curve the start thrust is 0.
StudyPoint scored(const Request& r, SimSummary s, std::vector<CurvePoint> curve = {}) {
    DesignEvaluation e{s, std::move(curve), 1.0};
    return score_study_point(r, r.motor, e, {0.5}, false);
}

TEST(StudyPointScore, LimitsTargetsAndUpTo) {
    const double max_flux = test_motors::bates_motor().limits.max_mass_flux;
    struct Case {
        const char* name;
        Objective objective;
        bool limit_flux;
        std::vector<Target> targets;
        SimSummary summary;
        double violation;
    };
    SimSummary over_flux = plain_summary();
    over_flux.peak_flux = max_flux * 1.1;
    SimSummary high_pressure = plain_summary();
    // 5e6 has to stay within the motor's own pressure limit, or that limit's excess would be added
    // to the expected 0.25.
    high_pressure.peak_pressure = 5e6;
    SimSummary flux_401_9 = plain_summary();
    flux_401_9.peak_flux = 401.9;
    SimSummary flux_410 = plain_summary();
    flux_410.peak_flux = 410.0;
    SimSummary no_isp = plain_summary();
    no_isp.isp = kNaN;
    // The metric handed in is total impulse, but the cases expect peak flux to be judged: for this
    // kind of objective the metric has to come from the kind itself.
    const Objective up_to_400 = objective(ObjectiveKind::target_peak_flux, Metric::total_impulse, 400.0);
    // The pressure target allows up to 4e6, so 5e6 gives 5 / 4 - 1 = 0.25. An impulse of 100
    // against a minimum of 200 gives 0.5. The NaN figure costs 1 although its target has no
    // bounds. For a goal of 400 the excess starts at 402, which 401.9 stays under.
    const Case cases[] = {
        {"flux 10 % over", {}, true, {}, over_flux, 0.1},
        {"flux not counted", {}, false, {}, over_flux, 0.0},
        {"pressure target", {}, true, {{Metric::peak_pressure, 2e6, 4e6}}, high_pressure, 0.25},
        {"unbounded target", {}, true, {{Metric::peak_pressure, std::nullopt, std::nullopt}}, high_pressure, 0.0},
        {"unbounded target on NaN", {}, true, {{Metric::isp, std::nullopt, std::nullopt}}, no_isp, 1.0},
        {"below target min", {}, true, {{Metric::total_impulse, 200.0, std::nullopt}}, plain_summary(), 0.5},
        {"up_to within 0.5 %", up_to_400, true, {}, flux_401_9, 0.0},
        {"up_to exceeded", up_to_400, true, {}, flux_410, 410.0 / 402.0 - 1.0},
    };
    for (const auto& c : cases) {
        Request r = request_with(c.objective);
        r.limit_flux = c.limit_flux;
        r.targets = c.targets;
        StudyPoint p = scored(r, c.summary);
        EXPECT_NEAR(p.violation, c.violation, 1e-12) << c.name;
        EXPECT_EQ(p.feasible, c.violation <= 1e-9) << c.name;
        EXPECT_TRUE(p.ok) << c.name;
    }
    EXPECT_NEAR(410.0 / 402.0 - 1.0, 0.0199, 1e-4);
}

TEST(StudyPointScore, GoalsAndWeights) {
    SimSummary over = plain_summary();
    // The test leaves limit_pressure alone, so the violation of 1 depends on a new request
    // counting the pressure limit.
    over.peak_pressure = 2 * test_motors::bates_motor().limits.max_pressure;  // violation 1
    struct Case { const char* name; Objective objective; SimSummary summary; double score; };
    // A violated maximum of 100 loses 50 * 100 and ends at -4900, a violated minimum of 300 at
    // -15300, and peak to average with its flat weight of 10 at -11.6. A burn time equal to its
    // goal scores 0 before the flat weight of 5 is taken off. Closest to 80 gives -(100 / 80 - 1)
    // = -0.25, and for -50 the scaled figure 2 is compared with -1.
    const Case cases[] = {
        {"maximize impulse", objective(ObjectiveKind::max_impulse), plain_summary(), 100.0},
        {"maximize, violated", objective(ObjectiveKind::max_impulse), over, 100.0 - 1.0 * 50.0 * 100.0},
        {"minimize flux, violated", objective(ObjectiveKind::min_peak_flux), over, -300.0 - 50.0 * 300.0},
        {"most neutral, violated", objective(ObjectiveKind::most_neutral), over, -1.6 - 10.0},
        {"closest", objective(ObjectiveKind::target_impulse, Metric::total_impulse, 80.0), plain_summary(), -0.25},
        {"closest negative", objective(ObjectiveKind::closest, Metric::total_impulse, -50.0), plain_summary(), -3.0},
        {"closest, violated", objective(ObjectiveKind::target_burn_time, Metric::total_impulse, 2.0), over, -5.0},
        {"closest to 0", objective(ObjectiveKind::closest, Metric::total_impulse, 0.0), plain_summary(), -(100.0 / 1e-12 - 1.0)},
        {"up_to below", objective(ObjectiveKind::up_to, Metric::peak_flux, 400.0), plain_summary(),
         0.02 * std::log(100.0) - 100.0 * (0.995 - 0.75) * (0.995 - 0.75)},
    };
    for (const auto& c : cases) {
        StudyPoint p = scored(request_with(c.objective), c.summary);
        // The tolerance grows with the expected score: the goal of 0 gives about -1e14, where
        // neighbouring doubles are more than 0.01 apart and a fixed 1e-9 would demand an exact
        // match.
        EXPECT_NEAR(p.score, c.score, 1e-9 * std::max(1.0, std::abs(c.score))) << c.name;
        EXPECT_FALSE(p.curve_error) << c.name;
    }
}

TEST(StudyPointScore, CurveGoalSetsCurveError) {
    Objective goal{ObjectiveKind::match_curve, Metric::total_impulse, 0.0, {{0.5, 100.0}, {1.0, 100.0}}};
    StudyPoint p = scored(request_with(goal), plain_summary(), {{0.5, 100.0}, {1.0, 100.0}});
    ASSERT_TRUE(p.curve_error);
    EXPECT_EQ(*p.curve_error, 0.0);
    EXPECT_EQ(p.score, 0.0);
}

TEST(StartThrust, Cases) {
    struct Case { const char* name; std::vector<CurvePoint> curve; double expected; };
    // Cut at 0.25 s: the thrust there is 150, and the mean of 100 and 150 is 125. Ends early: the
    // area 15 is divided by 0.1 s, giving 150. Several segments: areas 5 and 15 up to 0.25 s give
    // 80, and the segment after that is left out.
    const Case cases[] = {
        {"empty", {}, 0.0},
        {"one point", {{0.1, 40.0}}, 40.0},
        {"starts late", {{0.3, 70.0}, {0.5, 90.0}}, 70.0},
        {"cut at 0.25 s", {{0.0, 100.0}, {0.5, 200.0}}, 125.0},
        {"ends early", {{0.0, 100.0}, {0.1, 200.0}}, 150.0},
        {"several segments", {{0.0, 0.0}, {0.1, 100.0}, {0.25, 100.0}, {1.0, 0.0}}, (5.0 + 15.0) / 0.25},
    };
    for (const auto& c : cases) EXPECT_NEAR(start_thrust(c.curve), c.expected, 1e-12) << c.name;
}

TEST(CurveError, Cases) {
    const std::vector<CurvePoint> target{{0.5, 100.0}, {1.0, 100.0}};
    EXPECT_EQ(curve_error(target, target), 0.0);
    // Two empty curves have no span to sample, which counts as an error of 1 rather than a perfect
    // match.
    EXPECT_EQ(curve_error({}, {}), 1.0);
    // Nothing of the design: the whole target counts. The target rises from
    // (0, 0) to 100 N at 0.5 s, then holds to 1 s.
    double sum = 0.0;
    // Repeats the 120 midpoint samples of curve_error by hand; an exact integral would differ from
    // the sampled sum by more than the tolerance of 1e-12.
    for (int k = 0; k < 120; ++k) {
        const double t = (k + 0.5) / 120.0;
        const double g = t < 0.5 ? 200.0 * t : 100.0;
        sum += g * g;
    }
    EXPECT_NEAR(curve_error({}, target), std::sqrt(sum / 120.0) / 100.0, 1e-12);
    // A design that stops at 0.5 s misses the target's second half in full.
    const std::vector<CurvePoint> short_design{{0.5, 100.0}};
    // No sample falls on 0.5 s, so exactly 60 of the 120 are off by 100 N and the result is the
    // square root of one half, about 0.707.
    EXPECT_NEAR(curve_error(short_design, target), std::sqrt(60.0 * 100.0 * 100.0 / 120.0) / 100.0, 1e-12);
}

TEST(MetricValue, FailedPointIsNaNForEveryMetric) {
    const StudyPoint failed = failed_point({1.0}, "No.");
    EXPECT_EQ(failed.score, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(failed.violation, std::numeric_limits<double>::infinity());
    // Walks the metrics by number, which covers them as long as stack_length is the last in the
    // enum and the values run on without gaps; a metric added after it would go unchecked.
    for (int m = 0; m <= static_cast<int>(Metric::stack_length); ++m)
        EXPECT_TRUE(std::isnan(metric_value(static_cast<Metric>(m), failed))) << m;
}

TEST(EvaluateStudyPoint, StandardDesignAndFailures) {
    Request r = request_with(objective(ObjectiveKind::max_impulse));
    r.variables = {{"Throat", {"nozzle.throat_d"}, 0.006, 0.01}};
    const ErosiveRunner none;
    // One variable, two values: the second is beyond the variables, and the point must still keep
    // both as asked.
    StudyPoint p = evaluate_study_point(r, {0.008, 7.0}, false, Resolution::draft, none);
    ASSERT_TRUE(p.ok) << p.error.value_or("");
    EXPECT_EQ(p.values, (std::vector<double>{0.008, 7.0}));
    ASSERT_TRUE(p.summary);
    EXPECT_EQ(p.summary->throat_d, 0.008);
    EXPECT_GT(p.summary->total_impulse, 0.0);
    EXPECT_DOUBLE_EQ(p.score, p.summary->total_impulse - p.violation * 50.0 * p.summary->total_impulse);
    EXPECT_NEAR(p.stack_length, 0.2, 1e-12);
    EXPECT_FALSE(p.erosive);
    EXPECT_EQ(p.peak_eps, 1.0);

    // Erosion is asked for but the request holds no spec, which is refused before the empty runner
    // is reached; a failed point does not carry the erosive flag.
    StudyPoint no_spec = evaluate_study_point(r, {0.008}, true, Resolution::draft, none);
    EXPECT_FALSE(no_spec.ok);
    EXPECT_FALSE(no_spec.erosive);
    EXPECT_EQ(no_spec.error, "No erosive burning method was given.");

    // A throat of 0 also lies outside the variable's range of 0.006 to 0.01, yet the error is
    // about the nozzle itself, so the range is not what refuses it.
    StudyPoint invalid = evaluate_study_point(r, {0.0}, false, Resolution::draft, none);
    EXPECT_FALSE(invalid.ok);
    EXPECT_EQ(invalid.error, "The nozzle needs a throat diameter above zero.");
}

// A point whose sizing rule finds no burning area has no throat: it fails
// with the sentence `simulate` gives instead of ranking a summary of nulls.
TEST(EvaluateStudyPoint, AThroatThatCannotBeSizedFailsThePoint) {
    Motor motor = test_motors::bates_motor();
    motor.nozzle.sizing = ThroatSizing{ThroatSizingMode::initial_kn, 300.0};
    auto map = build_burn_map(motor.grains, Resolution::draft);
    ASSERT_TRUE(map.ok());
    // Shows that the motor and map work as they are, so the failure further down can come just
    // from the emptied tables.
    ASSERT_TRUE(evaluate_design(motor, *map, nullptr, ErosiveRunner{}).ok());
    for (auto& table : map->tables) std::fill(table.begin(), table.end(), 0.0);
    auto evaluation = evaluate_design(motor, *map, nullptr, ErosiveRunner{});
    ASSERT_FALSE(evaluation.ok());
    EXPECT_EQ(evaluation.error(), *check_sized_throat(motor.nozzle, 0.0));
}

// Stop pressed while a study's design marches ends that march at its next
// step, on the standard model, with erosion (whose baseline marches first)
// and with a measured throat (fitted over marches of its own): the point is
// a stopped one, which a study records nowhere, never a design scored on the
// part of its burn it had marched. A token never raised changes nothing.
TEST(EvaluateStudyPoint, AStopWhileTheDesignMarchesEndsItAtTheNextStep) {
    Request base = request_with(objective(ObjectiveKind::max_impulse));
    // The motor's own throat is the value tried, so writing it in leaves the design as it is and
    // the steps counted on base.motor stand for the point's march.
    const double throat = base.motor.nozzle.throat_d;
    base.variables = {{"Throat", {"nozzle.throat_d"}, 0.006, 0.011}};
    base.erosive = ErosiveSpec{"M-TL", Json::parse(R"({"G_th":100,"k_G":0.0002})"), std::nullopt};
    Request measured = base;
    measured.motor.nozzle.erosion = {ThroatErosionMode::measured, 0.0095};
    const ErosiveRunner runner = erosive_prediction_runner();
    auto map = build_burn_map(base.motor.grains, Resolution::draft);
    ASSERT_TRUE(map) << map.error();
    auto run = run_motor(base.motor, {.from = {.map = &*map}});
    ASSERT_TRUE(run) << run.error();
    const auto steps = static_cast<std::int64_t>(run->result.steps.size());
    // Building the map looks at the token too. Its share is counted by itself so that it can be
    // taken off the point's total, leaving the looks of the marches.
    const std::int64_t map_looks = looks_at_stop(
        [&](const CancelToken& stop) { return build_burn_map(base.motor.grains, Resolution::draft, &stop).ok(); });
    struct Case {
        const char* name;
        const Request* request;
        bool erosive;
        std::int64_t marches;  // the march and the runs before it
    };
    // The counts of marches are lower bounds, checked below with a tenth of slack, so marches
    // somewhat shorter than the plain run still pass.
    const Case cases[] = {
        {"standard", &base, false, 1},
        {"with erosion", &base, true, 2},
        {"a measured throat", &measured, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto point_with = [&](const CancelToken* stop) {
            return evaluate_study_point(*c.request, {throat}, c.erosive, Resolution::draft, runner, stop);
        };
        const StudyPoint whole = point_with(nullptr);
        ASSERT_TRUE(whole.ok) << whole.error.value_or("");
        const std::int64_t looks =
            looks_at_stop([&](const CancelToken& stop) { return !was_stopped(point_with(&stop)); });
        // Past the map, at least one look for each step of each march.
        EXPECT_GE(looks - map_looks, c.marches * steps * 9 / 10);
        // The stop is raised at the first look after the map, about halfway through one march's
        // steps, and at the very last look, where a nearly finished design must still come back as
        // stopped.
        for (std::int64_t at : {map_looks + 1, map_looks + steps / 2, looks}) {
            const CancelToken stop = CancelToken::raised_at_poll(at);
            const StudyPoint p = point_with(&stop);
            EXPECT_TRUE(was_stopped(p)) << at << ": " << p.error.value_or("an evaluated design");
            EXPECT_FALSE(p.summary) << at;
        }
        const CancelToken never;
        const StudyPoint polled = point_with(&never);
        ASSERT_TRUE(polled.summary);
        EXPECT_EQ(polled.score, whole.score);
        EXPECT_EQ(polled.start_thrust, whole.start_thrust);
        EXPECT_EQ(polled.peak_eps, whole.peak_eps);
        // Compared as written text, since a NaN field would be unequal to itself under EXPECT_EQ.
        EXPECT_EQ(to_compact(write_sim_summary(*polled.summary)), to_compact(write_sim_summary(*whole.summary)));
    }
}

TEST(CheckStudyErosiveMethod, Refusals) {
    // The steps below clear one condition after another: the standard model passes, then a missing
    // spec, an empty runner and last a runner whose resolve says no are refused in turn.
    Request r = request_with(objective(ObjectiveKind::max_impulse));
    const ErosiveRunner none;
    EXPECT_TRUE(check_study_erosive_method(r, none));
    r.model = StudyModel::erosive;
    EXPECT_EQ(check_study_erosive_method(r, none).error(), "Choose an erosive burning method on the Burn page first.");
    r.erosive = ErosiveSpec{"M-TL", std::nullopt, std::nullopt};
    EXPECT_FALSE(check_study_erosive_method(r, none));
    // Both functions must be set or available() would refuse first; evaluate is there for that and
    // is not called.
    ErosiveRunner refusing{
        [](const Motor&, const ErosiveSpec& s) -> Status { return fail("No method " + s.method + "."); },
        [](const Motor&, const BurnMap&, const ErosiveSpec&, const CancelToken*) -> Result<DesignEvaluation> {
            return fail("unused");
        }};
    EXPECT_EQ(check_study_erosive_method(r, refusing).error(), "No method M-TL.");
}

// The runner the studies use gives what the page's own prediction gives for
// the same design, method and parameters.
TEST(ErosivePredictionRunner, MatchesThePredictionOfTheDesign) {
    Motor motor = test_motors::bates_motor(2);
    // run_erosive_prediction is given no map, so the motor's own resolution must match the draft
    // map built below for the exact comparisons to hold.
    motor.limits.resolution = Resolution::draft;
    const Json params = Json::parse(R"({"G_th":100,"k_G":0.0002})");
    const ErosiveRunner runner = erosive_prediction_runner();
    ASSERT_TRUE(runner.available());

    const ErosiveSpec unknown{"M-XX", std::nullopt, std::nullopt};
    EXPECT_EQ(runner.resolve(motor, unknown).error(),
              "Ketterly has no method M-XX. The ones it can compute are in Help, Erosive Burning.");

    const ErosiveSpec spec{"M-TL", params, std::nullopt};
    ASSERT_TRUE(runner.resolve(motor, spec));
    auto prediction = run_erosive_prediction(motor, "M-TL", params, std::nullopt);
    ASSERT_TRUE(prediction) << prediction.error();
    auto map = build_burn_map(motor.grains, Resolution::draft);
    ASSERT_TRUE(map) << map.error();
    auto evaluation = runner.evaluate(motor, *map, spec, nullptr);
    ASSERT_TRUE(evaluation) << evaluation.error();

    // Without this a run with no erosion at all would pass, with both sides at a ratio of 1.
    EXPECT_GT(prediction->summary.peak_eps, 1.0);
    EXPECT_EQ(evaluation->peak_eps, prediction->summary.peak_eps);
    EXPECT_EQ(evaluation->summary.total_impulse, prediction->summary.total_impulse);
    EXPECT_EQ(evaluation->summary.peak_pressure, prediction->summary.peak_pressure);
    EXPECT_EQ(evaluation->summary.throat_d_end, prediction->summary.throat_d_end);
    ASSERT_EQ(evaluation->curve.size(), prediction->steps.size());
    EXPECT_EQ(evaluation->curve.back()[1], prediction->steps.back().thrust);
}

// With a throat that wears, an erosive study point scores the prediction's
// burn and keeps the design's own figures (throat, specific impulse, mass) as
// the no-erosion baseline gives them.
TEST(EvaluateStudyPoint, ErosivePointTakesTheBurnFromThePredictionAndTheDesignFromTheBaseline) {
    Request r = request_with(objective(ObjectiveKind::max_impulse));
    r.motor.limits.resolution = Resolution::draft;
    r.motor.nozzle.erosion = ThroatErosion{ThroatErosionMode::rate, 2e-4};
    const double throat = r.motor.nozzle.throat_d;
    // The range is a single value, the motor's own throat, so r.motor can be passed to the
    // prediction below as the very design the point evaluates.
    r.variables = {{"Throat", {"nozzle.throat_d"}, throat, throat}};
    const Json params = Json::parse(R"({"G_th":100,"k_G":0.0002})");
    r.erosive = ErosiveSpec{"M-TL", params, std::nullopt};
    const ErosiveRunner runner = erosive_prediction_runner();

    const StudyPoint p = evaluate_study_point(r, {throat}, true, Resolution::draft, runner);
    ASSERT_TRUE(p.ok) << p.error.value_or("");
    ASSERT_TRUE(p.summary);
    auto prediction = run_erosive_prediction(r.motor, "M-TL", params, std::nullopt);
    ASSERT_TRUE(prediction) << prediction.error();
    const PredictionSummary& eroded = prediction->summary;
    const SimSummary& baseline = prediction->baseline;
    // The two sources must differ here; if they agreed, a figure taken from the wrong one would go
    // unnoticed.
    ASSERT_NE(eroded.throat_d_end, baseline.throat_d_end);
    ASSERT_NE(eroded.total_impulse, baseline.total_impulse);

    const SimSummary& s = *p.summary;
    const std::tuple<const char*, double, double> from_the_prediction[] = {
        {"total_impulse", s.total_impulse, eroded.total_impulse}, {"avg_thrust", s.avg_thrust, eroded.avg_thrust},
        {"peak_thrust", s.peak_thrust, eroded.peak_thrust},       {"burn_time", s.burn_time, eroded.burn_time},
        {"peak_pressure", s.peak_pressure, eroded.peak_pressure}, {"avg_pressure", s.avg_pressure, eroded.avg_pressure},
        {"peak_flux", s.peak_flux, eroded.peak_flux},             {"peak_kn", s.peak_kn, eroded.peak_kn},
    };
    for (const auto& [key, got, want] : from_the_prediction) EXPECT_EQ(got, want) << key;
    const std::tuple<const char*, double, double> from_the_baseline[] = {
        {"throat_d", s.throat_d, baseline.throat_d},
        {"throat_d_end", s.throat_d_end, baseline.throat_d_end},
        {"isp", s.isp, baseline.isp},
        {"propellant_mass", s.propellant_mass, baseline.propellant_mass},
        {"volume_loading", s.volume_loading, baseline.volume_loading},
        {"initial_port_throat", s.initial_port_throat, baseline.initial_port_throat},
    };
    for (const auto& [key, got, want] : from_the_baseline) EXPECT_EQ(got, want) << key;
    EXPECT_EQ(s.designation, eroded.designation);
    EXPECT_EQ(p.peak_eps, eroded.peak_eps);
}

}  // namespace
}  // namespace ketterly
