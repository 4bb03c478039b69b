#include "prediction/prediction_march.hpp"

#include <gtest/gtest.h>
#include <oneapi/tbb/global_control.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"
#include "ballistics/throat_sizing.hpp"
#include "prediction/resolve_method.hpp"
#include "support/text.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

// A model whose ratio the test decides.
struct ScriptedModel final : ErosiveModel {
    MethodDescriptor d{.code = "M-TEST", .version = "7", .verification = {.citation_checked = true}};
    std::function<RatioResult(const StationInputs&)> ratio = [](const StationInputs&) { return 1.0; };
    const MethodDescriptor& descriptor() const override { return d; }
    RatioResult erosive_ratio(const StationInputs& s) const override { return ratio(s); }
};

BurnMap map_of(const Motor& motor) {
    auto map = build_burn_map(motor.grains, motor.limits.resolution);
    EXPECT_TRUE(map.ok());
    return std::move(map).value();
}

bool has_note_starting(const PredictionResult& r, std::string_view start) {
    for (const auto& c : r.cautions)
        if (c.starts_with(start)) return true;
    return false;
}

TEST(PredictionMarch, BaseLawSettlesInOnePassAndMatchesTheStandardSimulation) {
    const Motor motor = test_motors::bates_motor();
    const BurnMap map = map_of(motor);
    auto r = predict_design(motor, base_law_model(), PredictionSettings{}, {.map = &map});
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_FALSE(r->steps.empty());
    const double at = std::numbers::pi * 0.0085 * 0.0085 / 4.0;
    for (const auto& step : r->steps) {
        EXPECT_EQ(step.passes, 1u);
        EXPECT_DOUBLE_EQ(step.kn, step.burn_area / at);
        EXPECT_DOUBLE_EQ(step.max_eps, 1.0);
    }
    EXPECT_EQ(r->summary.max_passes, 1u);
    EXPECT_EQ(r->method, "M-SRV");
    // Without erosion the prediction is the standard simulation, step by step.
    const SimResult sim = standard_result_on(motor, map, {});
    ASSERT_EQ(r->steps.size(), sim.steps.size());
    for (size_t i = 0; i < sim.steps.size(); ++i) {
        EXPECT_EQ(r->steps[i].burn_area, sim.steps[i].burn_area) << i;
        EXPECT_EQ(r->steps[i].pressure, sim.steps[i].pressure) << i;
        EXPECT_EQ(r->steps[i].thrust, sim.steps[i].thrust) << i;
        EXPECT_EQ(r->steps[i].dt, sim.steps[i].dt) << i;
    }
    const SimSummary& base = r->baseline;
    EXPECT_EQ(r->summary.designation, base.designation);
    EXPECT_EQ(r->summary.total_impulse, base.total_impulse);
    EXPECT_EQ(r->summary.burn_time, base.burn_time);
    EXPECT_EQ(r->summary.avg_thrust, base.avg_thrust);
    EXPECT_EQ(r->summary.peak_pressure, base.peak_pressure);
    EXPECT_EQ(r->summary.peak_kn, base.peak_kn);
    EXPECT_EQ(r->summary.peak_flux, base.peak_flux);
    EXPECT_EQ(r->baseline_curve.size(), sim.steps.size());
    EXPECT_DOUBLE_EQ(r->summary.initial_kn, r->steps.front().kn);
    EXPECT_FALSE(has_note_starting(*r, "The prediction stopped"));
    // The last step leaves (almost) no propellant.
    EXPECT_LT(r->steps.back().prop_mass, 0.02 * base.propellant_mass);
}

