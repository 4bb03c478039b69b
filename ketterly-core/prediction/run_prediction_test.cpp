#include "prediction/run_prediction.hpp"

#include <gtest/gtest.h>

#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"
#include "ballistics/throat_sizing.hpp"
#include "erosive/gather_inputs.hpp"
#include "prediction/resolve_method.hpp"
#include "propellant/gas_properties.hpp"

namespace ketterly {
namespace {

// A BATES motor whose M-TL constants were calibrated against a law of
// a = 5 mm/s at 1 MPa, n = 0.3: not the motor's own law.
Motor recalibration_motor() {
    Motor motor = test_motors::bates_motor();
    ErosiveSet tl;
    tl.method = "M-TL";
    tl.params = Json::parse(R"({"G_th":100,"k_G":0.0002})");
    ErosiveSetCalibration c;
    c.extra = Json::parse(R"({"basis":{"law":{"a_mm_s":5,"n":0.3,"p_ref_Pa":1000000}}})");
    tl.calibration = c;
    motor.propellant.erosive_sets = {tl};
    return motor;
}

bool has_notice(const PredictionResult& r, std::string_view words) {
    return std::ranges::any_of(r.cautions, [&](const std::string& c) { return c.find(words) != std::string::npos; });
}

TEST(RunErosivePrediction, AnyOverrideDropsTheCalibrationNoticeAndKeepsTheChangedLawNotice) {
    Motor motor = recalibration_motor();
    // The design's own law differs from the one Ombrant published with the tab.
    BurnRateLaw changed;
    changed.a_mm_s = 5, changed.n = 0.3, changed.p_ref_Pa = 1e6, changed.active = true;
    motor.propellant.burn_rate_laws = {changed};
    struct Case {
        const char* params;
        bool calibration_notice;
    } cases[] = {
        {nullptr, true},
        {"{}", true},
        {R"({"k_G":0.0003})", false},  // one constant is enough: the user is choosing them
        {R"({"alpha_mode":"specified"})", false},
        {R"({"unused":null})", false},
        {R"({"k_G":0.0003,"G_th":120})", false},
    };
    for (const auto& c : cases) {
        const std::optional<Json> params = c.params ? std::optional<Json>(Json::parse(c.params)) : std::nullopt;
        const auto r = run_erosive_prediction(motor, "M-TL", params, std::nullopt);
        ASSERT_TRUE(r.ok()) << r.error();
        const char* name = c.params ? c.params : "no params";
        EXPECT_EQ(has_notice(*r, "M-TL's constants were calibrated against"), c.calibration_notice) << name;
        EXPECT_TRUE(has_notice(*r, "The burn-rate law's a and n were changed in this design")) << name;
    }
}

TEST(RunErosivePrediction, OverridesReplaceTheStoredConstantsAndUnknownCodesAreRefused) {
    const Motor motor = recalibration_motor();
    const auto stored = run_erosive_prediction(motor, "M-TL", std::nullopt, std::nullopt);
    const auto doubled = run_erosive_prediction(motor, "M-TL", Json::parse(R"({"k_G":0.0004})"), std::nullopt);
    ASSERT_TRUE(stored.ok() && doubled.ok());
    EXPECT_GT(doubled->summary.peak_eps, stored->summary.peak_eps);
    EXPECT_EQ(stored->method, "M-TL");

    const auto unknown = run_erosive_prediction(motor, "m-lr", std::nullopt, std::nullopt);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), "Ketterly has no method m-lr. The ones it can compute are in Help, Erosive Burning.");
}

}  // namespace
}  // namespace ketterly

namespace ketterly {
namespace {

// The checklist and the chamber read one c*: worked out from the gas when the
// propellant gives none, and the one entered for the prediction when the user
// types one.
TEST(RunErosivePrediction, ReadinessAndTheChamberReadOneCstar) {
    const Motor motor = test_motors::tl_bates_motor();
    ASSERT_FALSE(motor.propellant.cstar);
    const double ideal = ideal_cstar(motor.propellant.gamma, motor.propellant.molar_mass, motor.propellant.chamber_t);
    const GatheredInputs gathered = gather_method_inputs(motor.propellant, std::nullopt);
    const InputValue* cstar = lookup(gathered.supplied, "cstar");
    ASSERT_NE(cstar, nullptr);
    EXPECT_DOUBLE_EQ(*cstar->value, ideal);
    EXPECT_EQ(cstar->provenance, ProvenanceKind::computed);

    RunIn run;
    run.overrides.push_back(OverrideIn{"cstar", 1.1 * ideal, "measured", std::nullopt});
    // Every caller that resolves the method (the comparison and the studies
    // as well as the page's prediction) carries the entered c*.
    auto resolved = resolve_erosive_method(motor.propellant, "M-SRV", std::nullopt, run);
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved->settings.chamber_cstar, 1.1 * ideal);
    auto entered = run_erosive_prediction(motor, "M-SRV", std::nullopt, run);
    ASSERT_TRUE(entered.ok()) << entered.error();
    Motor faster = motor;
    faster.propellant.cstar = 1.1 * ideal;
    auto expected = standard_result(faster);
    ASSERT_TRUE(expected.ok());
    EXPECT_DOUBLE_EQ(entered->summary.peak_pressure, expected->summary.peak_pressure);
    auto plain = run_erosive_prediction(motor, "M-SRV", std::nullopt, std::nullopt);
    ASSERT_TRUE(plain.ok());
    EXPECT_GT(entered->summary.peak_pressure, 1.1 * plain->summary.peak_pressure);
}

// A prediction sizes its throat once, for its baseline and its own march
// alike, and fits a measured throat erosion once: not again for each.
TEST(RunErosivePrediction, SizesTheThroatOnce) {
    struct Case {
        const char* name;
        ThroatErosion erosion;
    };
    for (const Case& c : {Case{"no erosion", {}}, Case{"measured erosion", {ThroatErosionMode::measured, 0.0095}}}) {
        Motor motor = test_motors::tl_bates_motor();
        motor.limits.resolution = Resolution::draft;
        motor.nozzle.erosion = c.erosion;
        const size_t before = throats_sized_on_this_thread();
        auto prediction = run_erosive_prediction(motor, "M-TL", std::nullopt, std::nullopt);
        ASSERT_TRUE(prediction.ok()) << c.name << ": " << prediction.error();
        EXPECT_EQ(throats_sized_on_this_thread() - before, 1u) << c.name;
        // The measured end diameter is met by the baseline and nearly by the eroding march.
        if (c.erosion.mode == ThroatErosionMode::measured) {
            EXPECT_NEAR(prediction->baseline.throat_d_end, 0.0095, 0.00005);
            EXPECT_GT(prediction->summary.throat_d_end, prediction->baseline.throat_d);
        }
    }
}

}  // namespace
}  // namespace ketterly
