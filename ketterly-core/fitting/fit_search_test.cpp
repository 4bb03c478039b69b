#include "fitting/fit_search.hpp"

#include <gtest/gtest.h>
#include <oneapi/tbb/global_control.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string_view>

#include "ballistics/run_motor_test_support.hpp"
#include "firings/fit_json.hpp"
#include "fitting/fit_determinacy.hpp"
#include "fitting/fitting_fixtures.hpp"
#include "support/bit_hash_test_support.hpp"

namespace ketterly {
namespace {

using fitting_fixtures::CountingModel;
using fitting_fixtures::erosive_motor;
using fitting_fixtures::knsb_inputs;
using fitting_fixtures::predicted_firing;

// A model that never erodes, so that every point of a search scores alike.
struct FlatModel final : ErosiveModel {
    MethodDescriptor d{.code = "M-FLAT", .version = "1"};
    const MethodDescriptor& descriptor() const override { return d; }
    RatioResult erosive_ratio(const StationInputs&) const override { return 1.0; }
};

const FitParam beta{"beta", 53, 5, 500};
const FitParam g_th{"G_th", 800, 10, 5000};

SelectedFiring flat_firing() { return predicted_firing(erosive_motor(0.012), FlatModel{}, {}, "F1"); }

TEST(FitSearch, RefusesBeforeSearching) {
    const FlatModel model;
    const FitSetup one{.params = {beta}};
    SelectedFiring flat = flat_firing();
    flat.p_head.assign(100, flat.p_amb);
    SelectedFiring single = flat_firing();
    single.p_head.assign(100, single.p_amb);
    single.p_head[50] = 2e6;  // one sample above the threshold is no burn
    SelectedFiring no_dt = flat_firing();
    no_dt.dt = 0.0;
    SelectedFiring nan_dt = flat_firing();
    nan_dt.dt = std::numeric_limits<double>::quiet_NaN();
    SelectedFiring both = flat;
    both.dt = -1.0;
    struct Case {
        std::vector<SelectedFiring> firings;
        FitSetup setup;
        std::string refusal;
    };
    const Case cases[] = {
        {{}, one, "A fit needs at least one firing to fit to."},
        {{flat}, FitSetup{}, "A fit needs at least one free parameter."},
        {{flat}, one, "F1: the trace never rises above ambient, so there is nothing to fit to."},
        {{single}, one, "F1: the trace never rises above ambient, so there is nothing to fit to."},
        {{no_dt}, one, "F1: the trace has no sample interval."},
        {{nan_dt}, one, "F1: the trace has no sample interval."},
        {{both}, one, "F1: the trace never rises above ambient, so there is nothing to fit to."},
    };
    for (const Case& c : cases) {
        auto fit = fit_erosive_constants(c.firings, model, knsb_inputs(), c.setup);
        ASSERT_FALSE(fit.ok());
        EXPECT_EQ(fit.error(), c.refusal);
    }
}

TEST(FitSearch, BudgetCountsGridAndFirstSimplex) {
    const FlatModel model;
    const std::vector<SelectedFiring> firings{flat_firing()};
    struct Case {
        std::vector<FitParam> params;
        uint64_t budget;
        uint64_t evaluations;
    };
    // No budget: the n + 1 vertices of the first simplex alone. A budget short
    // of the grid: that many grid points, then the first simplex.
    const Case cases[] = {{{beta}, 0, 2}, {{g_th, beta}, 0, 3}, {{beta}, 10, 12}};
    for (const Case& c : cases) {
        auto fit = fit_erosive_constants(firings, model, knsb_inputs(),
                                         FitSetup{.params = c.params, .max_evaluations = c.budget});
        ASSERT_TRUE(fit.ok()) << fit.error();
        EXPECT_EQ(fit->evaluations, c.evaluations);
        EXPECT_TRUE(fit->exhausted);
    }
}

TEST(FitSearch, AStopEndsTheSearchWithASentence) {
    CancelToken stop;
    stop.cancel();
    auto fit = fit_erosive_constants({flat_firing()}, FlatModel{}, knsb_inputs(), FitSetup{.params = {beta}}, &stop);
    ASSERT_FALSE(fit.ok());
    EXPECT_EQ(fit.error(), "The calibration was stopped before it finished, so there is no fit.");
}

TEST(FitSearch, ReportsProgressAfterEveryEvaluationWithTheBestSoFar) {
    const ErosiveModel& lr = lenoir_robillard_model();
    const ParamValues truth{{{"beta", 90.0}}, {}};
    const std::vector<SelectedFiring> firings{predicted_firing(erosive_motor(0.0115), lr, truth, "A"),
                                              predicted_firing(erosive_motor(0.0135), lr, truth, "B")};
    std::vector<FitProgressReport> reports;
    auto fit = fit_erosive_constants(firings, lr, knsb_inputs(), FitSetup{.params = {beta}, .max_evaluations = 60},
                                     nullptr, [&](const FitProgressReport& r) { reports.push_back(r); });
    ASSERT_TRUE(fit.ok()) << fit.error();
    ASSERT_GE(reports.size(), 4u);
    uint64_t before = 0;
    double best = std::numeric_limits<double>::infinity();
    for (const FitProgressReport& r : reports) {
        // No long silence: once there is a best point, a report after every
        // evaluation, those of the grid included.
        if (before == 0) EXPECT_GT(r.evaluations, 0u);
        else EXPECT_EQ(r.evaluations, before + 1);
        EXPECT_LE(r.best_rms, best);  // the best so far never gets worse
        EXPECT_LT(r.phase, FitProgressReport::phases);
        ASSERT_EQ(r.best.size(), 1u);
        EXPECT_GE(r.best.at("beta"), beta.lo);
        EXPECT_LE(r.best.at("beta"), beta.hi);
        before = r.evaluations;
        best = r.best_rms;
    }
    EXPECT_EQ(reports.front().phase, 0u);
    EXPECT_GE(reports.back().phase, 1u);
    EXPECT_LE(reports.back().evaluations, fit->evaluations);
    EXPECT_GE(reports.back().best_rms, fit->rms_rel);
}

TEST(FitSearch, AStopDuringAnEvaluationPredictsNoFurtherFiring) {
    // Eight firings of different motors: a stop while the first is being
    // predicted leaves the other seven unpredicted, on one thread.
    const ErosiveModel& lr = lenoir_robillard_model();
    const ParamValues truth{{{"beta", 90.0}}, {}};
    std::vector<SelectedFiring> firings;
    for (int i = 0; i < 8; ++i)
        firings.push_back(predicted_firing(erosive_motor(0.0115 + 0.0002 * i), lr, truth, "F" + std::to_string(i)));
    CancelToken stop;
    CountingModel stopping;
    stopping.stop_at_first = &stop;
    tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
    auto fit = fit_erosive_constants(firings, stopping, knsb_inputs(), FitSetup{.params = {beta}}, &stop);
    ASSERT_FALSE(fit.ok());
    EXPECT_EQ(fit.error(), "The calibration was stopped before it finished, so there is no fit.");

    // The stations of the one prediction under way, at the grid's first point,
    // and of its first step only: the stop reaches inside the march, so not
    // the whole burn, nor eight firings' worth, nor a whole batch of points.
    CountingModel alone;
    const ParamValues first{{{"beta", constant_value(beta, grid_trial_points({beta}).at(0).at(0))}}, {}};
    auto map = validated_map(firings[0].motor);
    ASSERT_TRUE(map.ok());
    auto whole = march_erosive_burn(firings[0].motor, *map, alone, prediction_settings_for_fit("M-LR", first, knsb_inputs()));
    ASSERT_TRUE(whole.ok()) << whole.error();
    ASSERT_GT(whole->steps.size(), 10u);
    const auto first_step = static_cast<int>((whole->steps[0].passes + 1) * map->slices.size());
    EXPECT_GT(stopping.ratios.load(), 0);
    EXPECT_LE(stopping.ratios.load(), first_step);
    EXPECT_LT(first_step * 10, alone.ratios.load());
}

// A march looks at its stop between steps: stopped before it starts, it
// takes no step and says so; a stop never asked for changes nothing.
TEST(FitSearch, AMarchEndsAtItsStop) {
    const Motor motor = erosive_motor(0.0115);
    auto map = validated_map(motor);
    ASSERT_TRUE(map.ok());
    PredictionSettings settings = prediction_settings_for_fit("M-LR", {{{"beta", 90.0}}, {}}, knsb_inputs());
    auto plain = march_erosive_burn(motor, *map, lenoir_robillard_model(), settings);
    ASSERT_TRUE(plain.ok()) << plain.error();

    CancelToken stop;
    settings.stop = &stop;
    auto carried = march_erosive_burn(motor, *map, lenoir_robillard_model(), settings);
    ASSERT_TRUE(carried.ok()) << carried.error();
    EXPECT_EQ(carried->steps.size(), plain->steps.size());
    EXPECT_EQ(carried->steps.back().t, plain->steps.back().t);

    stop.cancel();
    CountingModel counted;
    auto stopped = march_erosive_burn(motor, *map, counted, settings);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error(), "the run was stopped before it finished");
    EXPECT_EQ(counted.ratios.load(), 0);
}

// Three hundred firings of three motors: a stop asked for while the first
// motor is being predicted ends the calibration within that motor's first
// step, with no other motor predicted.
TEST(FitSearch, AStopReachesACalibrationOfThreeHundredFirings) {
    const ErosiveModel& lr = lenoir_robillard_model();
    const ParamValues truth{{{"beta", 90.0}}, {}};
    const SelectedFiring made[] = {predicted_firing(erosive_motor(0.0115), lr, truth, "A"),
                                   predicted_firing(erosive_motor(0.0125), lr, truth, "B"),
                                   predicted_firing(erosive_motor(0.0135), lr, truth, "C")};
    std::vector<SelectedFiring> firings;
    for (int i = 0; i < 300; ++i) {
        firings.push_back(made[i % 3]);
        firings.back().id = "F" + std::to_string(i);
    }
    CancelToken stop;
    CountingModel stopping(lr, &stop);
    tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
    auto fit = fit_erosive_constants(firings, stopping, knsb_inputs(), FitSetup{.params = {beta}}, &stop);
    ASSERT_FALSE(fit.ok());
    EXPECT_EQ(fit.error(), "The calibration was stopped before it finished, so there is no fit.");
    auto map = validated_map(firings[0].motor);
    ASSERT_TRUE(map.ok());
    const int stations = static_cast<int>(map->slices.size());
    EXPECT_GT(stopping.ratios.load(), 0);
    EXPECT_LE(stopping.ratios.load(), static_cast<int>(kPassLimit + 1) * stations);
}

TEST(FitSearch, FiringsOfOneMotorShareItsPrediction) {
    const ErosiveModel& lr = lenoir_robillard_model();
    const ParamValues truth{{{"beta", 90.0}}, {}};
    const SelectedFiring a = predicted_firing(erosive_motor(0.0115), lr, truth, "A");
    const SelectedFiring b = predicted_firing(erosive_motor(0.0135), lr, truth, "B");
    SelectedFiring a_again = a;
    a_again.id = "A2";
    EXPECT_EQ(same_motor_as({a, b, a_again, b, a}), (std::vector<std::size_t>{0, 1, 0, 1, 0}));
    EXPECT_EQ(same_motor_as({}), std::vector<std::size_t>{});

    // Three hundred firings of one motor predict it once per evaluation.
    const FitSetup setup{.params = {beta}, .max_evaluations = 4};
    CountingModel one_firing, many_firings;
    tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
    auto once = fit_erosive_constants({a}, one_firing, knsb_inputs(), setup);
    auto many = fit_erosive_constants(std::vector<SelectedFiring>(300, a), many_firings, knsb_inputs(), setup);
    ASSERT_TRUE(once.ok() && many.ok());
    EXPECT_EQ(many_firings.ratios.load(), one_firing.ratios.load());
    EXPECT_NEAR(many->params.at("beta"), once->params.at("beta"), 1e-9 * once->params.at("beta"));
    EXPECT_NEAR(many->rms_rel, once->rms_rel, 1e-12);
    EXPECT_EQ(many->per_test.size(), 300u);
}

TEST(FitSearch, ARecordThatReadsBackAndTheSameAnswerOnOneThreadAndMany) {
    const ErosiveModel& lr = lenoir_robillard_model();
    const ParamValues truth{{{"beta", 90.0}}, {}};
    const std::vector<SelectedFiring> firings{predicted_firing(erosive_motor(0.0115), lr, truth, "A"),
                                              predicted_firing(erosive_motor(0.0135), lr, truth, "B")};
    const FitSetup setup{.params = {beta}, .max_evaluations = 20};
    auto many = fit_erosive_constants(firings, lr, knsb_inputs(), setup);
    ASSERT_TRUE(many.ok()) << many.error();
    Result<Fit> one = fail("not run");
    {
        tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
        one = fit_erosive_constants(firings, lr, knsb_inputs(), setup);
    }
    ASSERT_TRUE(one.ok()) << one.error();
    EXPECT_EQ(*one, *many);

    EXPECT_EQ(many->method, "M-LR");
    EXPECT_EQ(many->tests, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(many->units, (std::map<std::string, std::string>{{"beta", "-"}}));
    EXPECT_EQ(many->settings, (std::map<std::string, std::string>{{"alpha_mode", "computed"}}));
    EXPECT_TRUE(many->held.empty());
    EXPECT_EQ(many->window, "early_erosive");
    EXPECT_EQ(many->metric, "log_pressure");
    EXPECT_EQ(many->provenance, ProvenanceKind::synthetic);
    EXPECT_GT(many->valid_g.second, 0.0);
    EXPECT_GT(many->valid_p_pa.first, 0.0);
    EXPECT_GE(many->per_test.at(0).samples, 21u);
    EXPECT_TRUE(many->at_bound.empty()) << "beta " << many->params.at("beta") << " was fitted inside its range";
    // Every number the record carries is finite, so it reads back as it was.
    auto back = read_fit(Json::parse(write_fit(*many).dump()));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, *many);
}

TEST(FitSearch, FiringsWithNoErosionLeaveTheConstantOnTheEdgeOfItsRangeAndSaySo) {
    // Fired as the no-erosion control predicts: the least erosion Lenoir-Robillard
    // can give is at the largest beta, and the search ends there.
    const ErosiveModel& lr = lenoir_robillard_model();
    const std::vector<SelectedFiring> firings{predicted_firing(erosive_motor(0.0115), FlatModel{}, {}, "A"),
                                              predicted_firing(erosive_motor(0.0135), FlatModel{}, {}, "B")};
    auto fit = fit_erosive_constants(firings, lr, knsb_inputs(), FitSetup{.params = {beta}, .max_evaluations = 30});
    ASSERT_TRUE(fit.ok()) << fit.error();
    EXPECT_GE(fit->params.at("beta"), 478.0);
    EXPECT_EQ(fit->at_bound, (std::map<std::string, std::string>{{"beta", "upper"}}));
    auto back = read_fit(Json::parse(write_fit(*fit).dump()));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->at_bound, fit->at_bound);
}