// The no-erosion control of every kind of grain reports what `simulate`
// reports, including a long four-grain finocyl whose slivers burn out slowly.
TEST(PredictionMarch, TheNoErosionControlHasTheSimulationsHeadlineFigures) {
    auto motor_of = [](std::vector<Grain> grains, double throat_d, double exit_d) {
        Motor m = test_motors::bates_motor();
        m.grains = std::move(grains);
        m.nozzle.throat_d = throat_d;
        m.nozzle.exit_d = exit_d;
        return m;
    };
    Grain big_finocyl = test_motors::finocyl_grain(0.098, 0.3);
    big_finocyl.sections[0].start = Dims{0.03, 0.07, 0.006, 0.0};
    big_finocyl.inhibit_top = big_finocyl.inhibit_bottom = false;
    const struct Case {
        const char* name;
        Motor motor;
    } cases[] = {
        {"BATES", test_motors::bates_motor()},
        {"star", motor_of({test_motors::star_grain(), test_motors::star_grain()}, 0.009, 0.024)},
        {"finocyl", motor_of({test_motors::finocyl_grain(), test_motors::finocyl_grain()}, 0.0095, 0.025)},
        {"four-grain finocyl", motor_of({big_finocyl, big_finocyl, big_finocyl, big_finocyl}, 0.034, 0.085)},
    };
    for (const Case& c : cases) {
        auto sim = standard_result(c.motor);
        ASSERT_TRUE(sim.ok()) << c.name << ": " << sim.error();
        auto r = predict_design(c.motor, base_law_model(), PredictionSettings{});
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
        const SimSummary& s = sim->summary;
        EXPECT_NEAR(r->summary.burn_time, s.burn_time, 0.005 * s.burn_time) << c.name;
        EXPECT_NEAR(r->summary.total_impulse, s.total_impulse, 0.005 * s.total_impulse) << c.name;
        EXPECT_NEAR(r->summary.avg_thrust, s.avg_thrust, 0.005 * s.avg_thrust) << c.name;
        ASSERT_FALSE(s.designation.empty()) << c.name;
        EXPECT_EQ(r->summary.designation.front(), s.designation.front()) << c.name;
        ASSERT_EQ(r->steps.size(), sim->steps.size()) << c.name;
        for (size_t i = 0; i < r->steps.size(); ++i)
            EXPECT_NEAR(r->steps[i].burn_area, sim->steps[i].burn_area, 0.005 * sim->steps[i].burn_area)
                << c.name << " step " << i;
        // No chamber empties below the air outside, in either run.
        for (const auto& step : r->steps) EXPECT_GE(step.pressure, c.motor.limits.ambient_pressure) << c.name;
        for (const auto& step : sim->steps) EXPECT_GE(step.pressure, c.motor.limits.ambient_pressure) << c.name;
    }
    EXPECT_EQ(standard_result(cases[3].motor)->summary.designation.front(), 'N');
}

TEST(PredictionMarch, AMotorWithoutBurningAreaHasNothingToPredict) {
    const Motor motor = test_motors::bates_motor();
    BurnMap map = map_of(motor);
    for (auto& table : map.tables) std::fill(table.begin(), table.end(), 0.0);
    auto r = predict_design(motor, base_law_model(), PredictionSettings{}, {.map = &map});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "the motor does not burn, so there is nothing to predict");
}

TEST(PredictionMarch, AMapWithoutWebStepsIsRefusedBeforeTheMarch) {
    const Motor motor = test_motors::bates_motor();
    BurnMap empty_tables = map_of(motor);
    for (auto& table : empty_tables.tables) table.clear();
    BurnMap no_slices;
    no_slices.web_step = 0.001;
    for (const BurnMap* map : {&empty_tables, &no_slices}) {
        auto r = predict_design(motor, base_law_model(), PredictionSettings{}, {.map = &*map});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "The burn map of this design has no web steps, so there is nothing to predict.");
    }
}

TEST(PredictionMarch, ADesignThatFailsValidationGivesItsRefusal) {
    Motor motor = test_motors::bates_motor();
    motor.grains.clear();
    auto r = predict_design(motor, base_law_model(), PredictionSettings{});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Add at least one grain.");
}

TEST(PredictionMarch, AModelFailureNamesTheMethod) {
    ScriptedModel model;
    model.ratio = [](const StationInputs&) { return RatioInvalid{"the port is too narrow"}; };
    auto r = predict_design(test_motors::bates_motor(), model, PredictionSettings{});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "M-TEST: the port is too narrow");
}

