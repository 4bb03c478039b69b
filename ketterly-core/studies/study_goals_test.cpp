/*
 * Checks the goal, metric and model readers and the reduction to general goals, mostly through
 * tables of cases. JSON text goes through parsed() into a reader, and the outcome is compared
 * whole: a refusal by its full text, a goal by all its fields. The general goals are tested from
 * Objectives built in code, so a fault in the readers does not show up there. The cases share no
 * changing state, so rows can be added or moved freely.
 */
#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "studies/study_fakes.hpp"
#include "studies/study_goals.hpp"

namespace ketterly {
namespace {

using study_fakes::parsed;

using study_fakes::objective;
using study_fakes::general_goal;

// Written out by hand and not built from the reader's table, so that a renamed, dropped or
// reordered row there fails the tests. A new kind has to be added here at the same place.
const std::string kAllKinds =
    "`max_impulse`, `max_propellant`, `min_peak_flux`, `most_neutral`, `target_impulse`, `max_burn_time`, "
    "`target_burn_time`, `target_peak_flux`, `maximize`, `minimize`, `closest`, `up_to`, `match_curve`";
// The same list for metrics, in the order of the enum. It is used both for a metric inside a goal
// and for one read on its own.
const std::string kAllMetrics =
    "`total_impulse`, `avg_thrust`, `peak_thrust`, `start_thrust`, `burn_time`, `peak_pressure`, `avg_pressure`, "
    "`peak_flux`, `propellant_mass`, `volume_loading`, `isp`, `initial_kn`, `peak_kn`, `port_throat`, "
    "`peak_to_average`, `peak_erosive_ratio`, `throat_diameter`, `stack_length`";

// Pins the exact wording of refusals and, where an input has more than one fault, which of them is
// reported.
TEST(StudyObjectiveReader, Refusals) {
    struct Case { std::string json; std::string error; };
    // Some rows hold two faults to fix the order of the checks. In {"value":{},"kind":"nope"} the
    // kind is written last and yet is the one refused, because members are visited in name order.
    // In {"kind":"closest","value":{}} both inner fields are missing and the metric is named. The
    // row ["max_impulse"] fails although the object form may omit the value, and
    // ["max_impulse",null,1] gets past its null data before its length of 3 is refused.
    const Case cases[] = {
        {R"({"kind":"max_impulse","value":0})", "invalid type: integer `0`, expected unit variant Objective::MaxImpulse"},
        {R"({"kind":"max_burn_time","value":"x"})", "invalid type: string \"x\", expected unit variant Objective::MaxBurnTime"},
        {R"({"value":{},"kind":"nope"})", "unknown variant `nope`, expected one of " + kAllKinds},
        {R"({"kind":"Max_Impulse"})", "unknown variant `Max_Impulse`, expected one of " + kAllKinds},
        {R"({"kind":"target_impulse"})", "missing field `value`"},
        {R"({"value":3})", "missing field `kind`"},
        {R"({"kind":"target_impulse","value":"3"})", "invalid type: string \"3\", expected f64"},
        {R"({"kind":"closest","value":{"value":3}})", "missing field `metric`"},
        {R"({"kind":"closest","value":{"metric":"isp"}})", "missing field `value`"},
        {R"({"kind":"closest","value":{}})", "missing field `metric`"},
        {R"({"kind":"closest","value":["isp",3]})", "invalid type: sequence, expected struct variant Objective::Closest"},
        {R"({"kind":"up_to","value":5})", "invalid type: integer `5`, expected struct variant Objective::UpTo"},
        {R"({"kind":"maximize","value":"ISP"})", "unknown variant `ISP`, expected one of " + kAllMetrics},
        {R"({"kind":"maximize","value":7})", "invalid type: integer `7`, expected string or map"},
        {R"({"kind":"maximize","value":{"isp":null,"x":null}})", "invalid value: map, expected map with a single key"},
        {R"({"kind":"maximize","value":{"isp":1}})", "invalid type: integer `1`, expected unit"},
        {R"({"kind":"match_curve","value":{}})", "invalid type: map, expected a sequence"},
        {R"({"kind":"match_curve","value":[1]})", "invalid type: integer `1`, expected an array of length 2"},
        {R"({"kind":"match_curve","value":[[1]]})", "invalid length 1, expected an array of length 2"},
        {R"({"kind":"match_curve","value":[[1,2,3]]})", "invalid length 3, expected fewer elements in array"},
        {R"({"kind":"match_curve","value":[[1,null]]})", "invalid type: null, expected f64"},
        {R"(["max_impulse"])", "invalid length 1, expected adjacently tagged enum Objective"},
        {R"([])", "invalid length 0, expected adjacently tagged enum Objective"},
        {R"(["max_impulse",null,1])", "invalid length 3, expected fewer elements in array"},
        {R"([1,null])", "invalid type: integer `1`, expected variant identifier"},
        {R"("max_impulse")", "invalid type: string \"max_impulse\", expected adjacently tagged enum Objective"},
    };
    for (const auto& c : cases) {
        auto r = read_study_objective(parsed(c.json));
        // Stops the test here if the input was accepted, since there would be no error to read on
        // the next line.
        ASSERT_FALSE(r) << c.json;
        // This also catches a typo in a row: parsed() then returns a JSON string, which is refused
        // as well, but with a text that quotes the unreadable input.
        EXPECT_EQ(r.error(), c.error) << c.json;
    }
}

// Covers what the reader tolerates: a null or absent value for goals without data, unknown
// members, members in any written order, and names given as a one-member object.
TEST(StudyObjectiveReader, Reads) {
    struct Case { const char* json; Objective expected; };
    // Fields a kind does not use are expected at their defaults, so a target_burn_time of 3 still
    // carries metric total_impulse. The closest row has a target of 0, which must count as a value
    // that is present. The curve row has time 1 before time 0 and expects that order back.
    const Case cases[] = {
        {R"({"kind":"max_impulse"})", objective(ObjectiveKind::max_impulse)},
        {R"({"kind":"max_impulse","value":null})", objective(ObjectiveKind::max_impulse)},
        {R"({"value":null,"kind":"most_neutral","note":[1,2]})", objective(ObjectiveKind::most_neutral)},
        {R"({"kind":{"min_peak_flux":null}})", objective(ObjectiveKind::min_peak_flux)},
        {R"({"kind":"target_burn_time","value":3})", objective(ObjectiveKind::target_burn_time, Metric::total_impulse, 3.0)},
        {R"({"value":-2.5,"kind":"target_impulse"})", objective(ObjectiveKind::target_impulse, Metric::total_impulse, -2.5)},
        {R"({"kind":"maximize","value":"isp"})", objective(ObjectiveKind::maximize, Metric::isp)},
        {R"({"kind":"minimize","value":{"stack_length":null}})", objective(ObjectiveKind::minimize, Metric::stack_length)},
        {R"({"kind":"closest","value":{"value":0,"metric":"burn_time","extra":true}})",
         objective(ObjectiveKind::closest, Metric::burn_time, 0.0)},
        {R"({"kind":"up_to","value":{"metric":"peak_flux","value":400}})", objective(ObjectiveKind::up_to, Metric::peak_flux, 400.0)},
        {R"({"kind":"match_curve","value":[]})", objective(ObjectiveKind::match_curve)},
        {R"({"kind":"match_curve","value":[[1,2],[0,5.5]]})",
         objective(ObjectiveKind::match_curve, Metric::total_impulse, 0.0, {{1.0, 2.0}, {0.0, 5.5}})},
        {R"(["max_impulse",null])", objective(ObjectiveKind::max_impulse)},
        {R"(["target_peak_flux",350])", objective(ObjectiveKind::target_peak_flux, Metric::total_impulse, 350.0)},
    };
    for (const auto& c : cases) {
        auto r = read_study_objective(parsed(c.json));
        // The error is printed only on failure, when there is one to read; the test then ends
        // before the result is dereferenced.
        ASSERT_TRUE(r) << c.json << ": " << r.error();
        // Compares the numbers exactly, with no tolerance. That holds because the values used,
        // such as -2.5 and 5.5, have exact binary forms.
        EXPECT_EQ(*r, c.expected) << c.json;
    }
}

TEST(StudyMetricAndModel, Readers) {
    EXPECT_EQ(*read_metric_arg(parsed(R"("peak_erosive_ratio")")), Metric::peak_erosive_ratio);
    EXPECT_EQ(*read_metric_arg(parsed(R"({"throat_diameter":null})")), Metric::throat_diameter);
    // Only the case of the first letter differs from the real name isp, which is enough for a
    // refusal.
    EXPECT_EQ(read_metric_arg(parsed(R"("Isp")")).error(), "unknown variant `Isp`, expected one of " + kAllMetrics);
    EXPECT_EQ(read_metric_arg(parsed("null")).error(), "invalid type: null, expected string or map");
    EXPECT_EQ(*read_study_model(parsed(R"("standard_then_erosive")")), StudyModel::standard_then_erosive);
    EXPECT_EQ(read_study_model(parsed(R"("checked")")).error(),
              "unknown variant `checked`, expected one of `standard`, `erosive`, `standard_then_erosive`");
    // An object must have exactly one key, so an empty one gets the same refusal as the two-key
    // metric in the goal cases.
    EXPECT_EQ(read_study_model(parsed(R"({})")).error(), "invalid value: map, expected map with a single key");
}

// Has a row for each of the goal kinds; a new kind needs one too, as the table does not notice a
// missing row.
TEST(StudyObjective, GeneralGoals) {
    struct Case { Objective objective; GeneralGoal expected; };
    // The target rows carry isp as a decoy: the result must show the metric fixed by the kind and
    // keep only the value. The rows for maximize, minimize, closest and up_to check the opposite,
    // that the given metric passes through.
    const Case cases[] = {
        {objective(ObjectiveKind::max_impulse), general_goal(GoalKind::maximize, Metric::total_impulse)},
        {objective(ObjectiveKind::max_propellant), general_goal(GoalKind::maximize, Metric::propellant_mass)},
        {objective(ObjectiveKind::min_peak_flux), general_goal(GoalKind::minimize, Metric::peak_flux)},
        {objective(ObjectiveKind::most_neutral), general_goal(GoalKind::minimize, Metric::peak_to_average)},
        {objective(ObjectiveKind::target_impulse, Metric::isp, 160.0), general_goal(GoalKind::closest, Metric::total_impulse, 160.0)},
        {objective(ObjectiveKind::max_burn_time), general_goal(GoalKind::maximize, Metric::burn_time)},
        {objective(ObjectiveKind::target_burn_time, Metric::isp, 2.0), general_goal(GoalKind::closest, Metric::burn_time, 2.0)},
        {objective(ObjectiveKind::target_peak_flux, Metric::isp, 400.0), general_goal(GoalKind::up_to, Metric::peak_flux, 400.0)},
        {objective(ObjectiveKind::maximize, Metric::isp), general_goal(GoalKind::maximize, Metric::isp)},
        {objective(ObjectiveKind::minimize, Metric::peak_kn), general_goal(GoalKind::minimize, Metric::peak_kn)},
        {objective(ObjectiveKind::closest, Metric::avg_thrust, 50.0), general_goal(GoalKind::closest, Metric::avg_thrust, 50.0)},
        {objective(ObjectiveKind::up_to, Metric::peak_pressure, 5e6), general_goal(GoalKind::up_to, Metric::peak_pressure, 5e6)},
        {objective(ObjectiveKind::match_curve, Metric::total_impulse, 0.0, {{0.0, 1.0}}),
         general_goal(GoalKind::match_curve, Metric::total_impulse, 0.0, {{0.0, 1.0}})},
    };
    // The kind is cast because a scoped enum has no stream output of its own. It counts from 0 in
    // declaration order, so a failure that prints 4 is target_impulse.
    for (const auto& c : cases) EXPECT_EQ(general(c.objective), c.expected) << static_cast<int>(c.objective.kind);
}

}  // namespace
}  // namespace ketterly
