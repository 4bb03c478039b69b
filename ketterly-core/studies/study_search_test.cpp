/*
 * Runs the study search against made-up score landscapes, and once against real simulations, and
 * checks the points it records, their order, its answer and how it reacts to Stop. A test builds a
 * request around a small BATES motor, hands optimize_design a recorder's evaluator, then compares
 * the recorder's calls with the returned history. History order matters throughout: candidates
 * come first, then the current design, then refinement, so tests address points by index. Tests
 * that stop at an exact evaluation run the search in a one-worker arena, as parallel candidates
 * would make that count meaningless.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include "ballistics/test_motors.hpp"
#include "studies/study_fakes.hpp"
#include "studies/study_results.hpp"
#include "studies/study_search.hpp"

namespace ketterly {
namespace {

using study_fakes::point;

// The motor is fixed, so its 8.5 mm throat is the current design that shows up in expected
// histories and base values.
Request request_of(std::vector<Variable> variables, StudyModel model = StudyModel::standard) {
    Request r;
    r.motor = test_motors::bates_motor(2);  // throat 8.5 mm, od 54 mm
    r.variables = std::move(variables);
    r.model = model;
    return r;
}

// The current 8.5 mm throat lies inside these bounds, at unit position (0.0085 - 0.005) / 0.005 =
// 0.7, so it is none of the nine levels and adds a tenth candidate.
const Variable kThroat{"Throat", {"nozzle.throat_d"}, 0.005, 0.01};

// Scores -(u - 0.3)^2 over the first variable's unit position.
study_fakes::Recorder bowl(const Variable& v) {
    // The evaluator taken from this recorder writes into its calls, so the recorder has to outlive
    // the search that uses it. The variable is captured by value because the lambda is returned
    // and would otherwise refer to a dead parameter.
    study_fakes::Recorder rec;
    rec.f = [v](const std::vector<double>& x, bool erosive, Resolution) {
        // A 6.5 mm throat gives u = 0.3 and the top score of 0; the current 8.5 mm gives u = 0.7
        // and -0.16.
        const double u = (x[0] - v.min) / (v.max - v.min);
        return point(x, 100.0 * x[0], -(u - 0.3) * (u - 0.3), erosive);
    };
    return rec;
}

// Keeps the count from each progress call, in call order. The callback holds a pointer to this
// object, so it must stay alive and in place until the search returns.
struct Progress {
    std::vector<size_t> evaluations;
    StudyProgress callback() {
        return [this](size_t n, const StudyPoint&) { evaluations.push_back(n); };
    }
};

// Returns fewer than count values when the history is shorter, so callers check the size before
// they index.
std::vector<double> first_values(const std::vector<StudyPoint>& history, size_t count) {
    std::vector<double> out;
    for (size_t i = 0; i < count && i < history.size(); ++i) out.push_back(history[i].values[0]);
    return out;
}

// A refused request must fail with its exact message and without a single evaluation, so a user
// never waits for simulations that end in a complaint about the setup.
TEST(StudySearch, RequestChecks) {
    struct Case { const char* name; Request request; const char* error; };
    Variable flat = kThroat;
    flat.max = flat.min;
    Variable nan_bound = kThroat;
    nan_bound.label = "Core";
    // NaN compares false with everything, so a test for max <= min would let it through; the
    // bounds check has to demand that max > min holds. The valid throat stands first, which shows
    // that later variables are checked too.
    nan_bound.max = std::nan("");
    // The misspelt case puts a good path first, so checking the first path alone would miss it.
    // The size cases go one past the limits, 64 + 1 variables and 256 + 1 paths, and use valid
    // paths so that the size alone is refused.
    const Case cases[] = {
        {"nothing to vary", request_of({}), "Pick at least one thing to vary."},
        {"equal bounds", request_of({flat}), "Throat: the upper bound must be above the lower bound."},
        {"NaN bound", request_of({kThroat, nan_bound}), "Core: the upper bound must be above the lower bound."},
        {"erosive without a method", request_of({kThroat}, StudyModel::erosive),
         "Choose an erosive burning method on the Burn page first."},
        {"empty path", request_of({kThroat, Variable{"Blank", {""}, 0.0, 1.0}}),
         "Blank: the design has no number called \"\", so the study would vary nothing. Pick the setting again "
         "from the list."},
        {"path ending in a dot", request_of({Variable{"Nozzle", {"nozzle."}, 0.0, 1.0}}),
         "Nozzle: the design has no number called \"nozzle.\", so the study would vary nothing. Pick the setting "
         "again from the list."},
        {"misspelt member", request_of({Variable{"Throat", {"nozzle.throat_d", "nozzle.throatd"}, 0.005, 0.01}}),
         "Throat: the design has no number called \"nozzle.throatd\", so the study would vary nothing. Pick the "
         "setting again from the list."},
        {"a record, not a number", request_of({Variable{"Grain", {"grains.0"}, 0.0, 1.0}}),
         "Grain: the design has no number called \"grains.0\", so the study would vary nothing. Pick the setting "
         "again from the list."},
        {"no paths", request_of({Variable{"Free", {}, 0.6, 0.9}}),
         "Free: it names no setting of the design, so it would vary nothing."},
        {"too many variables", request_of(std::vector<Variable>(kMaxStudyVariables + 1, kThroat)),
         "A study varies at most 64 things at once; 65 were asked for. Untick some and run it again."},
        {"too many paths", request_of({Variable{"Throat", std::vector<std::string>(kMaxVariablePaths + 1,
                                                                                  "nozzle.throat_d"),
                                                0.005, 0.01}}),
         "Throat: one thing to vary can set at most 256 numbers of the design; 257 were given."},
    };
    for (const auto& c : cases) {
        auto rec = bowl(kThroat);
        auto r = optimize_design(c.request, {}, {}, rec.evaluator());
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
        EXPECT_TRUE(rec.calls.empty()) << c.name;
    }
    // The control case: the same evaluator with a valid request succeeds, so the refusals above
    // come from the requests.
    auto rec = bowl(kThroat);
    EXPECT_TRUE(optimize_design(request_of({kThroat}), {}, {}, rec.evaluator()));
}

// Pins the candidates by position. They are evaluated in parallel, so this also requires the
// history to follow candidate order and not the order in which evaluations finish.
TEST(StudySearch, CandidateSets) {
    auto one = bowl(kThroat);
    auto r1 = optimize_design(request_of({kThroat}), {}, {}, one.evaluator());
    ASSERT_TRUE(r1) << r1.error();
    std::vector<double> expected;
    // Nine evenly spaced levels that include both bounds: k = 0 gives 0.005, k = 1 gives 0.005625
    // and k = 8 gives 0.01.
    for (int k = 0; k <= 8; ++k) expected.push_back(0.005 + 0.005 * (k / 8.0));
    expected.push_back(0.0085);  // the current design
    const auto got = first_values(r1->history, 10);
    ASSERT_EQ(got.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(got[i], expected[i], 1e-15) << i;

    Variable od{"OD", {"grains.0.od"}, 0.05, 0.06};
    auto two = bowl(kThroat);
    auto r2 = optimize_design(request_of({kThroat, od}), {}, {}, two.evaluator());
    ASSERT_TRUE(r2) << r2.error();
    // A 5 x 5 grid plus the current design makes 26 points; stopping here on a shorter history
    // keeps the indexing below in range.
    ASSERT_GE(r2->history.size(), 26u);
    // Five levels are a quarter of the range apart: 0.005 + 0.005 / 4 = 0.00625 for the throat.
    EXPECT_NEAR(r2->history[1].values[0], 0.00625, 1e-15);  // the first coordinate varies fastest
    EXPECT_NEAR(r2->history[1].values[1], 0.05, 1e-15);
    // Index 5 starts the second row: the throat is back at its lower bound and the diameter has
    // moved up a quarter, 0.05 + 0.01 / 4 = 0.0525.
    EXPECT_NEAR(r2->history[5].values[0], 0.005, 1e-15);
    EXPECT_NEAR(r2->history[5].values[1], 0.0525, 1e-15);
    EXPECT_NEAR(r2->history[25].values[0], 0.0085, 1e-15);
    EXPECT_NEAR(r2->history[25].values[1], 0.054, 1e-15);

    const auto three = candidate_set(3);
    ASSERT_EQ(three.size(), 32u);
    // The sequence depends on n alone, with no seed, so its coordinates can be written down. A
    // change to it would change the designs that studies of three or more variables look at.
    const UnitPoint first{0.309016994375, 0.516123775375, 0.723230556375};
    const UnitPoint second{0.927050983125, 0.548371326125, 0.169691669125};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(three[0][k], first[k], 1e-12);
        EXPECT_NEAR(three[1][k], second[k], 1e-12);
    }
    // One less than the ten points the search recorded above, because the current design is added
    // by the search and not by candidate_set.
    EXPECT_EQ(candidate_set(1).size(), 9u);
    EXPECT_EQ(candidate_set(2).size(), 25u);
    // From three variables on the size is 8n + 8, here 8 * 4 + 8 = 40.
    EXPECT_EQ(candidate_set(4).size(), 40u);
}

TEST(StudySearch, CurrentDesignOutsideTheRange) {
    const Variable narrow{"Throat", {"nozzle.throat_d"}, 0.001, 0.005};  // the design's 8.5 mm lies above
    const Variable wide_exit{"Exit", {"nozzle.exit_d"}, 0.2, 0.4};        // and its exit below
    auto rec = bowl(narrow);
    auto r = optimize_design(request_of({narrow, wide_exit}), {}, {}, rec.evaluator());
    ASSERT_TRUE(r) << r.error();
    ASSERT_GE(r->history.size(), 26u);
    // Each coordinate is clamped on its own to the bound it lies beyond, the throat to its maximum
    // and the exit to its minimum. The search therefore never evaluates a current design outside
    // the bounds the user set.
    EXPECT_EQ(r->history[25].values, (std::vector<double>{0.005, 0.2}));
}

// With its one variable solved for, the search has no coordinate left to move: there is a single
// design to evaluate and nothing to refine, under either model.
TEST(StudySearch, OnlyTheSolvedVariable) {
    for (StudyModel model : {StudyModel::standard, StudyModel::standard_then_erosive}) {
        Request request = request_of({kThroat}, model);
        request.erosive = ErosiveSpec{"M-TL", std::nullopt, std::nullopt};
        // The target must be reachable inside the bounds: bowl reports 100 times the throat, 0.5
        // to 1.0 over the range, and meets 0.7 at 7 mm.
        request.targets = {{Metric::total_impulse, 0.7, std::nullopt}};
        request.solve = SolveFor{0, 0};
        StudyContext context;
        // The first function accepts the method, which the request checks need before an erosive
        // model may start. The second can simply fail, since erosive points in these tests come
        // from the recorder's evaluator.
        context.erosive = {[](const Motor&, const ErosiveSpec&) -> Status { return {}; },
                           [](const Motor&, const BurnMap&, const ErosiveSpec&,
                              const CancelToken*) -> Result<DesignEvaluation> { return fail("unused"); }};
        auto rec = bowl(kThroat);
        Progress progress;
        auto r = optimize_design(request, context, progress.callback(), rec.evaluator());
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->history.size(), 1u);
        EXPECT_EQ(progress.evaluations, (std::vector<size_t>{1}));
        // A note would mean that the erosive re-check ran, and with a single design it does not.
        EXPECT_FALSE(r->finish_note);
    }
}

// On a flat landscape only the tie rule decides. Since better is strict, a later equal point never
// replaces the first, which keeps the result independent of thread timing.
TEST(StudySearch, EqualScoresKeepTheFirstCandidate) {
    study_fakes::Recorder flat;
    flat.f = [](const std::vector<double>& x, bool, Resolution) { return point(x, 1.0, 2.0); };
    Progress progress;
    auto r = optimize_design(request_of({kThroat}), {}, progress.callback(), flat.evaluator());
    ASSERT_TRUE(r) << r.error();
    // Indices 0 to 9 hold the nine levels and the current design, so index 10 is the first point
    // of the refinement.
    EXPECT_EQ(r->history[10].values[0], 0.005);  // the refinement starts from candidate 0
    EXPECT_EQ(r->best.values[0], 0.005);
    ASSERT_FALSE(progress.evaluations.empty());
    // Progress is first reported once the whole candidate batch is recorded, not after each
    // candidate.
    EXPECT_EQ(progress.evaluations.front(), 10u);
}

TEST(StudySearch, RefinementFindsTheBowl) {
    auto rec = bowl(kThroat);
    auto r = optimize_design(request_of({kThroat}), {}, {}, rec.evaluator());
    ASSERT_TRUE(r) << r.error();
    // The top lies at u = 0.3, a throat of 0.0065; the tolerance is 0.3 percent of the range, or
    // 0.000015.
    EXPECT_NEAR(r->best.values[0], 0.005 + 0.3 * 0.005, 0.005 * 0.003);
    // Ten candidates, at most 40 * 1 + 60 = 100 refinement evaluations, and room for two more at
    // the end.
    EXPECT_LE(r->history.size(), 10u + 100u + 2u);
    // The returned motor must already carry the best point's values, exactly, so that applying the
    // result gives the design that was scored.
    EXPECT_EQ(r->motor.nozzle.throat_d, r->best.values[0]);
    EXPECT_FALSE(r->stopped);
    EXPECT_TRUE(r->draft_feasible);
    EXPECT_FALSE(r->standard);
    EXPECT_FALSE(r->with_erosion);
}

// Stop pressed while the first candidates simulate: the designs already under
// way finish, no other candidate starts, the refinement never starts, and the
// search answers its stopped result.
TEST(StudySearch, CancelDuringTheCandidates) {
    StudyContext context;
    study_fakes::Recorder rec;
    // The lambda holds a copy of the token, and cancelling the copy has to stop the study, so
    // copies of a token share one state.
    rec.f = [cancel = context.cancel](const std::vector<double>& x, bool, Resolution) {
        cancel.cancel();
        return point(x, 1.0, x[0]);
    };
    std::vector<Variable> seven;
    for (const char* path : {"nozzle.throat_d", "nozzle.exit_d", "grains.0.od", "grains.0.length", "grains.1.od",
                             "grains.1.length", "nozzle.efficiency"}) {
        Variable v{path, {path}, 0.001, 0.002};
        seven.push_back(v);
    }
    // Seven variables give 8 * 7 + 8 = 64 candidates, and the current design makes 65.
    const size_t candidates = candidate_set(7).size() + 1;
    const size_t workers = static_cast<size_t>(tbb::this_task_arena::max_concurrency());
    // With as many workers as candidates they could all have started before the first one
    // cancelled, and the limits below would then show nothing.
    ASSERT_LT(workers + 1, candidates);
    auto r = optimize_design(request_of(seven), context, {}, rec.evaluator());
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->stopped);
    // At most one design per worker had started, and nothing runs after them.
    EXPECT_LE(r->history.size(), workers);
    EXPECT_LT(r->history.size(), candidates);
    EXPECT_TRUE(r->best.ok);
}

// Stopped before any design was evaluated, the search runs none, not even
// the design as it stands (a whole simulation Stop would wait for), and
// answers that design as found by nothing.
TEST(StudySearch, CancelledBeforeTheCandidatesEvaluatesNothing) {
    const Variable core{"Core", {"grains.0.sections.0.start.core_d"}, 0.01, 0.03};
    Request solving = request_of({kThroat, core});
    solving.targets = {{Metric::total_impulse, 1.3, std::nullopt}};
    solving.solve = SolveFor{0, 0};
    Request only_solved = solving;
    only_solved.variables = {kThroat};
    // Three shapes of request that could each tempt the search into a first evaluation: a plain
    // one, one searched variable beside a solved one, and a solved variable alone.
    for (const Request& request : {request_of({kThroat}), solving, only_solved}) {
        SCOPED_TRACE(request.variables.size());
        StudyContext context;
        context.cancel.cancel();
        auto rec = bowl(kThroat);
        auto r = optimize_design(request, context, {}, rec.evaluator());
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(r->stopped);
        EXPECT_TRUE(rec.calls.empty());
        EXPECT_TRUE(r->history.empty());
        EXPECT_TRUE(evaluated_nothing(*r));
        // The best point still carries the design's values but is not ok, so callers have to look
        // at ok or evaluated_nothing before they treat it as a result.
        EXPECT_FALSE(r->best.ok);
        EXPECT_EQ(r->best.error, "Stopped before any design was evaluated.");
        EXPECT_EQ(r->best.values[0], 0.0085);  // the design as it stands
        EXPECT_EQ(r->motor, request.motor);
    }
}

// Stop ends every evaluation a search makes, in each of its phases: each
// evaluator it asks for is handed the study's own stop token.
TEST(StudySearch, EveryEvaluatorItMakesTakesTheStudysStop) {
    for (bool stopped : {false, true}) {
        for (StudyModel model : {StudyModel::standard, StudyModel::standard_then_erosive}) {
            SCOPED_TRACE(testing::Message() << stopped << " " << static_cast<int>(model));
            StudyContext context;
            context.erosive = {[](const Motor&, const ErosiveSpec&) -> Status { return {}; },
                               [](const Motor&, const BurnMap&, const ErosiveSpec&,
                                  const CancelToken*) -> Result<DesignEvaluation> { return fail("unused"); }};
            if (stopped) context.cancel.cancel();
            Request request = request_of({kThroat}, model);
            request.erosive = ErosiveSpec{"M-TL", std::nullopt, std::nullopt};
            auto rec = bowl(kThroat);
            // Tokens are compared by address, so handing over a copy fails the test even if it
            // shares the stop state.
            std::vector<const CancelToken*> handed;
            const EvaluatorFor evaluator_for = [&](const Request&, const CancelToken* stop) {
                handed.push_back(stop);
                return rec.evaluator();
            };
            auto r = optimize_design(request, context, {}, evaluator_for);
            ASSERT_TRUE(r) << r.error();
            // Without this an empty list would pass the loop below unchecked. It also means that a
            // search stopped beforehand still asks for an evaluator, though it evaluates nothing.
            ASSERT_FALSE(handed.empty());
            for (const CancelToken* stop : handed) EXPECT_EQ(stop, &context.cancel);
        }
    }
}

// A search that solves for a target makes up to 17 simulations for each
// design. Stop pressed while the n-th runs: on one worker, the search makes
// at most one more (the current design's first, so that there is an answer),
// whether Stop comes among the candidates, in the refinement or at the end.
TEST(StudySearch, StopWhileSolvingEndsAfterTheRunningEvaluation) {
    const Variable core{"Core", {"grains.0.sections.0.start.core_d"}, 0.01, 0.03};
    Request request = request_of({kThroat, core});
    request.targets = {{Metric::total_impulse, 1.3, std::nullopt}};
    request.solve = SolveFor{0, 0};
    const auto landscape = [](const std::vector<double>& x, bool erosive, Resolution) {
        // The core has its best value at u = 0.6, which is 0.022, while the throat is solved: 200
        // times the throat reaches 1.3 at 0.0065.
        const double u = (x[1] - 0.01) / 0.02;
        return point(x, 200.0 * x[0], -(u - 0.6) * (u - 0.6), erosive);
    };
    // One worker makes evaluations run one after another, so stopping after the n-th names a
    // definite moment.
    tbb::task_arena one(1);

    study_fakes::Recorder full;
    full.f = landscape;
    auto whole = one.execute([&] { return optimize_design(request, {}, {}, full.evaluator()); });
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_FALSE(whole->stopped);
    const size_t all = full.calls.size();
    // Guarantees a run long enough for the four stopping points to be far apart, and keeps all - 3
    // from wrapping below zero.
    ASSERT_GT(all, 100u);

    for (size_t stop_after : {size_t{3}, size_t{60}, all / 2, all - 3}) {
        SCOPED_TRACE(stop_after);
        StudyContext context;
        study_fakes::Recorder rec;
        rec.f = landscape;
        auto r = one.execute([&] {
            return optimize_design(request, context, {},
                                   study_fakes::stopping_after(stop_after, context.cancel, rec.evaluator()));
        });
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(r->stopped);
        EXPECT_TRUE(r->best.ok);
        // The one extra evaluation is allowed because a stop early in the solving may come before
        // any design is complete.
        EXPECT_LE(rec.calls.size(), stop_after + 1);
    }
}

// Stop pressed while the first design is evaluated, in each phase of the
// search: nothing more is evaluated, not even the current design, and the
// search answers the best design it has.
TEST(StudySearch, StopAfterAnEvaluationEvaluatesNothingMore) {
    tbb::task_arena one(1);
    auto rec = bowl(kThroat);
    auto whole = one.execute([&] { return optimize_design(request_of({kThroat}), {}, {}, rec.evaluator()); });
    ASSERT_TRUE(whole) << whole.error();
    // The length of an undisturbed run, from which a stopping point halfway through is taken.
    const size_t all = rec.calls.size();
    for (size_t stop_after : {size_t{1}, size_t{5}, all / 2}) {
        SCOPED_TRACE(stop_after);
        StudyContext context;
        auto stopping = bowl(kThroat);
        auto r = one.execute([&] {
            return optimize_design(request_of({kThroat}), context, {},
                                   study_fakes::stopping_after(stop_after, context.cancel, stopping.evaluator()));
        });
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(r->stopped);
        EXPECT_EQ(stopping.calls.size(), stop_after);
        // Nothing is solved here, so one evaluation is one design and the history is exactly as
        // long as the number of calls. The assertion also protects front() below.
        ASSERT_EQ(r->history.size(), stop_after);
        // Works out the expected answer from the history with the search's own ordering; as better
        // is strict, the earliest of equal points wins here too.
        const StudyPoint* best = &r->history.front();
        for (const StudyPoint& p : r->history)
            if (better(p, best)) best = &p;
        EXPECT_EQ(r->best.values, best->values);
    }
}

// A point whose burn map Stop ended is no design: the search records it
// nowhere and answers the designs that finished.
TEST(StudySearch, DesignsStopEndedAreNotRecorded) {
    StudyContext context;
    auto rec = bowl(kThroat);
    size_t made = 0;
    // Two designs finish normally; the third cancels the study and comes back as a stopped point,
    // as a burn map cut short would. The plain counter needs no lock because the arena has a
    // single worker.
    const PointEvaluator ended_third = [&](const std::vector<double>& values, bool erosive, Resolution resolution) {
        if (++made < 3) return rec.evaluator()(values, erosive, resolution);
        context.cancel.cancel();
        return stopped_point(values);
    };
    tbb::task_arena one(1);
    auto r = one.execute([&] { return optimize_design(request_of({kThroat}), context, {}, ended_third); });
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->stopped);
    // Three calls but two recorded points: the cut-short design was started, left out of the
    // history, and followed by no other.
    EXPECT_EQ(made, 3u);
    ASSERT_EQ(r->history.size(), 2u);
    for (const StudyPoint& p : r->history) EXPECT_TRUE(p.ok);
}

TEST(StudySearch, StandardThenErosive) {
    Request request = request_of({kThroat}, StudyModel::standard_then_erosive);
    request.erosive = ErosiveSpec{"M-TL", std::nullopt, std::nullopt};
    StudyContext context;
    context.erosive = {[](const Motor&, const ErosiveSpec&) -> Status { return {}; },
                       [](const Motor&, const BurnMap&, const ErosiveSpec&,
                          const CancelToken*) -> Result<DesignEvaluation> { return fail("unused"); }};

    // The erosive method runs on none of the best designs.
    study_fakes::Recorder refusing;
    // Standard points peak at a 6.5 mm throat and each erosive one fails, so the re-check finds no
    // design it can use.
    refusing.f = [](const std::vector<double>& x, bool erosive, Resolution) {
        if (erosive) return failed_point(x, "The method cannot run.");
        return point(x, 1.0, -std::abs(x[0] - 0.0065));
    };
    auto plain = optimize_design(request, context, {}, refusing.evaluator());
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain->finish_note,
              "The erosive method could not run on any of the best designs, so this is the standard-model result.");
    EXPECT_FALSE(plain->best.erosive);
    // The failed erosive attempts must not reach the history; the note is what tells the user
    // about them.
    for (const auto& p : plain->history) EXPECT_TRUE(p.ok);

    // It runs: the best is an erosive point, refined within 0.05 of the best re-checked design.
    auto rec = bowl(kThroat);
    Progress progress;
    auto r = optimize_design(request, context, progress.callback(), rec.evaluator());
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->best.erosive);
    // The history holds all standard points first and the erosive ones after them, so one index
    // splits the two phases.
    size_t standard_points = 0;
    while (standard_points < r->history.size() && !r->history[standard_points].erosive) ++standard_points;
    const size_t erosive_points = r->history.size() - standard_points;
    for (size_t i = standard_points; i < r->history.size(); ++i) EXPECT_TRUE(r->history[i].erosive);
    ASSERT_TRUE(r->finish_note);
    // Points within 0.04 of one another count once: the refinement clusters
    // its points near 0.3, so only a few distinct designs are re-checked.
    const std::string prefix = "Searched on the standard model, then re-checked the best ";
    ASSERT_EQ(r->finish_note->rfind(prefix, 0), 0u) << *r->finish_note;
    // The prefix ends right before the number, and stoul stops at the space after it.
    const size_t chosen = std::stoul(r->finish_note->substr(prefix.size()));
    EXPECT_GE(chosen, 1u);
    EXPECT_LE(chosen, 6u);
    EXPECT_EQ(*r->finish_note, prefix + std::to_string(chosen) +
                                   " designs with erosion and refined the best of them (" +
                                   std::to_string(erosive_points) + " erosive runs).");
    // The erosive phase is kept short: one run for each re-checked design, then at most 32 for the
    // refinement and 2 at the end.
    EXPECT_LE(erosive_points, chosen + 32u + 2u);
    // The re-checked designs come first and lie more than 0.04 apart.
    for (size_t i = 0; i < chosen; ++i)
        for (size_t j = 0; j < i; ++j) {
            // Distances are measured in unit coordinates, where 0.04 of this range is 0.0002, or
            // 0.2 mm of throat.
            const double ui = (r->history[standard_points + i].values[0] - 0.005) / 0.005;
            const double uj = (r->history[standard_points + j].values[0] - 0.005) / 0.005;
            EXPECT_GT(std::abs(ui - uj), 0.04) << i << " " << j;
        }
    // Many standard points lie within 0.04 of the best; they counted once.
    size_t near_best = 0;
    // Two points that are both within 0.02 of the top are at most 0.04 apart, so at most one of
    // them may be chosen for the re-check.
    for (size_t i = 0; i < standard_points; ++i)
        near_best += std::abs((r->history[i].values[0] - 0.005) / 0.005 - 0.3) <= 0.02 ? 1 : 0;
    // More than six such points exist, enough to fill all six places with near copies of one
    // design if closeness were not considered.
    EXPECT_GT(near_best, 6u);
    ASSERT_TRUE(r->standard);
    ASSERT_TRUE(r->with_erosion);
    EXPECT_EQ(r->with_erosion->total_impulse, r->best.summary->total_impulse);
}

TEST(StudySearch, SweepPointStopsOnItsOwnToken) {
    const Request request = request_of({kThroat});
    auto rec = bowl(kThroat);
    StudyContext mine;
    StudyContext other;
    other.cancel.cancel();
    EXPECT_TRUE(evaluate_sweep_point(request, {0.006}, false, mine, rec.evaluator()).ok);
    StudyPoint stopped = evaluate_sweep_point(request, {0.006}, false, other, rec.evaluator());
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.error, "Stopped.");
    EXPECT_EQ(stopped.values, (std::vector<double>{0.006}));
    // One call for two sweep points: the cancelled one returned before it reached the evaluator,
    // and cancelling one context left the other running.
    EXPECT_EQ(rec.calls.size(), 1u);
}

TEST(StudySearch, BetterAndRecording) {
    StudyPoint feasible = point({1.0}, 1.0, 5.0);
    StudyPoint higher = point({2.0}, 1.0, 6.0);
    // Its score of 100 is the highest here, so it would win wherever score were compared before
    // feasibility.
    StudyPoint infeasible = point({3.0}, 1.0, 100.0);
    infeasible.feasible = false;
    infeasible.violation = 0.5;
    StudyPoint less_violating = infeasible;
    less_violating.violation = 0.25;
    StudyPoint nan_score = point({4.0}, 1.0, std::nan(""));
    const StudyPoint failed = failed_point({5.0}, "No.");
    // The cases hold references and pointers to the points above, which must therefore outlive the
    // table.
    struct Case { const char* name; const StudyPoint& a; const StudyPoint* b; bool expected; };
    const Case cases[] = {
        {"anything beats none", failed, nullptr, true},
        {"ok beats failed", infeasible, &failed, true},
        {"failed never beats", failed, &failed, false},
        {"feasible beats infeasible", feasible, &infeasible, true},
        {"higher score", higher, &feasible, true},
        {"equal is not better", feasible, &feasible, false},
        {"less violation", less_violating, &infeasible, true},
        {"infeasible never beats feasible", less_violating, &feasible, false},
        {"NaN score never better", nan_score, &feasible, false},
    };
    for (const auto& c : cases) EXPECT_EQ(better(c.a, c.b), c.expected) << c.name;

    std::vector<StudyPoint> history;
    std::optional<StudyPoint> best;
    // The failed point becomes the best at first because there is none to beat; then 5 replaces
    // it, 6 replaces 5, and the infeasible 100 changes nothing.
    for (const StudyPoint& p : {failed, feasible, higher, infeasible}) record_study_point(p, history, best);
    // Failed and losing points stay in the history as well; only the best is selective.
    EXPECT_EQ(history.size(), 4u);
    EXPECT_EQ(best->values, higher.values);
}

TEST(StudySearch, NozzleVariables) {
    const Variable core{"Core", {"grains.0.sections.0.start.core_d"}, 0.01, 0.02};
    const Variable mixed{"Mixed", {"nozzle.exit_d", "grains.0.od"}, 0.01, 0.02};
    // With no paths, the condition that every path lies in the nozzle holds trivially, so this
    // variable is kept.
    const Variable none{"None", {}, 0.0, 1.0};
    const Variable exit{"Exit", {"nozzle.exit_d"}, 0.01, 0.03};
    const auto out = nozzle_variables(request_of({core, kThroat, mixed, none, exit}));
    // The core and the mixed variable drop out, the latter because one of its two paths is in a
    // grain; the others keep their request order.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], kThroat);
    EXPECT_EQ(out[1], none);
    EXPECT_EQ(out[2], exit);
}

// A real search on a two-grain BATES: the answer is the same, byte for
// byte, on one thread and on many, and it beats the design it started from.
TEST(StudySearch, RealDesignSameOnOneAndManyThreads) {
    // One variable sets the core of both grains to the same value; its base value is read from the
    // first path.
    Request request = request_of({{"Core", {"grains.0.sections.0.start.core_d", "grains.1.sections.0.start.core_d"},
                                   0.016, 0.034},
                                  {"Throat", {"nozzle.throat_d"}, 0.008, 0.016}});
    request.motor.limits.resolution = Resolution::draft;
    request.targets = {{Metric::peak_pressure, std::nullopt, 5e6}};
    auto run = [&](size_t threads) {
        // The limit lasts as long as this object, so it ends with each run and does not hold back
        // the next.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        auto r = optimize_design(request, {}, {});
        EXPECT_TRUE(r);
        // Two runs failing with the same message would compare equal, which is why success is
        // expected separately above.
        return r ? optimize_result_json_text(*r) : r.error();
    };
    const std::string one = run(1);
    // Comparing the whole text covers the order of the history and the last digit of each number,
    // not just the best design.
    EXPECT_EQ(one, run(8));

    auto r = optimize_design(request, {}, {});
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->best.feasible);
    EXPECT_LE(r->best.summary->peak_pressure, 5e6);
    // Index 25 follows the 25 grid points, as in the two-variable case with the made-up landscape.
    EXPECT_EQ(r->history[25].values, (std::vector<double>{0.02, 0.0085}));  // the current design
    // Finished at the study's own resolution, the best is the best feasible
    // point of everything the search evaluated.
    for (const auto& p : r->history)
        if (p.feasible) { EXPECT_GE(r->best.score, p.score); }
}

}  // namespace
}  // namespace ketterly