TEST(PredictionMarch, ARunawayStopsThePrediction) {
    ScriptedModel model;
    model.ratio = [](const StationInputs& s) { return 1.0 + s.G; };
    auto r = predict_design(test_motors::bates_motor(), model, PredictionSettings{});
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("M-TEST: the pressure and the erosive ratio ran away instead of settling. At "
                                      "0.000 s this motor would be at "))
        << r.error();
    EXPECT_NE(r.error().find("past 1000 MPa with no steady state in sight."), std::string::npos) << r.error();
}

TEST(PredictionMarch, RatiosThatNeverSettleUseThePassLimitAndSaySo) {
    const Motor motor = test_motors::bates_motor();
    const BurnMap map = map_of(motor);
    // Every pass flips all ratios between two values a millionth apart.
    ScriptedModel model;
    auto calls = std::make_shared<size_t>(0);
    const size_t stations = map.slices.size();
    model.ratio = [calls, stations](const StationInputs&) { return (*calls)++ / stations % 2 ? 1.0 : 1.000001; };
    PredictionSettings settings;
    settings.pass_limit = 4;
    auto r = predict_design(motor, model, settings, {.map = &map});
    ASSERT_TRUE(r.ok()) << r.error();
    for (const auto& step : r->steps) ASSERT_EQ(step.passes, 4u);
    EXPECT_EQ(r->summary.max_passes, 4u);
    EXPECT_TRUE(has_note_starting(*r, "The flux and the erosive ratio did not settle within 4 passes at every step"));
}

TEST(PredictionMarch, APortLengthLeftAbsentIsTheStackLength) {
    for (auto [given, seen] : {std::pair<std::optional<double>, double>{std::nullopt, 0.2}, {0.5, 0.5}, {0.0, 0.2}}) {
        ScriptedModel model;
        auto l_port = std::make_shared<double>(-1.0);
        model.ratio = [l_port](const StationInputs& s) {
            *l_port = s.L_port;
            return 1.0;
        };
        PredictionSettings settings = prediction_settings_for_fit("M-TEST", {}, {});
        settings.port_length = given;
        ASSERT_TRUE(predict_design(test_motors::bates_motor(), model, settings).ok());
        EXPECT_DOUBLE_EQ(*l_port, seen);
    }
}

// A march cut short must say so: the burn time and impulse are then short.
TEST(PredictionMarch, AMarchThatStopsBeforeBurnoutSaysWhen) {
    // Stations stop burning once their port has opened to 30 mm, long before
    // the 17 mm web is gone; then no station has a base rate.
    ScriptedModel model;
    model.ratio = [](const StationInputs& s) { return s.D_h > 0.03 ? 0.0 : 1.0; };
    auto r = predict_design(test_motors::bates_motor(), model, PredictionSettings{});
    ASSERT_TRUE(r.ok()) << r.error();
    const double end = r->steps.back().t + r->steps.back().dt / 2.0;
    const std::string expected = "The prediction stopped at " + fixed_decimals(end, 3) + " s before burnout (";
    ASSERT_FALSE(r->cautions.empty());
    EXPECT_TRUE(r->cautions.front().starts_with(expected)) << r->cautions.front();
    EXPECT_GT(r->steps.back().prop_mass, 0.3 * r->baseline.propellant_mass);
}

TEST(PredictionMarch, TheStepLimitCutsAMarchWhoseSlowStationsLagAndSaysSo) {
    // The aft half burns twenty times faster than the head half, which then
    // needs twenty times the steps its 17 mm of web take at full speed: more
    // than the limit of eight times the map's 27.5 mm of web steps.
    const Motor motor = test_motors::bates_motor(1);
    const BurnMap map = map_of(motor);
    const size_t stations = map.slices.size();
    ScriptedModel model;
    auto calls = std::make_shared<size_t>(0);  // calls run in station order, head first
    model.ratio = [calls, stations](const StationInputs&) { return (*calls)++ % stations < stations / 2 ? 1.0 : 20.0; };
    auto r = predict_design(motor, model, PredictionSettings{}, {.map = &map});
    ASSERT_TRUE(r.ok()) << r.error();
    const size_t limit = 8 * (map.tables.front().size() - 1);
    EXPECT_EQ(r->steps.size(), limit);
    EXPECT_GT(r->steps.back().prop_mass, 0.1 * r->baseline.propellant_mass);
    ASSERT_FALSE(r->cautions.empty());
    const double end = r->steps.back().t + r->steps.back().dt / 2.0;
    EXPECT_EQ(r->cautions.front(), "The prediction stopped at " + fixed_decimals(end, 3) +
                                       " s before burnout (the march reached its limit of " + std::to_string(limit) +
                                       " steps with propellant left), so its burn time and total impulse fall short "
                                       "of the whole burn.");
}

