/*
 * The cases drive finish_study_result with a fake evaluator that records its calls, so both the
 * result and the runs it took can be checked. Each test builds a request, the search's best point
 * and a history, then gives the recorder a function that decides what a run returns from the
 * values, the erosion flag and the resolution. Making that function answer differently at draft
 * and at finer resolution is how the tests provoke replacements, failures and a shifted solution.
 * Call counts matter as much as values, since they show which finer, replacement and comparison
 * runs were started.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ballistics/test_motors.hpp"
#include "studies/finishing.hpp"
#include "studies/study_fakes.hpp"

namespace ketterly {
namespace {

using study_fakes::point;

// The variable's path list is empty, so x writes to no motor setting and the points depend only on
// what the recorder's function returns.
Request free_request(StudyModel model = StudyModel::standard) {
    Request r;
    r.motor = test_motors::bates_motor(2);  // its own resolution is normal
    r.variables = {{"x", {}, 0.0, 1.0}};
    r.model = model;
    return r;
}

// The spec check accepts any spec, while the evaluation callable only returns an error: erosive
// figures in these tests come from the recorder's function through its erosive flag.
const ErosiveRunner kAccepting{[](const Motor&, const ErosiveSpec&) -> Status { return {}; },
                               [](const Motor&, const BurnMap&, const ErosiveSpec&,
                                  const CancelToken*) -> Result<DesignEvaluation> { return fail("unused"); }};

TEST(FinishStudyResult, NothingRan) {
    study_fakes::Recorder rec;
    rec.f = [](const std::vector<double>& x, bool, Resolution) { return point(x, 1.0, 1.0); };
    std::vector<StudyPoint> history{failed_point({0.1}, "First."), failed_point({0.2}, "Second.")};
    // The best point handed over is the second failure, yet the expected text is "First.", because
    // the error is taken from the start of the history.
    auto r = finish_study_result(free_request(), history[1], history, false, std::nullopt, {}, rec.evaluator());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "First.");

    StudyPoint silent = failed_point({0.1}, "");
    // Without its text the failed point has nothing to report, so the general sentence must take
    // over. The same holds below with no best point and an empty history.
    silent.error.reset();
    auto none = finish_study_result(free_request(), silent, {silent}, false, std::nullopt, {}, rec.evaluator());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "No design in the ranges given could be simulated.");
    auto empty = finish_study_result(free_request(), std::nullopt, {}, false, std::nullopt, {}, rec.evaluator());
    EXPECT_EQ(empty.error(), "No design in the ranges given could be simulated.");
    // One recorder serves all three calls, so this shows that none of them tried a finer run once
    // the search had no simulated point.
    EXPECT_TRUE(rec.calls.empty());
}

// Feasible everywhere at draft; at the design's resolution only below 0.5.
study_fakes::Recorder finer_is_stricter() {
    study_fakes::Recorder rec;
    rec.f = [](const std::vector<double>& x, bool erosive, Resolution resolution) {
        // The score equals x and a higher score ranks better, so among the points that stay
        // feasible the largest x below 0.5 should win.
        StudyPoint p = point(x, 10.0 * x[0], x[0], erosive);
        // For example, 0.8 is feasible at draft but comes back infeasible with a violation of 0.1
        // at normal, while 0.4 passes at both.
        if (resolution != Resolution::draft && x[0] >= 0.5) {
            p.feasible = false;
            p.violation = 0.1;
        }
        return p;
    };
    return rec;
}

TEST(FinishStudyResult, FeasibleReplacementForAnInfeasibleFinerRun) {
    std::vector<StudyPoint> history;
    // The points are not in rank order, and 0.4015 comes after its close neighbour 0.4 but before
    // 0.401. Picking replacements by position in the history would therefore give a different set.
    for (double x : {0.2, 0.9, 0.4, 0.8, 0.3, 0.4015, 0.401}) history.push_back(point({x}, 1.0, x));
    auto rec = finer_is_stricter();
    auto r = finish_study_result(free_request(), history[1], history, false, std::nullopt, {}, rec.evaluator());
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->draft_feasible);
    EXPECT_TRUE(r->best.feasible);
    EXPECT_EQ(r->best.values, (std::vector<double>{0.4015}));
    // Finer runs are not added to the history, which keeps only the points of the search.
    EXPECT_EQ(r->history.size(), history.size());
    // The finer run of 0.9, then the re-runs: 0.8, 0.4015, 0.3, 0.2 (0.401
    // and 0.4 lie within 0.002 of 0.4015; 0.9 is the finer run itself).
    std::vector<double> reruns;
    // Call 0 is the finer run of 0.9, so the replacements start at index 1. Sorting them leaves
    // the order in which they were started unchecked.
    for (size_t i = 1; i < rec.calls.size(); ++i) reruns.push_back(rec.calls[i][0]);
    std::sort(reruns.begin(), reruns.end());
    EXPECT_EQ(reruns, (std::vector<double>{0.2, 0.3, 0.4015, 0.8}));
    EXPECT_EQ(rec.details[0].resolution, Resolution::normal);

    // With no feasible re-run the finer, infeasible run stands.
    std::vector<StudyPoint> high{point({0.9}, 1.0, 0.9), point({0.7}, 1.0, 0.7)};
    auto rec2 = finer_is_stricter();
    // The search is reported as stopped but the token is not raised, so the finer run still takes
    // place, as the infeasible best shows. The flag and the note must pass through to the result
    // unchanged.
    auto kept = finish_study_result(free_request(), high[0], high, true, "Note.", {}, rec2.evaluator());
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(kept->best.values, (std::vector<double>{0.9}));
    EXPECT_FALSE(kept->best.feasible);
    // This describes 0.9 as the search saw it at draft, so it stays true although the finer run of
    // the same values is infeasible.
    EXPECT_TRUE(kept->draft_feasible);
    EXPECT_TRUE(kept->stopped);
    EXPECT_EQ(kept->finish_note, "Note.");
}

TEST(FinishStudyResult, FailedFinerRunKeepsTheSearchPoint) {
    study_fakes::Recorder rec;
    rec.f = [](const std::vector<double>& x, bool, Resolution) { return failed_point(x, "Too fine."); };
    // The evaluator here can only return failures, so an impulse of 7.0 in the result can have
    // come from nowhere but this point.
    StudyPoint found = point({0.5}, 7.0, 1.0);
    auto r = finish_study_result(free_request(), found, {found}, false, std::nullopt, {}, rec.evaluator());
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->best.ok);
    EXPECT_EQ(r->best.summary->total_impulse, 7.0);
}

TEST(FinishStudyResult, ComparisonSummaryOnTheOtherModel) {
    struct Case {
        const char* name;
        StudyModel model;
        bool spec;
        bool found_erosive;
        bool standard;
        bool with_erosion;
        size_t runs;
    };
    // The first run in each row is the finer run of the found point. A second one follows only
    // when there is another model to compare with: the erosive one in the second row, the standard
    // one in the third, where the finer run itself supplies the erosive summary.
    const Case cases[] = {
        {"standard, no spec", StudyModel::standard, false, false, false, false, 1},
        {"standard with a spec", StudyModel::standard, true, false, false, true, 2},
        {"found with erosion", StudyModel::erosive, true, true, true, true, 2},
    };
    for (const auto& c : cases) {
        Request request = free_request(c.model);
        if (c.spec) request.erosive = ErosiveSpec{"M-TL", std::nullopt, std::nullopt};
        study_fakes::Recorder rec;
        rec.f = [](const std::vector<double>& x, bool erosive, Resolution) {
            // The impulse tells which model made a summary: 5.0 with erosion, 6.0 without. The
            // found point carries 1.0, so a summary copied from the search would be noticed.
            return point(x, erosive ? 5.0 : 6.0, 1.0, erosive);
        };
        StudyPoint found = point({0.3}, 1.0, 1.0, c.found_erosive);
        auto r = finish_study_result(request, found, {found}, false, std::nullopt, kAccepting, rec.evaluator());
        ASSERT_TRUE(r) << c.name << ": " << r.error();
        EXPECT_EQ(rec.calls.size(), c.runs) << c.name;
        EXPECT_EQ(r->standard.has_value(), c.standard) << c.name;
        EXPECT_EQ(r->with_erosion.has_value(), c.with_erosion) << c.name;
        if (r->standard) { EXPECT_EQ(r->standard->total_impulse, 6.0) << c.name; }
        if (r->with_erosion) { EXPECT_EQ(r->with_erosion->total_impulse, 5.0) << c.name; }
    }
}

// Stop during finishing: no further simulation starts, a finer solve cut
// short gives way to the search's own point, and the result says it stopped.
TEST(FinishStudyResult, StopEndsTheFinerRuns) {
    Request request = free_request(StudyModel::erosive);
    request.variables = {{"x", {}, 0.0, 1.0}, {"y", {}, 0.0, 1.0}};
    request.erosive = ErosiveSpec{"M-TL", std::nullopt, std::nullopt};
    request.targets = {{Metric::total_impulse, 3.0, std::nullopt}};
    // The solve adjusts x until the impulse meets the single target of 3.0. The second variable,
    // y, has no effect on the impulse in the landscape below.
    request.solve = SolveFor{0, 0};
    // The design's finer resolution gives 1 % more impulse than draft.
    auto landscape = [](const std::vector<double>& x, bool erosive, Resolution resolution) {
        // At x = 0.3 the draft impulse is 3.0 but the finer one is 3.03, so the search's exact
        // solution misses the target at the design's resolution and has to be solved again.
        const double impulse = 10.0 * x[0] * (resolution == Resolution::draft ? 1.0 : 1.01);
        return point(x, impulse, -std::abs(impulse - 3.0), erosive);
    };
    const StudyPoint found = point({0.3, 0.5}, 3.0, 0.0, true);

    struct Case { const char* name; size_t stop_after; size_t runs; };  // 0: stopped before finishing
    // The expected runs equal the runs allowed before the stop, so a single simulation started
    // after the token is raised fails the case.
    const Case cases[] = {{"search stopped", 0, 0}, {"stop in the finer solve", 2, 2}, {"stop at its last scan", 5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        study_fakes::Recorder rec;
        rec.f = landscape;
        CancelToken cancel;
        // Only the first case enters with the token already raised, and it also passes stopped as
        // true. The other two must learn of the stop from the token while finishing.
        if (c.stop_after == 0) cancel.cancel();
        auto r = finish_study_result(request, found, {found}, c.stop_after == 0, std::nullopt, kAccepting,
                                     study_fakes::stopping_after(c.stop_after, cancel, rec.evaluator()), cancel);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(rec.calls.size(), c.runs);
        EXPECT_TRUE(r->stopped);
        EXPECT_EQ(r->best.values, found.values);
        EXPECT_EQ(r->best.summary->total_impulse, 3.0);
        ASSERT_TRUE(r->with_erosion);
        // The erosive summary is the found point's own, 3.0 from draft. A value of 3.03 would mean
        // that a finer run cut short by the stop had leaked into the answer.
        EXPECT_EQ(r->with_erosion->total_impulse, 3.0);
        EXPECT_FALSE(r->standard);  // its comparison run never started
    }

    // Not stopped: the finer solve and the standard comparison both run.
    study_fakes::Recorder rec;
    rec.f = landscape;
    auto r = finish_study_result(request, found, {found}, false, std::nullopt, kAccepting, rec.evaluator(),
                                 CancelToken());
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->stopped);
    EXPECT_GT(rec.calls.size(), 10u);
    // The solution moves to about 0.2970. The unmoved 0.3 is 0.00297 away, outside the tolerance,
    // so keeping the search's point would fail here.
    EXPECT_NEAR(r->best.values[0], 0.3 / 1.01, 0.002);
    EXPECT_TRUE(r->standard);
}

TEST(FinishStudyResult, MotorCarriesTheChosenValues) {
    Request request = free_request();
    request.variables = {{"Throat", {"nozzle.throat_d"}, 0.005, 0.01}};
    study_fakes::Recorder rec;
    rec.f = [](const std::vector<double>& x, bool, Resolution) { return point(x, 1.0, 1.0); };
    StudyPoint found = point({0.007}, 1.0, 1.0);
    auto r = finish_study_result(request, found, {found}, false, std::nullopt, {}, rec.evaluator());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->motor.nozzle.throat_d, 0.007);
    // The value is written into a copy; the request's own motor keeps its 8.5 mm throat.
    EXPECT_EQ(request.motor.nozzle.throat_d, 0.0085);

    // The motor has two grains, so index 7 leads to no setting. The values simulate well in the
    // fake, and it is writing them into the motor that fails, with the path named in the error.
    request.variables = {{"Nothing", {"grains.7.length"}, 0.005, 0.01}};
    auto refused = finish_study_result(request, found, {found}, false, std::nullopt, {}, rec.evaluator());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "No design setting called grains.7.length.");
}

}  // namespace
}  // namespace ketterly
