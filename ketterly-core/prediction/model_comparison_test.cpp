/*
 * Exercises the side-by-side comparison of erosive methods from its range arithmetic up to whole
 * motor runs. A small motor carrying constants for one method goes through the comparison, and the
 * tests look at the two lists that come back, the rows that computed and the refusals, which
 * between them account for the methods considered. The strongest check repeats the work with a
 * standalone simulation and standalone predictions and demands equal numbers, so shared state in
 * the comparison cannot shift a result. The remaining tests cover the wording of the row notes and
 * a design that fails validation.
 */
#include "prediction/model_comparison.hpp"

#include <gtest/gtest.h>

#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"
#include "erosive/gather_inputs.hpp"
#include "prediction/run_prediction.hpp"

namespace ketterly {
namespace {

// The result is in percentage points of the ratio, so 1.10 and 1.25 give (1.25 - 1.10) x 100 = 15.
TEST(ModelComparison, SpreadIsTheRangeOfTheRatiosAboveZero) {
    auto rows = [](std::initializer_list<double> ratios) {
        std::vector<ComparedModel> out;
        for (double r : ratios) out.push_back(ComparedModel{.p_ignition_ratio = r});
        return out;
    };
    EXPECT_NEAR(ignition_spread_pc(rows({1.10, 1.25})), 15.0, 1e-9);
    EXPECT_EQ(ignition_spread_pc(rows({1.10})), 0.0);
    // 0.0 and -1.0 are left out, which leaves 1.3 alone, and a single ratio has no range. Counting
    // the zero would give 130 instead.
    EXPECT_EQ(ignition_spread_pc(rows({0.0, 1.3, -1.0})), 0.0);
    // The extremes sit at neither end of the list and a zero lies between them: 1.2 - 1.0 gives
    // 20, so neither the order nor the skipped entry matters.
    EXPECT_NEAR(ignition_spread_pc(rows({1.2, 0.0, 1.0, 1.05})), 20.0, 1e-9);
}

// Constants for M-TL only; the others run with what they have or are refused.
Motor bates_with_tl_constants() {
    Motor motor = test_motors::bates_motor();
    ErosiveSet tl;
    tl.method = "M-TL";
    // The constants are given under the method's own code, and this one set replaces whatever sets
    // the test motor came with.
    tl.params = Json::parse(R"({"G_th":100,"k_G":0.0002})");
    motor.propellant.erosive_sets = {tl};
    return motor;
}

TEST(ModelComparison, EveryComputingMethodButTheBaseLawOnOneMotor) {
    const Motor motor = bates_with_tl_constants();
    ModelInputs inputs;
    // Density is the one input filled in here. A method that lacks something else may therefore
    // end in `refused`, which is why the checks below count both lists together.
    inputs.rho_p = motor.propellant.density;
    const auto c = compare_models_body(motor, inputs);
    ASSERT_TRUE(c.ok()) << c.error();
    EXPECT_GT(c->baseline_p_ignition_pa, 0.0);
    // Thinning to 240 per curve leaves fewer than 2 x 240 points whatever the length of the run,
    // hence the strict bound of 480.
    EXPECT_LT(c->baseline_curve.size(), 480u);
    // Codes from both lists are pooled, because a method must appear as a row or as a refusal and
    // the test does not fix which, except for M-TL and M-KG.
    std::vector<std::string> seen;
    for (const auto& row : c->models) seen.push_back(row.method);
    for (const auto& [code, why] : c->refused) {
        seen.push_back(code);
        EXPECT_FALSE(why.empty()) << code;
    }
    EXPECT_EQ(std::ranges::count(seen, "M-SRV"), 0);
    ASSERT_FALSE(c->refused.empty());
    // Methods without equations are listed after failed predictions, so M-KG stays last even when
    // another method is refused. The JSON check further down relies on the same order.
    EXPECT_EQ(c->refused.back().first, "M-KG");
    EXPECT_EQ(c->refused.back().second,
              "it is provisional; Ketterly shows what it would need, and has no equations to compute it with.");
    EXPECT_EQ(seen.size(), 5u);  // M-LR, M-MP, M-MA, M-TL and M-KG, each once

    const auto tl_row = std::ranges::find(c->models, "M-TL", &ComparedModel::method);
    // The iterator is dereferenced below, so a missing row has to end the test here.
    ASSERT_NE(tl_row, c->models.end());
    EXPECT_GE(tl_row->p_ignition_ratio, 1.0);
    // The erosion profile has one value per station and is read by index against `stations`, so
    // the two lengths must agree.
    EXPECT_EQ(tl_row->eps_along.size(), c->stations.size());
    EXPECT_NEAR(tl_row->p_ignition_ratio, tl_row->p_ignition_pa / c->baseline_p_ignition_pa, 1e-12);

    // In the JSON a refusal is an array of code and reason, and a curve sample is an array of time
    // and pressure, not objects with named members.
    const Json v = Json::parse(model_comparison_json_text(*c));
    EXPECT_EQ(v["models"].size(), c->models.size());
    EXPECT_EQ(v["refused"].back()[0], "M-KG");
    EXPECT_EQ(v["baseline_curve"][0].size(), 2u);
}

// The comparison shares one burn map among the methods, but each of its
// numbers must be what the page's single simulation and single prediction
// give for the same design: the baseline that of `simulate`, each row that of
// `predict_erosive` without overrides, whose cautions add the burn-law
// notices after the march's own.
TEST(ModelComparison, RowsAreWhatTheSinglePredictionsGive) {
    const Motor motor = bates_with_tl_constants();
    // The inputs are gathered from the propellant with no overrides, to match the single
    // predictions below, which are given none either. Different inputs would make the exact
    // comparisons meaningless.
    const auto c = compare_models_body(motor, gather_method_inputs(motor.propellant, std::nullopt).inputs);
    ASSERT_TRUE(c.ok()) << c.error();

    const auto sim = standard_result(motor);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Equality is exact, with no tolerance: the shared burn map and baseline must lead to the same
    // floating-point results as a separate run.
    EXPECT_EQ(c->baseline_p_ignition_pa, sim->steps.front().pressure);
    EXPECT_EQ(c->baseline_peak_pressure_pa, sim->summary.peak_pressure);
    EXPECT_EQ(c->stations, sim->stations);
    ASSERT_FALSE(c->baseline_curve.empty());
    EXPECT_EQ(c->baseline_curve.front(), (TimePressure{sim->steps.front().t, sim->steps.front().pressure}));

    ASSERT_FALSE(c->models.empty());
    for (const ComparedModel& row : c->models) {
        const auto p = run_erosive_prediction(motor, row.method, std::nullopt, std::nullopt);
        ASSERT_TRUE(p.ok()) << row.method << ": " << p.error();
        EXPECT_EQ(row.p_ignition_pa, p->steps.front().pressure) << row.method;
        EXPECT_EQ(row.peak_pressure_pa, p->summary.peak_pressure) << row.method;
        EXPECT_EQ(row.peak_eps, p->summary.peak_eps) << row.method;
        EXPECT_EQ(row.burn_time_s, p->summary.burn_time) << row.method;
        EXPECT_EQ(row.total_impulse_n_s, p->summary.total_impulse) << row.method;
        EXPECT_EQ(row.eps_along, p->snapshots.front().eps) << row.method;
        // The size check must come first. This form of std::equal takes no end for the second
        // list, so a row with more cautions than the single prediction would read past its end.
        ASSERT_LE(row.cautions.size(), p->cautions.size()) << row.method;
        EXPECT_TRUE(std::equal(row.cautions.begin(), row.cautions.end(), p->cautions.begin())) << row.method;
    }
    for (const auto& [code, why] : c->refused) {
        if (code == "M-KG") continue;  // computes nothing, so has no single prediction to match
        const auto p = run_erosive_prediction(motor, code, std::nullopt, std::nullopt);
        ASSERT_FALSE(p.ok()) << code;
        // A refusal carries the single prediction's error text unchanged.
        EXPECT_EQ(p.error(), why) << code;
    }
}

// A field registry that labels the density and holds c* as a run condition.
std::optional<InputFieldFacts> labelled_facts(std::string_view key) {
    // Keys other than these two have no entry and return nothing. The flag is what separates the
    // density, which the note should name, from c*, which it should leave out.
    if (key == "rho_p") return InputFieldFacts{"Propellant density", true};
    if (key == "cstar") return InputFieldFacts{"Characteristic velocity", false};
    return std::nullopt;
}

TEST(ModelComparison, RowNotesNameInputsByTheirLabelsAndLeaveOutRunConditions) {
    const Motor motor = bates_with_tl_constants();
    const auto inputs = gather_method_inputs(motor.propellant, std::nullopt).inputs;
    const auto c = compare_models_body(motor, inputs, labelled_facts);
    ASSERT_TRUE(c.ok()) << c.error();
    const auto tl_row = std::ranges::find(c->models, "M-TL", &ComparedModel::method);
    ASSERT_NE(tl_row, c->models.end());
    // The whole sentence is matched, so a run condition added to its list of inputs would fail
    // here, and the count of 1 also rules out a repeated note.
    EXPECT_EQ(std::ranges::count(tl_row->cautions,
                                 "No source is recorded for the burn-rate law, Propellant density, so the prediction "
                                 "can be no more trusted than those values. Record where they came from in Ombrant."),
              1)
        << testing::PrintToString(tl_row->cautions);
    // The raw keys must not show up in the other notes of the row either.
    for (const std::string& note : tl_row->cautions) {
        EXPECT_EQ(note.find("rho_p"), std::string::npos) << note;
        EXPECT_EQ(note.find("cstar"), std::string::npos) << note;
    }
}

TEST(ModelComparison, RefusesADesignThatDoesNotValidate) {
    Motor motor = test_motors::bates_motor();
    // With no grains there is nothing to simulate, so the call itself fails with the validation
    // message rather than returning a comparison full of refusals.
    motor.grains.clear();
    const auto c = compare_models_body(motor, ModelInputs{});
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.error(), "Add at least one grain.");
}

}  // namespace
}  // namespace ketterly