TEST(PredictionMarch, UnsourcedBurnLawKeysShareOneLabel) {
    static constexpr RequiredInput inputs[] = {{"n", "-", {}}, {"a_mm_s", "mm/s", {}}};
    ScriptedModel model;
    model.d.required_inputs = inputs;
    model.d.verification.citation_checked = false;
    auto r = predict_design(test_motors::bates_motor(), model, PredictionSettings{});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->provenance_floor, ProvenanceKind::unknown);
    EXPECT_FALSE(r->notice);
    ASSERT_GE(r->cautions.size(), 2u);
    EXPECT_EQ(r->cautions[r->cautions.size() - 2],
              "No source is recorded for the burn-rate law, so the prediction can be no more trusted than that value. "
              "Record where it came from in Ombrant.");
    EXPECT_EQ(r->cautions.back(),
              "M-TEST's citation has not been compared with its paper, so the method is unverified in Ketterly.");
}

TEST(PredictionMarch, ABlankPropellantNoticeGivesWayToTheProvenanceRule) {
    static constexpr RequiredInput inputs[] = {{"n", "-", {}}};
    ScriptedModel model;
    model.d.required_inputs = inputs;
    Motor motor = test_motors::bates_motor();
    motor.propellant.notice = " \t ";
    BurnRateLaw law;
    law.active = true;
    law.provenance = ProvenanceKind::fictitious;
    motor.propellant.burn_rate_laws = {law};
    auto r = predict_design(motor, model, PredictionSettings{});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->notice, "FICTITIOUS TEST DATA: not measured, not for motor design or flight.");
    EXPECT_EQ(r->provenance_floor, ProvenanceKind::fictitious);

    motor.propellant.notice = "  Demonstration data.";
    r = predict_design(motor, model, PredictionSettings{});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->notice, "  Demonstration data.");
}

TEST(PredictionMarch, AMethodWithoutRequiredInputsHasNoFloor) {
    ScriptedModel model;
    auto r = predict_design(test_motors::bates_motor(), model, PredictionSettings{});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_FALSE(r->provenance_floor);
    EXPECT_FALSE(has_note_starting(*r, "No source is recorded"));
}

TEST(PredictionMarch, StationsPastTheCautionFluxAreCounted) {
    ScriptedModel model;
    PredictionSettings settings;
    settings.caution_flux = 150.0;
    // Inhibited head faces, so that the flux starts from nothing at each grain's head end.
    Motor motor = test_motors::bates_motor();
    for (auto& g : motor.grains) g.inhibit_top = true;
    auto r = predict_design(motor, model, settings);
    ASSERT_TRUE(r.ok()) << r.error();
    const auto& stations = r->summary.caution_stations;
    ASSERT_FALSE(stations.empty());
    ASSERT_LT(stations.size(), r->stations.size());
    // The flux only grows toward the nozzle, so the aft station is always among them.
    EXPECT_EQ(stations.back(), r->stations.size() - 1);
    EXPECT_EQ(r->cautions.front(), std::to_string(stations.size()) + " of " + std::to_string(r->stations.size()) +
                                       " stations passed 150 kg/(m2 s), where erosive burning is expected.");
}

