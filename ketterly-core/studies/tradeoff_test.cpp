/*
 * Runs the trade-off study mostly against a made-up straight front whose best designs can be
 * worked out by hand, so that levels, order and marks are checked exactly. tradeoff_of builds the
 * request, line_front supplies the evaluator that study_tradeoff calls in place of a simulation,
 * and levels_of and expected_levels give lists that compare directly. The stop tests lean on the
 * order of the searches: the objective end is stage 0, the against end stage 1 and the levels
 * follow from stage 2, although the answer lists the against end last. The final test passes no
 * evaluator and so simulates real designs.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include "ballistics/test_motors.hpp"
#include "design/design_id.hpp"
#include "studies/study_fakes.hpp"
#include "studies/tradeoff.hpp"

namespace ketterly {
namespace {

using study_fakes::parsed;

// line_front reads only the value of this variable, so the path has no bearing on its numbers. The
// bounds fix the ends of the front: at 1 the impulse is 100 and the pressure 11, at 0 they are 0
// and 1. Changing them moves every level the tests expect.
const Variable kX{"X", {"nozzle.throat_d"}, 0.0, 1.0};

TradeoffRequest tradeoff_of(Metric against = Metric::peak_pressure, bool lower_is_better = true, uint64_t points = 7) {
    TradeoffRequest r;
    r.base.motor = test_motors::bates_motor(2);
    r.base.variables = {kX};
    // Both limits are off so that the invented pressures are not held against the motor's own
    // limits; a test that wants a constraint adds a target.
    r.base.limit_flux = false;
    r.base.limit_pressure = false;
    r.against = against;
    r.lower_is_better = lower_is_better;
    r.points = points;
    return r;
}

// A straight front: impulse 100x against peak pressure 10x + 1, burn time
// always 2, scored by the request as a simulated design would be.
EvaluatorFor line_front(std::function<bool(const Request&)> fails = {}) {
    // The evaluator keeps a reference to the request, so each request must outlive the evaluator
    // made from it. The cancel token is ignored here, which leaves it to the search to notice a
    // stop.
    return [fails](const Request& request, const CancelToken*) -> PointEvaluator {
        // Decided once per search, when its evaluator is made, so a chosen request fails for every
        // design. Testing `fails` first matters because calling an empty std::function throws.
        const bool failing = fails && fails(request);
        return [&request, failing](const std::vector<double>& values, bool erosive, Resolution) {
            if (failing) return failed_point(values, "This level cannot be simulated.");
            DesignEvaluation e;
            e.summary.total_impulse = 100.0 * values[0];
            e.summary.peak_pressure = 10.0 * values[0] + 1.0;
            e.summary.burn_time = 2.0;
            return score_study_point(request, request.motor, e, values, erosive);
        };
    };
}

std::vector<std::optional<double>> levels_of(const std::vector<TradeoffPoint>& entries) {
    std::vector<std::optional<double>> out;
    for (const auto& e : entries) out.push_back(e.level);
    return out;
}

// The levels of P searches between w = 11 and v = 1.
std::vector<std::optional<double>> expected_levels(uint64_t p) {
    // The two ends carry no level, so P searches give P - 2 numbers between two nullopts. For P =
    // 7 they are about 9.33, 7.67, 6, 4.33 and 2.67. The tests compare these doubles with ==, so
    // the order of operations (multiply, divide, then add w) matters: an equal formula written
    // another way could differ in the last bit.
    std::vector<std::optional<double>> out{std::nullopt};
    for (uint64_t k = 1; k + 1 < p; ++k)
        out.push_back((static_cast<double>(k) * (1.0 - 11.0)) / static_cast<double>(p - 1) + 11.0);
    out.push_back(std::nullopt);
    return out;
}

TEST(Tradeoff, ReadsTheRequest) {
    Json base = parsed(R"({"variables":[],"objective":{"kind":"max_impulse"}})");
    // The motor is put in separately because the literal above holds only the variables and the
    // objective.
    base["motor"] = motor_to_value(test_motors::bates_motor());

    // In the array form the fields stand in the order base, against, lower_is_better, points. The
    // last two may be left out and then keep the defaults of the struct, true and 7.
    auto short_form = read_tradeoff_request(Json::array({base, "peak_flux"}));
    ASSERT_TRUE(short_form) << short_form.error();
    EXPECT_EQ(short_form->against, Metric::peak_flux);
    EXPECT_TRUE(short_form->lower_is_better);
    EXPECT_EQ(short_form->points, 7u);

    Json object{{"base", base}, {"against", "isp"}, {"lower_is_better", false}, {"points", 3}};
    auto full = read_tradeoff_request(object);
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->against, Metric::isp);
    EXPECT_FALSE(full->lower_is_better);
    EXPECT_EQ(full->points, 3u);

    struct Case { const char* name; Json value; std::string error_start; };
    const Case refusals[] = {
        {"one element", Json::array({base}), "invalid length 1, expected struct TradeoffRequest with 4 elements"},
        {"five elements", Json::array({base, "isp", true, 3, 1}), "invalid length 5, expected fewer elements in array"},
        {"no against", Json{{"base", base}}, "missing field `against`"},
        {"negative points", Json::array({base, "isp", true, -1}), "invalid value"},
        {"fraction of points", Json::array({base, "isp", true, 2.5}), "invalid type"},
        {"text for a boolean", Json::array({base, "isp", "yes"}), "invalid type"},
    };
    for (const auto& c : refusals) {
        auto r = read_tradeoff_request(c.value);
        ASSERT_FALSE(r) << c.name;
        // Only the start of each message is compared, so the wording after it may change without
        // breaking the case. The whole message is printed when the start differs.
        EXPECT_EQ(r.error().substr(0, c.error_start.size()), c.error_start) << c.name << ": " << r.error();
    }
}

TEST(Tradeoff, DerivedRequests) {
    const TradeoffRequest lower = tradeoff_of(Metric::peak_flux, true);
    EXPECT_EQ(against_anchor_request(lower).objective, (Objective{ObjectiveKind::minimize, Metric::peak_flux, 0, {}}));
    // A Target lists its metric, then its minimum, then its maximum. Lower is better here, so the
    // level 400 becomes a maximum and the minimum stays empty.
    EXPECT_EQ(level_request(lower, 400.0).targets, (std::vector<Target>{{Metric::peak_flux, std::nullopt, 400.0}}));

    TradeoffRequest higher = tradeoff_of(Metric::isp, false);
    higher.base.targets = {{Metric::peak_pressure, std::nullopt, 5e6}};
    EXPECT_EQ(against_anchor_request(higher).objective, (Objective{ObjectiveKind::maximize, Metric::isp, 0, {}}));
    EXPECT_EQ(against_anchor_request(higher).targets, higher.base.targets);
    // The level is added after the user's own targets and replaces none of them. Other tests here
    // rely on that position when they read the level back with targets.back().
    EXPECT_EQ(level_request(higher, 150.0).targets,
              (std::vector<Target>{{Metric::peak_pressure, std::nullopt, 5e6}, {Metric::isp, 150.0, std::nullopt}}));
    EXPECT_EQ(level_request(higher, 150.0).objective, higher.base.objective);
}

TEST(Tradeoff, SearchCountsAndLevels) {
    struct Case { uint64_t points; uint64_t searches; };
    // Requests below 3 are raised to 3 and those above 15 cut to 15, so 0 runs three searches and
    // 100 runs fifteen. The study is run for each case as well, which shows that it applies the
    // same bounds as the counting function.
    const Case cases[] = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {7, 7}, {15, 15}, {100, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(tradeoff_search_count(c.points), c.searches) << c.points;
        auto entries = study_tradeoff(tradeoff_of(Metric::peak_pressure, true, c.points), {}, {}, line_front());
        ASSERT_TRUE(entries) << entries.error();
        EXPECT_EQ(levels_of(*entries), expected_levels(c.searches)) << c.points;
    }
    // Three searches put their one level at the midpoint (w + v) / 2.
    EXPECT_EQ(expected_levels(3)[1], 6.0);
}

// Each level is a ceiling on the pressure; on a straight front every entry
// is the best the objective can do under it, and none is dominated.
TEST(Tradeoff, LevelsFollowTheFront) {
    std::vector<std::array<size_t, 2>> stages;
    StagedProgress progress = [&](size_t stage, size_t count, size_t, const StudyPoint&) {
        // A stage is noted only when it differs from the one before, since a search reports
        // progress many times. A stage that came back later would be noted again, so the
        // comparison below also proves that the searches run one after another in order.
        if (stages.empty() || stages.back()[0] != stage) stages.push_back({stage, count});
    };
    auto entries = study_tradeoff(tradeoff_of(), {}, progress, line_front());
    ASSERT_TRUE(entries) << entries.error();
    ASSERT_EQ(entries->size(), 7u);
    // The ends lie on the bounds of X, where the pressures are exactly 11 and 1, so they are
    // compared without a tolerance.
    EXPECT_EQ(entries->front().best.summary->peak_pressure, 11.0);
    EXPECT_EQ(entries->back().best.summary->peak_pressure, 1.0);
    for (size_t k = 1; k <= 5; ++k) {
        const TradeoffPoint& e = (*entries)[k];
        EXPECT_TRUE(e.best.feasible) << k;
        // The upper check allows only rounding, as the level is a hard ceiling. The lower one
        // allows 1 %, as the search need not land exactly on the best design: under the level 6
        // that is X = 0.5 with an impulse of 50, and a pressure from 5.94 up is accepted.
        EXPECT_LE(e.best.summary->peak_pressure, *e.level * (1 + 1e-9)) << k;
        EXPECT_GE(e.best.summary->peak_pressure, *e.level * 0.99) << k;
    }
    for (const auto& e : *entries) EXPECT_FALSE(e.dominated);
    const std::vector<std::array<size_t, 2>> all = {{0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}};
    EXPECT_EQ(stages, all);
    // The number of searches is passed in and not counted from the entries, so one entry beside 7
    // searches is a valid answer.
    const std::string text = tradeoff_json_text({entries->front()}, 7, false);
    const std::string head = R"({"entries":[{"level":null,"best":)";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_TRUE(text.ends_with(R"(,"dominated":false}],"searches":7,"stopped":false})")) << text;
}

// Re-checked at the design's own resolution every level's design lands 1 %
// past its level, while the user set no target and no limit: each is still a
// best compromise, not beaten by any other, and must not be greyed as one
// that misses a target or limit.
TEST(Tradeoff, LevelOvershotAtTheDesignResolutionStaysOnTheFront) {
    TradeoffRequest request = tradeoff_of();
    // The evaluator below tells the re-check from the search by its resolution. Were the two
    // equal, no level would overshoot and the test would prove nothing.
    ASSERT_NE(request.base.motor.limits.resolution, request.base.resolution);
    EvaluatorFor overshooting = [](const Request& r, const CancelToken*) -> PointEvaluator {
        return [&r](const std::vector<double>& values, bool erosive, Resolution resolution) {
            DesignEvaluation e;
            e.summary.total_impulse = 100.0 * values[0];
            e.summary.peak_pressure = 10.0 * values[0] + 1.0;
            e.summary.burn_time = 2.0;
            // Only a level's request has a target here, so the two ends keep their plain values.
            // At the level 6 the re-check reports at least 6.06, which misses the level's ceiling
            // but breaks nothing in the base request.
            if (!r.targets.empty() && resolution != r.resolution)
                e.summary.peak_pressure = std::max(e.summary.peak_pressure, *r.targets.back().max * 1.01);
            return score_study_point(r, r.motor, e, values, erosive);
        };
    };
    auto entries = study_tradeoff(request, {}, {}, overshooting);
    ASSERT_TRUE(entries) << entries.error();
    ASSERT_EQ(entries->size(), 7u);
    for (size_t k = 0; k < entries->size(); ++k) {
        const TradeoffPoint& e = (*entries)[k];
        if (e.level) EXPECT_GT(e.best.summary->peak_pressure, *e.level) << k;
        EXPECT_TRUE(e.best.feasible) << k;
        EXPECT_EQ(e.best.violation, 0.0) << k;
        EXPECT_FALSE(e.dominated) << k;
    }
}

TEST(Tradeoff, HigherIsBetterMakesFloors) {
    // Against the impulse itself, higher better, with the objective the
    // lowest peak pressure: the against end is the objective's worst.
    TradeoffRequest r = tradeoff_of(Metric::total_impulse, false, 3);
    r.base.objective = Objective{ObjectiveKind::minimize, Metric::peak_pressure, 0, {}};
    auto entries = study_tradeoff(r, {}, {}, line_front());
    ASSERT_TRUE(entries) << entries.error();
    ASSERT_EQ(entries->size(), 3u);
    // The lowest pressure is at X = 0, where the impulse is 0, and the highest impulse is at X = 1
    // with 100. The one level is their midpoint, 50, and works as a floor: the lowest pressure
    // that still reaches it is at X = 0.5.
    EXPECT_EQ(entries->front().best.summary->total_impulse, 0.0);
    EXPECT_EQ(entries->back().best.summary->total_impulse, 100.0);
    EXPECT_EQ((*entries)[1].level, 50.0);
    EXPECT_GE((*entries)[1].best.summary->total_impulse, 50.0 * (1 - 1e-9));
    EXPECT_LE((*entries)[1].best.summary->total_impulse, 51.0);
}

TEST(Tradeoff, EqualEndsGiveTwoEntries) {
    // The burn time is 2 for every design, so both ends have the same value and there is nothing
    // to space levels between. Only the two ends are answered, although seven searches were asked
    // for.
    auto entries = study_tradeoff(tradeoff_of(Metric::burn_time), {}, {}, line_front());
    ASSERT_TRUE(entries) << entries.error();
    EXPECT_EQ(levels_of(*entries), (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));
}

TEST(Tradeoff, FailedLevelIsLeftOut) {
    // The third of five levels, -30 / 6 + 11 = 6, written as in expected_levels because the
    // predicate finds its request by an exact comparison of doubles.
    const double third = (3.0 * (1.0 - 11.0)) / 6.0 + 11.0;
    auto entries = study_tradeoff(tradeoff_of(), {}, {}, line_front([third](const Request& r) {
        return !r.targets.empty() && r.targets.back().max == third;
    }));
    ASSERT_TRUE(entries) << entries.error();
    auto expected = expected_levels(7);
    // Index 0 is the objective end, so the third level stands at index 3. Its neighbours keep
    // their values: the rest are not spaced anew when one is missing.
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(levels_of(*entries), expected);
}

TEST(Tradeoff, FailedEndFailsTheStudy) {
    auto entries = study_tradeoff(tradeoff_of(), {}, {}, line_front([](const Request& r) {
        // In this request only the against end minimises, so that search alone fails. Levels need
        // the values of both ends, so a lost end fails the whole study, with the evaluator's own
        // message.
        return r.objective.kind == ObjectiveKind::minimize;
    }));
    ASSERT_FALSE(entries);
    EXPECT_EQ(entries.error(), "This level cannot be simulated.");
}

TEST(Tradeoff, CancelWhileTheThirdLevelRuns) {
    StudyContext context;
    StagedProgress progress = [&](size_t stage, size_t, size_t, const StudyPoint&) {
        // Stages 0 and 1 are the two ends, so stage 4 is the third level. Progress arrives once
        // that search has evaluated a design, so its entry stays.
        if (stage == 4) context.cancel.cancel();
    };
    auto entries = study_tradeoff(tradeoff_of(), context, progress, line_front());
    ASSERT_TRUE(entries) << entries.error();
    auto expected = expected_levels(7);
    // Drops the fourth and fifth levels, which never started. The against end was searched before
    // them and is still the last entry.
    expected.erase(expected.begin() + 4, expected.begin() + 6);
    EXPECT_EQ(levels_of(*entries), expected);
    EXPECT_EQ(entries->back().best.summary->peak_pressure, 1.0);
}

// Stop pressed while the first design of the first search is evaluated: the
// trade-off answers that design and starts no other search.
TEST(Tradeoff, StopInTheFirstSearchStartsNoOther) {
    StudyContext context;
    size_t calls = 0;
    const EvaluatorFor front = line_front();
    const EvaluatorFor stopping = [&](const Request& r, const CancelToken* stop) -> PointEvaluator {
        return [&calls, &context, inner = front(r, stop)](const std::vector<double>& values, bool erosive,
                                                         Resolution resolution) {
            ++calls;
            StudyPoint p = inner(values, erosive, resolution);
            context.cancel.cancel();
            return p;
        };
    };
    // A single thread keeps the count exact. With more, other designs could already be under way
    // when the first one cancels, and the plain counter would be written from several threads at
    // once.
    tbb::task_arena one(1);
    auto entries = one.execute([&] { return study_tradeoff(tradeoff_of(), context, {}, stopping); });
    ASSERT_TRUE(entries) << entries.error();
    // One call in all also means that the design found is not evaluated again at its own
    // resolution after the stop.
    EXPECT_EQ(calls, 1u);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().level, std::nullopt);
    EXPECT_TRUE(entries->front().best.ok);
}

// Stop pressed as the second search starts, before it has evaluated a
// design: that search found nothing, and the trade-off answers the first
// search's design alone.
TEST(Tradeoff, ASearchStopEndedBeforeAnyDesignIsLeftOut) {
    StudyContext context;
    const EvaluatorFor front = line_front();
    const EvaluatorFor stopping = [&](const Request& r, const CancelToken* stop) -> PointEvaluator {
        // The kind of the goal tells the searches apart, since lower is better makes the against
        // end the only one that minimises.
        const bool against_end = r.objective.kind == ObjectiveKind::minimize;
        return [&context, against_end, inner = front(r, stop)](const std::vector<double>& values, bool erosive,
                                                               Resolution resolution) {
            if (!against_end) return inner(values, erosive, resolution);
            context.cancel.cancel();
            return stopped_point(values);
        };
    };
    auto entries = study_tradeoff(tradeoff_of(), context, {}, stopping);
    ASSERT_TRUE(entries) << entries.error();
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_TRUE(entries->front().best.ok);
    EXPECT_EQ(entries->front().best.summary->peak_pressure, 11.0);  // the objective's own best

    // Stopped before the first search evaluated a design: no entry at all.
    StudyContext before;
    before.cancel.cancel();
    auto none = study_tradeoff(tradeoff_of(), before, {}, line_front());
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());
}

TEST(Tradeoff, Refusals) {
    TradeoffRequest nothing = tradeoff_of();
    nothing.base.variables.clear();
    auto r = study_tradeoff(nothing, {}, {}, line_front());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Pick at least one thing to vary.");

    // The variables are still empty at this point, so this message also shows that the motor is
    // checked before the list of variables.
    nothing.base.motor.grains.clear();
    r = study_tradeoff(nothing, {}, {}, line_front());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Add at least one grain.");

    TradeoffRequest wide = tradeoff_of();
    wide.base.variables.assign(2000, kX);
    r = study_tradeoff(wide, {}, {}, line_front());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "A study varies at most 64 things at once; 2000 were asked for. Untick some and run it again.");
}

// Objective merit u (impulse, maximised) and against merit t (pressure,
// lower better, so negated).
TEST(Tradeoff, Domination) {
    auto entry = [](double impulse, double pressure, bool feasible = true) {
        TradeoffPoint e;
        e.best = study_fakes::point({}, impulse, 0.0);
        e.best.summary->peak_pressure = pressure;
        e.best.feasible = feasible;
        return e;
    };
    struct Case { const char* name; std::vector<TradeoffPoint> entries; std::vector<bool> dominated; };
    // An entry is beaten when another is no worse on both merits and better on at least one by
    // more than the tolerance. A gain of 5e-7 on both is a tie, while 2e-6 more impulse at equal
    // pressure is enough. Infeasible entries are marked whatever their numbers and beat nobody: in
    // the sixth case the third entry falls to the second, not to the first. NaN fails its
    // comparisons, so such an entry neither beats nor is beaten.
    const Case cases[] = {
        {"better on both", {entry(100, 5), entry(90, 6)}, {false, true}},
        {"a front", {entry(100, 6), entry(90, 5), entry(80, 4)}, {false, false, false}},
        {"equal within the tolerance", {entry(100, 5), entry(100 * (1 + 5e-7), 5 * (1 - 5e-7))}, {false, false}},
        {"just beyond it", {entry(100, 5), entry(100 * (1 + 2e-6), 5)}, {true, false}},
        {"infeasible always", {entry(100, 1, false), entry(10, 9)}, {true, false}},
        {"infeasible beats nothing", {entry(100, 1, false), entry(10, 9), entry(9, 9)}, {true, false, true}},
        {"NaN neither", {entry(std::nan(""), 5), entry(100, 1)}, {false, false}},
    };
    for (const auto& c : cases) {
        auto entries = c.entries;
        mark_dominated(entries, Objective{ObjectiveKind::max_impulse, Metric::total_impulse, 0, {}},
                       Metric::peak_pressure, true);
        std::vector<bool> got;
        for (const auto& e : entries) got.push_back(e.dominated);
        EXPECT_EQ(got, c.dominated) << c.name;
    }
    // For a goal without a metric the merit is the point's score.
    std::vector<TradeoffPoint> scored = {entry(1, 5), entry(1, 5)};
    // Impulse and pressure are equal in both entries, so the score alone decides, and the higher
    // one wins.
    scored[0].best.score = 2;
    scored[1].best.score = 1;
    mark_dominated(scored, Objective{ObjectiveKind::closest, Metric::total_impulse, 3, {}}, Metric::peak_pressure,
                   true);
    EXPECT_FALSE(scored[0].dominated);
    EXPECT_TRUE(scored[1].dominated);
}

// Three real searches on a two-grain BATES: the same answer, byte for byte,
// on one thread and on many.
TEST(Tradeoff, RealDesignSameOnOneAndManyThreads) {
    TradeoffRequest r = tradeoff_of(Metric::peak_pressure, true, 3);
    r.base.motor.limits.resolution = Resolution::draft;
    r.base.variables = {{"Throat", {"nozzle.throat_d"}, 0.008, 0.014}};
    auto run = [&](size_t threads) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        auto entries = study_tradeoff(r, {}, {});
        EXPECT_TRUE(entries);
        // An error is returned as text, so two runs that failed alike would compare equal; the
        // check of the opening text below would still catch them.
        return entries ? tradeoff_json_text(*entries, 3, false) : entries.error();
    };
    const std::string one = run(1);
    EXPECT_EQ(one, run(8));
    const std::string head = R"({"entries":[{"level":null,"best":)";
    EXPECT_EQ(one.substr(0, head.size()), head);
}

}  // namespace
}  // namespace ketterly