const FitParam k_g{"k_G", 2e-4, 1e-7, 0.01};

TEST(FitSearch, FiringsWithoutErosionErodeNoMoreThanTheFitsToleranceAtTheFittedConstants) {
    // Fired as the no-erosion control predicts, and fitted with the
    // threshold-linear form: whatever constants the search ends at, they
    // leave the burn rate at the propellant's own over the fired flux range.
    const std::vector<SelectedFiring> firings{predicted_firing(erosive_motor(0.0115), FlatModel{}, {}, "A"),
                                              predicted_firing(erosive_motor(0.0135), FlatModel{}, {}, "B")};
    auto fit = fit_erosive_constants(firings, threshold_linear_model(), knsb_inputs(),
                                     FitSetup{.params = {g_th, k_g}, .max_evaluations = 90});
    ASSERT_TRUE(fit.ok()) << fit.error();
    ASSERT_TRUE(fit->peak_eps.has_value());
    EXPECT_GE(*fit->peak_eps, 1.0);
    EXPECT_TRUE(shows_no_erosion(*fit)) << "peak ratio " << *fit->peak_eps << ", residual " << fit->rms_rel;
    const auto refusal = undetermined_calibration_refusal(*fit, std::vector<FitParam>{g_th, k_g});
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->starts_with("These firings show no erosion up to their highest mass flux, ")) << *refusal;
    auto back = read_fit(Json::parse(write_fit(*fit).dump()));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->peak_eps, fit->peak_eps);
}