TEST(PredictionMarch, TheHeadToAftDropFollowsTheAftFlux) {
    Motor motor = test_motors::bates_motor();
    auto r = predict_design(motor, base_law_model(), PredictionSettings{});
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_TRUE(r->summary.peak_dp_head_to_aft);
    for (const auto& step : r->steps) {
        ASSERT_TRUE(step.dp_head_to_aft);
        EXPECT_DOUBLE_EQ(*step.p_aft, std::max(step.pressure - *step.dp_head_to_aft, 0.0));
    }
    // Without a usable gas temperature there is no density, so no drop.
    motor.propellant.chamber_t = 0.0;
    motor.propellant.cstar = 880.0;
    r = predict_design(motor, base_law_model(), PredictionSettings{});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_FALSE(r->summary.peak_dp_head_to_aft);
    EXPECT_EQ(r->summary.peak_dp_t, 0.0);
    for (const auto& step : r->steps) EXPECT_FALSE(step.p_aft);
}

TEST(PredictionMarch, ThroatErosionNeverPassesTheExit) {
    Motor motor = test_motors::bates_motor();
    motor.nozzle.erosion.mode = ThroatErosionMode::rate;
    motor.nozzle.erosion.value = 0.05;  // m/s: gone in a fraction of the burn
    auto r = predict_design(motor, base_law_model(), PredictionSettings{});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_DOUBLE_EQ(r->summary.throat_d_end, 0.999 * motor.nozzle.exit_d);
    for (const auto& step : r->steps) EXPECT_LE(step.throat_d, 0.999 * motor.nozzle.exit_d);
    // The prediction warns as the simulation does.
    auto sim = standard_result(motor);
    ASSERT_TRUE(sim.ok());
    ASSERT_FALSE(sim->warnings.empty());
    for (const std::string& warning : sim->warnings)
        EXPECT_NE(std::find(r->cautions.begin(), r->cautions.end(), warning), r->cautions.end()) << warning;
}

TEST(PredictionMarch, TheLinerIsReachedAtTheWebOfTheOuterSurface) {
    const Motor motor = test_motors::bates_motor();
    auto r = predict_design(motor, base_law_model(), PredictionSettings{});
    ASSERT_TRUE(r.ok()) << r.error();
    const size_t n = r->stations.size();
    for (const LinerExposure* liner : {&r->liner, &r->liner_baseline}) {
        ASSERT_EQ(liner->z.size(), n);
        ASSERT_EQ(liner->exposed_at.size(), n);
        ASSERT_EQ(liner->end_exposed_at.size(), n);
        // A 54 mm grain with a 20 mm core has 17 mm of web, to within a cell of 0.84 mm.
        const size_t middle = n / 4;
        EXPECT_NEAR(liner->touch_web[middle], 0.017, 0.0013);
        EXPECT_DOUBLE_EQ(liner->r_case[middle], 0.027);
        ASSERT_TRUE(liner->exposed_at[middle]);
        // The middle of a grain is 50 mm from either face: the core burns through first.
        EXPECT_FALSE(liner->end_exposed_at[middle]);
        // The face station of the head end is uncovered by its own face almost at once.
        ASSERT_TRUE(liner->end_exposed_at[0]);
        EXPECT_LT(*liner->end_exposed_at[0], *liner->exposed_at[middle]);
    }
    EXPECT_DOUBLE_EQ(r->liner.burn_end, r->summary.burn_time);
    EXPECT_DOUBLE_EQ(r->liner_baseline.burn_end, r->baseline.burn_time);
}

TEST(PredictionMarch, TheAnswerDoesNotDependOnTheNumberOfThreads) {
    // The burn map is built on the pool; the march itself runs on the caller's thread.
    Motor motor = test_motors::bates_motor();
    motor.grains[1] = test_motors::star_grain();
    auto predict = [&](int threads) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        const ModelInputs knsb{.cp_gas = 1700, .mu_gas = 6.5e-5, .Pr = 0.75, .T_flame = 1600, .T_surface = 700,
                               .T_initial = 293.15, .c_solid = 1300, .rho_p = 1841};
        auto r = predict_design(motor, lenoir_robillard_model(), prediction_settings_for_fit("M-LR", {}, knsb));
        if (!r) ADD_FAILURE() << r.error();
        return r ? std::move(r).value() : PredictionResult{};
    };
    const PredictionResult one = predict(1), four = predict(4);
    ASSERT_EQ(one.steps.size(), four.steps.size());
    for (size_t i = 0; i < one.steps.size(); ++i) {
        ASSERT_EQ(one.steps[i].pressure, four.steps[i].pressure) << i;
        ASSERT_EQ(one.steps[i].max_eps, four.steps[i].max_eps) << i;
    }
    EXPECT_EQ(one.summary.total_impulse, four.summary.total_impulse);
    EXPECT_EQ(one.liner.exposed_at, four.liner.exposed_at);
}

}  // namespace
}  // namespace ketterly

