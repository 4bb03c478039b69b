/*
 * Tests the comparison from the request reader to the JSON answer, mostly with fake evaluators
 * whose scores are known beforehand. scored_by_kind fixes one score per core shape, so the row
 * order follows from the candidates alone; other fakes count evaluators or cancel the study from
 * inside a search. candidate_request and order_compare_rows are also called directly, to check
 * geometry, variables and ranking without searching. The final test simulates for real and
 * compares the answers under two thread limits.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include <tbb/global_control.h>

#include "ballistics/test_motors.hpp"
#include "design/design_id.hpp"
#include "studies/study_compare.hpp"
#include "studies/study_fakes.hpp"

namespace ketterly {
namespace {

using study_fakes::parsed;

// A nozzle variable, so it is carried over to each candidate, unlike variables on the grains,
// which the rebuild replaces.
const Variable kThroat{"Throat", {"nozzle.throat_d"}, 0.006, 0.012};

// Sets the motor and variables only. Tests that need targets, a solve or the erosive model set
// them on the returned request.
Request base_of(Motor motor, std::vector<Variable> variables = {kThroat}) {
    Request r;
    r.motor = std::move(motor);
    r.variables = std::move(variables);
    return r;
}

Motor stack_of(std::vector<double> lengths) {
    // Starts from a motor without grains, so an empty list gives the grainless design that
    // WholeStudyRefusals needs. Each grain has the 0.054 outside diameter that the size checks
    // below multiply by.
    Motor m = test_motors::bates_motor(0);
    for (double l : lengths) m.grains.push_back(test_motors::bates_grain(0.054, l, 0.02));
    return m;
}

// A landscape whose score is the grain type's own number, whatever the sizes:
// the search's best point of each type then carries that score.
EvaluatorFor scored_by_kind(std::map<CoreShape, double> scores) {
    // The map is captured by copy because the returned function outlives this call's argument.
    return [scores](const Request& request, const CancelToken*) -> PointEvaluator {
        // The first section of the first grain is enough, since a candidate's grains are all built
        // with the same shape.
        const CoreShape kind = request.motor.grains[0].sections[0].kind;
        // at() throws for a shape without a score, so a search the test did not plan for cannot
        // pass unnoticed.
        const double score = scores.at(kind);
        return [score](const std::vector<double>& values, bool erosive, Resolution) {
            return study_fakes::point(values, 1.0, score, erosive);
        };
    };
}

TEST(StudyCompare, ReadsTheRequest) {
    Json base = parsed(R"({"variables":[],"objective":{"kind":"max_impulse"}})");
    // The motor goes in through its own writer, so the check below can compare the one read back
    // with the same test motor.
    base["motor"] = motor_to_value(test_motors::bates_motor());
    const Json candidates = parsed(R"([{"kind":"star","count":5},{"kind":"round","grains":3}])");

    Json object = Json::object();
    object["candidates"] = candidates;
    object["base"] = base;
    // A member the shape does not know is skipped, not refused.
    object["note"] = "skipped";
    auto r = read_compare_request(object);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->candidates.size(), 2u);
    // The fields are kind, count and grains; the star gave no grains and the round core no count,
    // and both read as 0.
    EXPECT_EQ(r->candidates[0], (Candidate{CoreShape::star, 5, 0}));
    EXPECT_EQ(r->candidates[1], (Candidate{CoreShape::round, 0, 3}));
    EXPECT_EQ(r->base.motor, test_motors::bates_motor());

    struct Case { const char* name; Json value; const char* error; };
    // With both members missing the message names base, the first one in the shape.
    const Case refusals[] = {
        {"both missing", Json::object(), "missing field `base`"},
        {"no candidates", Json{{"base", base}}, "missing field `candidates`"},
        {"short array", Json::array({base}), "invalid length 1, expected struct CompareRequest with 2 elements"},
        {"long array", Json::array({base, candidates, 1}), "invalid length 3, expected fewer elements in array"},
    };
    for (const auto& c : refusals) {
        auto refused = read_compare_request(c.value);
        ASSERT_FALSE(refused) << c.name;
        EXPECT_EQ(refused.error(), c.error) << c.name;
    }
    // The array form has no names, so position alone decides: base first, then candidates.
    auto array = read_compare_request(Json::array({base, candidates}));
    ASSERT_TRUE(array) << array.error();
    EXPECT_EQ(array->candidates.size(), 2u);
}

// Labels name what the candidate's design is built with: the points, fins
// and grains actually used.
TEST(StudyCompare, LabelsAndGrainCounts) {
    struct Case { Candidate candidate; size_t base_grains; const char* label; size_t grains; };
    // The cases cover 0 grains taking the base's number, the minimums (1 fin becomes 2, 2 points
    // become 3), the cap of 20 reached from a candidate's 30 and from a base's 25, and the
    // singular for one grain.
    const Case cases[] = {
        {{CoreShape::round, 0, 0}, 3, "Round core (BATES), 3 grains", 3},
        {{CoreShape::round, 0, 1}, 3, "Round core (BATES), 1 grain", 1},
        {{CoreShape::finocyl, 6, 4}, 1, "Finocyl, 6 fins, 4 grains", 4},
        {{CoreShape::finocyl, 1, 0}, 2, "Finocyl, 2 fins, 2 grains", 2},
        {{CoreShape::star, 2, 0}, 1, "Star, 3 points, 1 grain", 1},
        {{CoreShape::star, 30, 30}, 2, "Star, 30 points, 20 grains", 20},
        {{CoreShape::moon, 0, 0}, 25, "Moon, 20 grains", 20},
        {{CoreShape::d_grain, 0, 2}, 1, "D grain, 2 grains", 2},
        {{CoreShape::c_slot, 0, 0}, 1, "C-slot, 1 grain", 1},
        {{CoreShape::solid, 0, 0}, 2, "Solid, 2 grains", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_label(c.candidate, c.base_grains), c.label);
        EXPECT_EQ(compare_grain_count(c.candidate, c.base_grains), c.grains) << c.label;
    }
}

TEST(StudyCompare, RoundCandidateOnAThreeGrainStack) {
    // The lengths differ on purpose: their sum of 0.4 has to come back as three equal grains.
    Motor motor = stack_of({0.1, 0.1, 0.2});
    motor.grains[0].inhibit_top = true;
    // The nozzle list is empty here. candidate_request takes those variables from this argument
    // and not from the base, so the base's throat does not appear in the result.
    const auto r = candidate_request(base_of(motor), {CoreShape::round, 0, 0}, {});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->motor.grains.size(), 3u);
    // Only the first grain was inhibited at the top, yet all three rebuilt ones must be, as they
    // copy the first.
    for (const Grain& g : r->motor.grains) {
        // Compared with a tolerance of a few last digits, because the stack length is a
        // floating-point sum of 0.1, 0.1 and 0.2.
        EXPECT_DOUBLE_EQ(g.length, 0.4 / 3);
        EXPECT_EQ(g.od, 0.054);
        EXPECT_TRUE(g.inhibit_top);
        EXPECT_FALSE(g.inhibit_bottom);
        ASSERT_EQ(g.sections.size(), 1u);
        EXPECT_EQ(g.sections[0].kind, CoreShape::round);
        EXPECT_DOUBLE_EQ(g.sections[0].length, 0.4 / 3);
        EXPECT_DOUBLE_EQ(g.sections[0].start.core_d, 0.4 * 0.054);
        EXPECT_FALSE(g.sections[0].end);
    }
    ASSERT_EQ(r->variables.size(), 1u);  // the throat variable is a nozzle one and comes after
    EXPECT_EQ(r->variables[0],
              (Variable{"Core diameter",
                        {"grains.0.sections.0.start.core_d", "grains.1.sections.0.start.core_d",
                         "grains.2.sections.0.start.core_d"},
                        0.12 * 0.054, 0.75 * 0.054}));
    EXPECT_EQ(r->motor.nozzle, motor.nozzle);
    EXPECT_EQ(r->motor.propellant, motor.propellant);
}

TEST(StudyCompare, SizingOfEachCoreShape) {
    const double od = 0.054;
    // start holds finished sizes, already multiplied by od, while the sizing ranges are still
    // fractions that the loop multiplies.
    struct Case { Candidate candidate; uint32_t count; Dims start; std::vector<std::pair<const char*, std::array<double, 2>>> sizing; };
    // The star asks for 2 points and gets 3; the moon asks for 4 and gets 0, because a count means
    // nothing for it.
    const Case cases[] = {
        {{CoreShape::star, 2, 0}, 3, {0.25 * od, 0.6 * od, 0, 0},
         {{"Valley diameter", {0.08, 0.45}}, {"Tip diameter", {0.3, 0.85}}}},
        {{CoreShape::finocyl, 6, 0}, 6, {0.3 * od, 0.65 * od, 0.08 * od, 0},
         {{"Core diameter", {0.12, 0.5}}, {"Fin tip diameter", {0.35, 0.88}}, {"Fin width", {0.03, 0.15}}}},
        {{CoreShape::moon, 4, 0}, 0, {0.35 * od, 0, 0, 0.1 * od},
         {{"Core diameter", {0.12, 0.6}}, {"Offset from axis", {0.0, 0.3}}}},
        {{CoreShape::d_grain, 0, 0}, 0, {0, 0, 0, 0.15 * od}, {{"Flat offset", {-0.4, 0.4}}}},
        {{CoreShape::c_slot, 0, 0}, 0, {0, 0, 0.25 * od, 0},
         {{"Slot width", {0.08, 0.6}}, {"Slot offset", {-0.35, 0.35}}}},
    };
    for (const auto& c : cases) {
        const std::string name(core_shape_text(c.candidate.kind));
        const auto r = candidate_request(base_of(stack_of({0.1})), c.candidate, {kThroat});
        ASSERT_TRUE(r) << name;
        const Section& s = r->motor.grains[0].sections[0];
        EXPECT_EQ(s.count, c.count) << name;
        // Exact equality works because the expected sizes come from the same single multiplication
        // as the built ones.
        EXPECT_EQ(s.start, c.start) << name;
        // The one extra variable is the throat handed in as the nozzle list, which has to come
        // last.
        ASSERT_EQ(r->variables.size(), c.sizing.size() + 1) << name;
        for (size_t i = 0; i < c.sizing.size(); ++i) {
            EXPECT_EQ(r->variables[i].label, c.sizing[i].first) << name;
            EXPECT_DOUBLE_EQ(r->variables[i].min, c.sizing[i].second[0] * od) << name;
            EXPECT_DOUBLE_EQ(r->variables[i].max, c.sizing[i].second[1] * od) << name;
        }
        EXPECT_EQ(r->variables.back(), kThroat) << name;
    }
    // A solid grain has no core to size, so there is no request to search.
    EXPECT_FALSE(candidate_request(base_of(stack_of({0.1})), {CoreShape::solid, 0, 0}, {}));
}

// Only nozzle variables carry over; a solve follows its variable to its new
// place and is dropped when the variable is gone.
TEST(StudyCompare, SolveFollowsItsVariable) {
    const Variable length{"Length", {"grains.0.length"}, 0.05, 0.2};
    const Variable exit{"Exit", {"nozzle.exit_d"}, 0.01, 0.03};
    // Positions in the base are 0 for the length, 1 for the throat and 2 for the exit; the solves
    // below refer to these.
    Request base = base_of(stack_of({0.1, 0.1}), {length, kThroat, exit});
    base.targets = {{Metric::peak_pressure, std::nullopt, 5e6}};
    struct Case { const char* name; std::optional<SolveFor> solve; CoreShape kind; std::optional<SolveFor> expected; };
    // The expected position is the number of sizing variables plus the place among the nozzle
    // ones: the exit behind a finocyl's three is 3 + 1 = 4. Position 3 is just past the base's
    // three variables.
    const Case cases[] = {
        {"throat behind one sizing variable", SolveFor{1, 0}, CoreShape::round, SolveFor{1, 0}},
        {"throat behind two sizing variables", SolveFor{1, 0}, CoreShape::star, SolveFor{2, 0}},
        {"exit behind three", SolveFor{2, 0}, CoreShape::finocyl, SolveFor{4, 0}},
        {"grain length dropped", SolveFor{0, 0}, CoreShape::round, std::nullopt},
        {"index out of range", SolveFor{3, 0}, CoreShape::round, std::nullopt},
        {"no solve", std::nullopt, CoreShape::round, std::nullopt},
    };
    for (const auto& c : cases) {
        base.solve = c.solve;
        const auto r = candidate_request(base, {c.kind, 6, 0}, nozzle_variables(base));
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->solve, c.expected) << c.name;
        // The nozzle variables keep their order, throat before exit, whatever number of sizing
        // variables precedes them.
        EXPECT_EQ(r->variables[r->variables.size() - 2], kThroat) << c.name;
        EXPECT_EQ(r->variables.back(), exit) << c.name;
        for (const auto& v : r->variables) EXPECT_NE(v.label, "Length") << c.name;
        // A solve keeps its target position, which is right only while the targets are copied
        // unchanged.
        EXPECT_EQ(r->targets, base.targets) << c.name;
    }
}

TEST(StudyCompare, WholeStudyRefusals) {
    // The score map is empty, so building an evaluator would throw: the refusal has to come before
    // any search.
    auto none = study_compare({base_of(stack_of({0.1})), {}}, {}, {}, scored_by_kind({}));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "Tick at least one grain type to compare.");

    Motor no_grains = stack_of({});
    // The grain message must win with and without a candidate, which fixes the order of the two
    // checks.
    for (const auto& candidates : {std::vector<Candidate>{}, std::vector<Candidate>{{CoreShape::round, 0, 0}}}) {
        size_t built = 0;
        // Counts how often a search asks for an evaluator. The empty one it returns is not meant
        // to be called, as built has to stay 0.
        EvaluatorFor counting = [&built](const Request&, const CancelToken*) -> PointEvaluator {
            ++built;
            return {};
        };
        auto r = study_compare({base_of(no_grains), candidates}, {}, {}, counting);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "Add at least one grain.");
        EXPECT_EQ(built, 0u);
    }

    // The default context has no erosive method chosen, so a request for the erosive model is
    // refused as a whole and does not become an error in a row.
    Request erosive = base_of(stack_of({0.1}));
    erosive.model = StudyModel::erosive;
    auto e = study_compare({erosive, {{CoreShape::round, 0, 0}}}, {}, {}, scored_by_kind({}));
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error(), "Choose an erosive burning method on the Burn page first.");

    // A comparison bigger than any the page makes is refused before a search runs.
    size_t built = 0;
    EvaluatorFor counting = [&built](const Request&, const CancelToken*) -> PointEvaluator {
        ++built;
        return {};
    };
    // One more than the limit, 201, is the smallest list that must be refused.
    const std::vector<Candidate> many(kMaxCompareCandidates + 1, Candidate{CoreShape::round, 0, 0});
    auto too_many = study_compare({base_of(stack_of({0.1})), many}, {}, {}, counting);
    ASSERT_FALSE(too_many);
    EXPECT_EQ(too_many.error(),
              "A comparison searches at most 200 grain types; 201 were asked for. Tick fewer types or grain counts.");
    // The variables of the base are counted, before a candidate is rebuilt, so 2000 of them fail
    // the whole comparison.
    auto wide = study_compare({base_of(stack_of({0.1}), std::vector<Variable>(2000, kThroat)), {{CoreShape::round, 0, 0}}},
                              {}, {}, counting);
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error(), "A study varies at most 64 things at once; 2000 were asked for. Untick some and run it again.");
    EXPECT_EQ(built, 0u);
}

TEST(StudyCompare, RowsBestFirstWithProgressByStage) {
    // The solid candidate comes first in the request so that its row has to move to the end.
    const CompareRequest request{base_of(stack_of({0.1, 0.1})),
                                 {{CoreShape::solid, 0, 0},
                                  {CoreShape::round, 0, 0},
                                  {CoreShape::star, 2, 1},
                                  {CoreShape::moon, 0, 0}}};
    std::vector<std::array<size_t, 2>> stages;
    StagedProgress progress = [&](size_t stage, size_t count, size_t, const StudyPoint&) {
        // A search reports many times; an entry is added only when the stage changes, leaving one
        // per search.
        if (stages.empty() || stages.back()[0] != stage) stages.push_back({stage, count});
    };
    // Scores of 7, 5 and -2 put the star first, then the round core, then the moon. A negative
    // score still beats having no result.
    auto rows = study_compare(request, {}, progress,
                              scored_by_kind({{CoreShape::round, 5}, {CoreShape::star, 7}, {CoreShape::moon, -2}}));
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[0].label, "Star, 3 points, 1 grain");
    EXPECT_EQ((*rows)[0].candidate, (Candidate{CoreShape::star, 2, 1}));  // as given
    // The star asked for one grain, so the base's two become one, and its 2 points were raised to
    // 3.
    EXPECT_EQ((*rows)[0].result->motor.grains.size(), 1u);
    EXPECT_EQ((*rows)[0].result->motor.grains[0].sections[0].count, 3u);
    EXPECT_EQ((*rows)[1].label, "Round core (BATES), 2 grains");
    EXPECT_EQ((*rows)[1].result->best.score, 5);
    EXPECT_EQ((*rows)[2].label, "Moon, 2 grains");
    EXPECT_EQ((*rows)[3].label, "Solid, 2 grains");
    EXPECT_FALSE((*rows)[3].result);
    EXPECT_EQ((*rows)[3].error, "A solid grain has nothing to size.");
    // A stage is the candidate's position in the request. The solid one at 0 ran no search and so
    // reported nothing, but it still counts in the total of 4.
    EXPECT_EQ(stages, (std::vector<std::array<size_t, 2>>{{1, 4}, {2, 4}, {3, 4}}));
    // Checks the whole text of a row without a result: the variables are an empty list and there
    // is no result member.
    EXPECT_EQ(compare_rows_json_text({(*rows)[3]}),
              R"([{"label":"Solid, 2 grains","candidate":{"kind":"solid","count":0,"grains":0},"variables":[],)"
              R"("error":"A solid grain has nothing to size."}])");
    const std::string text = compare_rows_json_text(*rows);
    EXPECT_NE(text.find(R"("result":{"best":)"), std::string::npos);
}

// Ranking by the search's own order of points; rows the ranking cannot
// separate keep the order they were made in.
TEST(StudyCompare, RowOrdering) {
    // Makes a row with either a best point or an error, the two forms that study_compare produces.
    auto row = [](const char* label, std::optional<StudyPoint> best) {
        CompareRow r{label, {}, {}, std::nullopt, std::nullopt};
        if (best) r.result = OptimizeResult{*best, {}, {}, false, {}, {}, {}, false};
        else r.error = "none";
        return r;
    };
    auto feasible = [](double score) { return study_fakes::point({}, 1.0, score); };
    auto infeasible = [](double violation) {
        // All infeasible points share the score -1, so only the violation can order them.
        StudyPoint p = study_fakes::point({}, 1.0, -1.0);
        p.feasible = false;
        p.violation = violation;
        return p;
    };
    // This row does have a result, though its point failed, so it belongs after the infeasible
    // points but before the rows without a result.
    StudyPoint broken = failed_point({}, "no");
    std::vector<CompareRow> rows = {
        row("error A", std::nullopt), row("infeasible 0.5", infeasible(0.5)), row("feasible 5", feasible(5)),
        row("broken", broken),        row("infeasible 0.1", infeasible(0.1)), row("feasible 7", feasible(7)),
        row("error B", std::nullopt),
    };
    // Takes the rows by value, so ordering works on a copy.
    auto labels = [](std::vector<CompareRow> ordered) {
        order_compare_rows(ordered);
        std::vector<std::string> out;
        for (const auto& r : ordered) out.push_back(r.label);
        return out;
    };
    // The two error rows began at opposite ends of the list and must come out in that same order,
    // which needs a stable sort.
    EXPECT_EQ(labels(rows), (std::vector<std::string>{"feasible 7", "feasible 5", "infeasible 0.1", "infeasible 0.5",
                                                      "broken", "error A", "error B"}));
    // A NaN score is separated from no feasible score: both orders stand.
    EXPECT_EQ(labels({row("NaN", feasible(std::nan(""))), row("5", feasible(5))}),
              (std::vector<std::string>{"NaN", "5"}));
    // Swapping the input swaps the output, which shows that neither row moves past the other.
    EXPECT_EQ(labels({row("5", feasible(5)), row("NaN", feasible(std::nan("")))}),
              (std::vector<std::string>{"5", "NaN"}));
}

// A cancel during the second of four searches: that search ends stopped
// with its result, the last two are not run, and rows with results lead.
TEST(StudyCompare, CancelDuringTheSecondCandidate) {
    StudyContext context;
    const CompareRequest request{base_of(stack_of({0.1})),
                                 {{CoreShape::round, 0, 0},
                                  {CoreShape::moon, 0, 0},
                                  {CoreShape::star, 5, 0},
                                  {CoreShape::finocyl, 6, 0}}};
    StagedProgress progress = [&](size_t stage, size_t, size_t, const StudyPoint&) {
        // Stages count from 0, so this is the moon's search. The hook cancels the same context
        // object that study_compare was given, so both the running search and the loop over
        // candidates see it.
        if (stage == 1) context.cancel.cancel();
    };
    auto rows = study_compare(
        request, context, progress,
        scored_by_kind({{CoreShape::round, 1}, {CoreShape::moon, 2}, {CoreShape::star, 3}, {CoreShape::finocyl, 4}}));
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[0].label, "Moon, 1 grain");
    // The moon leads with 2 against 1 although its search was cut short, because a stopped search
    // still ranks by its best point. It has three variables, two moon sizes and the throat, so the
    // history below is 8 * 3 + 8 + 1 = 33 points.
    EXPECT_TRUE((*rows)[0].result->stopped);
    // Moon size and throat: 8n + 8 candidates and the current design, no refinement.
    EXPECT_EQ((*rows)[0].result->history.size(), 33u);
    EXPECT_EQ((*rows)[1].label, "Round core (BATES), 1 grain");
    EXPECT_FALSE((*rows)[1].result->stopped);
    // The star and the finocyl would have scored higher, but they were not searched. They were not
    // even rebuilt, hence the empty variables.
    for (size_t i : {2, 3}) {
        EXPECT_FALSE((*rows)[i].result);
        EXPECT_TRUE((*rows)[i].variables.empty());
        EXPECT_EQ((*rows)[i].error, "Stopped before this one ran.");
    }
    // Rows without a result are not ranked among themselves, so the star stays ahead of the
    // finocyl as in the request.
    EXPECT_EQ((*rows)[2].label, "Star, 5 points, 1 grain");
    EXPECT_EQ((*rows)[3].label, "Finocyl, 6 fins, 1 grain");
}

// Stop pressed as the second search starts, before it evaluated a design:
// that grain type has no result, only a row saying so, and the later ones
// are not run.
TEST(StudyCompare, ASearchStopEndedBeforeAnyDesignHasNoResult) {
    StudyContext context;
    const CompareRequest request{base_of(stack_of({0.1})),
                                 {{CoreShape::round, 0, 0}, {CoreShape::moon, 0, 0}, {CoreShape::star, 5, 0}}};
    const EvaluatorFor scored = scored_by_kind({{CoreShape::round, 1}, {CoreShape::moon, 2}, {CoreShape::star, 3}});
    // Wraps the scored fake so that only the moon's evaluator behaves differently. The inner
    // evaluator is stored in the lambda itself, since the returned function is used after this
    // call ends.
    const EvaluatorFor stopping = [&](const Request& r, const CancelToken* stop) -> PointEvaluator {
        const bool moon = r.motor.grains[0].sections[0].kind == CoreShape::moon;
        return [&context, moon, inner = scored(r, stop)](const std::vector<double>& values, bool erosive,
                                                         Resolution resolution) {
            if (!moon) return inner(values, erosive, resolution);
            // The cancel comes before the point is returned, and that point is marked as stopped,
            // so the search ends with nothing evaluated.
            context.cancel.cancel();
            return stopped_point(values);
        };
    };
    auto rows = study_compare(request, context, {}, stopping);
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].label, "Round core (BATES), 1 grain");
    EXPECT_TRUE((*rows)[0].result);
    // The moon's search began and the star's did not, so their messages differ; neither has a
    // result, so they stay in request order.
    EXPECT_EQ((*rows)[1].label, "Moon, 1 grain");
    EXPECT_FALSE((*rows)[1].result);
    EXPECT_EQ((*rows)[1].error, "Stopped before any design was evaluated.");
    EXPECT_EQ((*rows)[2].error, "Stopped before this one ran.");
}

// A real comparison of two grain types on a two-grain BATES: the answer is
// the same, byte for byte, on one thread and on many.
TEST(StudyCompare, RealDesignSameOnOneAndManyThreads) {
    Motor motor = test_motors::bates_motor(2);
    motor.limits.resolution = Resolution::draft;
    // The variable is given in place because this study needs a wider throat range than kThroat
    // has.
    Request base = base_of(motor, {{"Throat", {"nozzle.throat_d"}, 0.008, 0.016}});
    // The search has to respect this value as an upper bound on peak pressure, which the final
    // loop checks on each best point.
    base.targets = {{Metric::peak_pressure, std::nullopt, 5e6}};
    // The round core keeps the base's two grains while the moon asks for one, so the two designs
    // differ in grain count as well.
    const CompareRequest request{base, {{CoreShape::round, 0, 0}, {CoreShape::moon, 0, 1}}};
    std::vector<CompareRow> rows;
    auto run = [&](size_t threads) {
        // The limit holds only as long as this object lives, so it has to be a named local that
        // lasts until run returns.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        auto answer = study_compare(request, {}, {});
        EXPECT_TRUE(answer);
        // A failure has been recorded by the line above; returning its text keeps the lambda's
        // return type a string on both paths.
        if (!answer) return answer.error();
        // Keeps the rows of the latest run, so the checks below look at the answer from the run
        // with eight threads.
        rows = *answer;
        return compare_rows_json_text(*answer);
    };
    const std::string one = run(1);
    // Comparing the text covers each written member of both rows at once, including their order.
    EXPECT_EQ(one, run(8));
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_FALSE(row.error) << row.label;
        ASSERT_TRUE(row.result) << row.label;
        EXPECT_TRUE(row.result->best.feasible) << row.label;
        EXPECT_LE(row.result->best.summary->peak_pressure, 5e6) << row.label;
    }
    // Which type wins is left open, so the grains are added up: the round core's 2 and the moon's
    // 1 make 3 in either order.
    EXPECT_EQ(rows[0].result->motor.grains.size() + rows[1].result->motor.grains.size(), 3u);
}

}  // namespace
}  // namespace ketterly