TEST(FitSearch, FiringsThatErodeFromTheLowestFluxTakeTheThresholdToTheLowerEndOfItsRange) {
    // Made with a threshold below the lowest one searched: the fit stops on
    // the lower end, and says what that means of the firings.
    const ErosiveModel& tl = threshold_linear_model();
    const ParamValues truth{{{"G_th", 2.0}, {"k_G", 1e-4}}, {}};
    const std::vector<SelectedFiring> firings{predicted_firing(erosive_motor(0.0115), tl, truth, "A"),
                                              predicted_firing(erosive_motor(0.0135), tl, truth, "B")};
    auto fit = fit_erosive_constants(firings, tl, knsb_inputs(), FitSetup{.params = {g_th, k_g}, .max_evaluations = 200});
    ASSERT_TRUE(fit.ok()) << fit.error();
    EXPECT_EQ(fit->at_bound.count("G_th"), 1u) << write_fit(*fit).dump();
    EXPECT_EQ(fit->at_bound.at("G_th"), "lower");
    EXPECT_FALSE(shows_no_erosion(*fit));
    const auto refusal = undetermined_calibration_refusal(*fit, std::vector<FitParam>{g_th, k_g});
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->starts_with("G_th ended at 10")) << *refusal;
    EXPECT_NE(refusal->find(" kg/(m2 s), the lower end of the range it was searched over: the firings erode from the "
                            "lowest mass flux they reach, so the threshold lies at or below it"),
              std::string::npos)
        << *refusal;
}