namespace ketterly {
namespace {

// Turns of a curve from rising to falling or back where the steps on both
// sides are larger than 0.3 % of its peak: a zig-zag, not the noise of the
// raster nor the slow turn of a real curve.
size_t zig_zags(const std::vector<double>& values) {
    double peak = 0.0;
    for (double v : values) peak = std::max(peak, v);
    size_t count = 0;
    for (size_t i = 1; i + 1 < values.size(); ++i) {
        const double before = values[i] - values[i - 1], after = values[i + 1] - values[i];
        if (before * after < 0.0 && std::min(std::abs(before), std::abs(after)) > 0.003 * peak) ++count;
    }
    return count;
}

// Burning end faces cross from slice to slice while the slices burn at their
// own rates: each face must be counted once on its way, or the burning area
// steps up and down as it passes each slice boundary.
TEST(PredictionMarch, AnErodingGrainWithBurningEndsHasNoMoreReversalsThanItsBaseline) {
    for (const int grains : {2, 4}) {
        Motor motor = test_motors::tl_bates_motor();
        motor.grains.assign(static_cast<size_t>(grains), test_motors::bates_grain());
        motor.nozzle.throat_d = grains == 2 ? 0.0085 : 0.012;
        const BurnMap map = map_of(motor);
        auto resolved = resolve_erosive_method(motor.propellant, "M-TL", std::nullopt, std::nullopt);
        ASSERT_TRUE(resolved.ok()) << resolved.error();
        auto r = predict_design(motor, *resolved->model, resolved->settings, {.map = &map});
        ASSERT_TRUE(r.ok()) << r.error();
        ASSERT_GT(r->summary.peak_eps, 1.05) << grains;  // it does erode
        std::vector<double> pressure, area, base_pressure, base_area;
        for (const auto& step : r->steps) {
            pressure.push_back(step.pressure);
            area.push_back(step.burn_area);
        }
        for (const auto& step : standard_result_on(motor, map, {}).steps) {
            base_pressure.push_back(step.pressure);
            base_area.push_back(step.burn_area);
        }
        EXPECT_EQ(zig_zags(area), zig_zags(base_area)) << grains << " grains";
        // The pressure may turn once more than the baseline's: the dip after the
        // erosive start, where the ratio falls faster than the area grows.
        EXPECT_LE(zig_zags(pressure), zig_zags(base_pressure) + 1) << grains << " grains";
    }
}

// A design the standard run refuses gets no prediction and so no baseline;
// the user reads the same sentence from both.
TEST(PredictDesign, RefusesWhatTheStandardRunRefusesInItsWords) {
    Motor motor = test_motors::bates_motor();
    motor.nozzle.sizing = ThroatSizing{ThroatSizingMode::initial_kn, 300.0};
    auto map = build_burn_map(motor.grains, Resolution::draft);
    ASSERT_TRUE(map.ok());
    ASSERT_TRUE(predict_design(motor, base_law_model(), PredictionSettings{}, {.map = &*map}).ok());
    // No burning area at all: the sizing rule has nothing to work from.
    for (auto& table : map->tables) std::fill(table.begin(), table.end(), 0.0);
    auto standard = run_motor(motor, {.from = {.map = &*map}});
    ASSERT_FALSE(standard.ok());
    EXPECT_EQ(standard.error(), *check_sized_throat(motor.nozzle, 0.0));
    auto predicted = predict_design(motor, base_law_model(), PredictionSettings{}, {.map = &*map});
    ASSERT_FALSE(predicted.ok());
    EXPECT_EQ(predicted.error(), standard.error());
}

}  // namespace
}  // namespace ketterly