// Fits held by length and hash of their records, over both windows and
// metrics and a motor whose throat is sized: work on how a fit runs its
// motors must leave every byte of the record as it was. A deliberate change
// of results updates these figures.
TEST(FitSearch, FitsAnswerAsBefore) {
    const ErosiveModel& lr = lenoir_robillard_model();
    const ParamValues truth{{{"beta", 90.0}}, {}};
    Motor sized = erosive_motor(0.0);
    sized.nozzle.sizing = ThroatSizing{ThroatSizingMode::peak_pressure, 4e6};
    const std::vector<SelectedFiring> fixed{predicted_firing(erosive_motor(0.0115), lr, truth, "A"),
                                            predicted_firing(erosive_motor(0.0135), lr, truth, "B")};
    const std::vector<SelectedFiring> with_sized{fixed[0], predicted_firing(sized, lr, truth, "S")};
    struct Case {
        const char* name;
        std::vector<SelectedFiring> firings;
        FitSetup setup;
        size_t size;
        uint64_t hash;
    };
    const Case cases[] = {
        {"early, log", fixed, {.params = {beta}, .max_evaluations = 8}, 518, 9570852780210584511ull},
        {"whole burn, relative",
         fixed,
         {.params = {beta}, .max_evaluations = 8, .early_window = false, .log_metric = false},
         521,
         13428374867720734549ull},
        {"sized throat", with_sized, {.params = {beta}, .max_evaluations = 8}, 518, 12675978713745074987ull},
    };
    for (const Case& c : cases) {
        auto fit = fit_erosive_constants(c.firings, lr, knsb_inputs(), c.setup);
        const std::string text = fit ? write_fit(*fit).dump() : "refused: " + fit.error();
        BitHash hash;
        hash.add(std::string_view(text));
        EXPECT_EQ(text.size(), c.size) << c.name;
        EXPECT_EQ(hash.value, c.hash) << c.name << ": {" << text.size() << ", " << hash.value << "ull}";
    }
}

}  // namespace
}  // namespace ketterly
