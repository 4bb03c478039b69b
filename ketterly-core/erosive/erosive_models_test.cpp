/*
 * Checks the erosive models through their common interface, and some of their shared helpers and
 * rate solves directly. Small station builders supply complete inputs, and a test then breaks or
 * changes one thing at a time. Tables compare the ratio or the refusal text as a string, which
 * also fixes the order in which a model tests its inputs. The last test holds the prepared path to
 * the answers of the one-station path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <limits>
#include <string>

#include "erosive/erosive_model.hpp"
#include "erosive/rate_solves.hpp"

namespace ketterly {
namespace {

// Used to show that non-finite inputs and constants are refused or replaced rather than carried
// into a ratio.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A station with inputs and parameters owned by the fixture.
struct Station {
    // StationInputs holds references to these two members, so the Station must stay alive while a
    // model runs.
    ModelInputs inputs;
    ParamValues params;
    double G = 0.0, D_h = 0.0, r0 = 0.0, L_port = 0.0;

    RatioResult ratio(const ErosiveModel& model) const {
        // The pressure is a fixed figure, as no model reads it. The aggregate is temporary and
        // lasts through the call, which is long enough because the result is a value.
        return model.erosive_ratio({inputs, params, 5e6, G, D_h, r0, L_port});
    }
};

// Puts a ratio and a refusal into one string so that a table needs a single expected column. A
// ratio shows six decimals, so tests that need more precision compare the number itself.
std::string text_of(const RatioResult& r) { return r ? std::to_string(*r) : ratio_error_text(r.error()); }

::testing::AssertionResult refused_with(const RatioResult& r, const std::string& expected) {
    // Reports what came back instead, so a failure shows either the unexpected ratio or the wrong
    // text.
    if (r) return ::testing::AssertionFailure() << "gave " << *r;
    if (ratio_error_text(r.error()) != expected)
        return ::testing::AssertionFailure() << "said \"" << ratio_error_text(r.error()) << "\"";
    return ::testing::AssertionSuccess();
}

// ---- the interface -------------------------------------------------------------

TEST(ErosiveModels, LookupByCodeAndRegistryOrder) {
    const char* order[] = {"M-SRV", "M-LR", "M-KG", "M-MP", "M-MA", "M-TL"};
    // ASSERT rather than EXPECT, because the loop below indexes six entries.
    ASSERT_EQ(all_models().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(all_models()[i]->descriptor().code, order[i]);
        // Compares pointers: the lookup must return the registry's own object.
        EXPECT_EQ(model_by_code(order[i]), all_models()[i]) << order[i];
    }
    EXPECT_EQ(model_by_code("M-SRV"), &base_law_model());
    // Near misses: wrong case, a space before or after, a code cut short or extended, and the
    // empty string.
    for (const char* unknown : {"m-tl", " M-TL", "M-TL ", "M-TLX", "M-SR", "", "M-SRVX"})
        EXPECT_EQ(model_by_code(unknown), nullptr) << unknown;

    // M-KG is absent because its descriptor does not claim to compute; the others keep their
    // registry order.
    std::vector<std::string_view> computing;
    for (const ErosiveModel* m : computing_models()) computing.push_back(m->descriptor().code);
    EXPECT_EQ(computing, (std::vector<std::string_view>{"M-SRV", "M-LR", "M-MP", "M-MA", "M-TL"}));
}

TEST(ErosiveModels, StationCheckOrder) {
    struct Case {
        double G, r0, rho_p;
        std::optional<std::string> said;
    };
    // The first row breaks all three values and the fourth breaks two, so the text shows which
    // test ran first: density, then burn rate, then flux. A negative flux passes here, and the
    // models themselves decide what to make of it.
    const Case cases[] = {
        {nan, 0.0, 0.0, "not recorded: rho_p"},
        {1.0, 0.01, nan, "not recorded: rho_p"},
        {1.0, 0.01, -inf, "not recorded: rho_p"},
        {nan, 0.0, 1700.0, "the propellant's own burn rate at this pressure must be above zero"},
        {1.0, inf, 1700.0, "the propellant's own burn rate at this pressure must be above zero"},
        {inf, 0.01, 1700.0, "the mass flux is not a usable number"},
        {-5.0, 0.01, 1700.0, std::nullopt},
        {0.0, 4.9e-324, 4.9e-324, std::nullopt},  // the smallest subnormals are above zero
    };
    for (const auto& c : cases) {
        auto failed = check_station_inputs(c.G, c.r0, c.rho_p);
        // Turns a passed check into nullopt so that both outcomes compare against `said`.
        EXPECT_EQ(failed ? std::optional(ratio_error_text(*failed)) : std::nullopt, c.said)
            << c.G << " " << c.r0 << " " << c.rho_p;
    }
}

TEST(ErosiveModels, NumberParameterDefaultsAreWhatTheModelsFallBackTo) {
    // Mukunda-Paul and Lenoir-Robillard with and without their defaults given
    // explicitly must agree, and the descriptor's defaults must be those.
    EXPECT_EQ(param_default(mukunda_paul_descriptor(), "g_th"), 35.0);
    EXPECT_EQ(param_default(mukunda_paul_descriptor(), "re_exp"), -0.125);
    EXPECT_EQ(param_default(lenoir_robillard_descriptor(), "beta"), 53.0);
    EXPECT_EQ(param_default(ma2020_descriptor(), "kappa"), 0.45);
    // Alpha has no default, so the loop below leaves it unset and M-LR computes it in both runs.
    EXPECT_EQ(param_default(lenoir_robillard_descriptor(), "alpha"), std::nullopt);

    Station s;
    s.inputs = {.cp_gas = 2000, .mu_gas = 8e-5, .Pr = 0.7, .T_flame = 2800, .T_surface = 800, .T_initial = 298.15,
                .c_solid = 1300, .surface_roughness_m = std::nullopt, .rho_p = 1700};
    // The port length matters to M-MA; the other two models in the loop take the same station
    // without needing it.
    s.G = 1500, s.D_h = 0.02, s.r0 = 0.01, s.L_port = 0.5;
    for (const ErosiveModel* model : {&mukunda_paul_model(), &lenoir_robillard_model(), &ma2020_model()}) {
        Station explicit_defaults = s;
        for (const MethodParam& p : model->descriptor().params)
            if (auto d = param_default(model->descriptor(), p.name)) explicit_defaults.params.numbers[std::string(p.name)] = *d;
        // The first run relies on each model's built-in fallbacks, the second on the descriptor's
        // figures, so a default changed in one place alone shows up here.
        auto plain = s.ratio(*model), given = explicit_defaults.ratio(*model);
        ASSERT_TRUE(plain && given) << model->descriptor().code;
        EXPECT_EQ(*plain, *given) << model->descriptor().code;
        // Guards against a hollow match: a station below a model's threshold would give 1.0
        // whatever the constants. For M-MP, g is about 73.6 here, well above 35.
        EXPECT_GT(*plain, 1.0) << model->descriptor().code;
    }
}

// ---- M-SRV, M-KG, M-TL ---------------------------------------------------------

TEST(BaseAndKing, IgnoreTheirInputs) {
    // Density, burn rate and diameter are unset or zero as well, so the station check would refuse
    // this one.
    Station broken;
    broken.G = nan;
    auto base = broken.ratio(base_law_model());
    ASSERT_TRUE(base);
    EXPECT_EQ(*base, 1.0);

    // A station that passes the check, so the refusal comes from the model and not from the
    // inputs.
    Station fine;
    fine.inputs.rho_p = 1700, fine.G = 500, fine.D_h = 0.02, fine.r0 = 0.01;
    auto king = fine.ratio(king_model());
    ASSERT_FALSE(king);
    EXPECT_TRUE(std::holds_alternative<RatioInvalid>(king.error()));
    EXPECT_TRUE(ratio_error_text(king.error()).starts_with("M-KG is provisional and not verified: its equations have not yet been taken"));
}

TEST(ThresholdLinear, Cases) {
    struct Case {
        std::map<std::string, double> params;
        double G;
        double rho_p;
        std::string expected;  // the ratio as std::to_string gives it, or the failure text
    };
    // With these constants a flux of 400 gives 1 + 0.001 * (400 - 300) = 1.1.
    const std::map<std::string, double> fitted{{"G_th", 300.0}, {"k_G", 0.001}};
    // A flux equal to the threshold still gives 1.0. NaN or infinite constants are reported as not
    // recorded. Where both constants are negative the threshold is named, and zero for both is
    // accepted.
    const Case cases[] = {
        {fitted, 300.0, 1700, "1.000000"},
        {fitted, 400.0, 1700, "1.100000"},
        {fitted, -20.0, 1700, "1.000000"},
        {{}, 400.0, 1700, "not recorded: G_th, k_G"},
        {{{"k_G", 0.001}}, 400.0, 1700, "not recorded: G_th"},
        {{{"G_th", nan}, {"k_G", 0.001}}, 400.0, 1700, "not recorded: G_th"},
        {{{"G_th", 300.0}, {"k_G", inf}}, 400.0, 1700, "not recorded: k_G"},
        {{{"G_th", -1.0}, {"k_G", -1.0}}, 400.0, 1700, "the threshold mass flux must not be negative"},
        {{{"G_th", 1.0}, {"k_G", -1.0}}, 400.0, 1700,
         "the slope k_G must not be negative: erosive burning does not slow the propellant down"},
        {{{"G_th", 0.0}, {"k_G", 0.0}}, 400.0, 1700, "1.000000"},
        {{}, 400.0, 0.0, "not recorded: rho_p"},  // the station check comes first
    };
    for (const auto& c : cases) {
        Station s;
        s.inputs.rho_p = c.rho_p;
        s.params.numbers = c.params;
        s.G = c.G, s.D_h = 0.02, s.r0 = 0.01;
        EXPECT_EQ(text_of(s.ratio(threshold_linear_model())), c.expected) << c.G;
    }
    // D_h stays zero here, which M-TL accepts because it does not read the diameter.
    Station s;
    s.inputs.rho_p = 1700, s.G = 400, s.r0 = 0.01;
    s.params.numbers = fitted;
    auto r = s.ratio(threshold_linear_model());
    ASSERT_TRUE(r);
    // Compared within a few units in the last place, since 0.001 has no exact binary form.
    EXPECT_DOUBLE_EQ(*r, 1.1);
    s.params = {};
    auto missing = s.ratio(threshold_linear_model());
    ASSERT_FALSE(missing);
    // Checks the keys themselves as well as the text, in the order the model gathers them.
    EXPECT_EQ(std::get<RatioMissing>(missing.error()).keys, (std::vector<std::string>{"G_th", "k_G"}));
}

// ---- M-MP ----------------------------------------------------------------------

Station mukunda_paul_station(double G) {
    Station s;
    // Density and viscosity are the only gas or solid properties set; the model needs no
    // temperatures and no port length.
    s.inputs.rho_p = 1800, s.inputs.mu_gas = 8e-5;
    s.G = G, s.D_h = 0.02, s.r0 = 0.01;
    return s;
}

// The figures follow from m = 1800 * 0.01 = 18 and Re0 = 18 * 0.02 / 8e-5 = 4500, which over the
// reference of 1000 gives 4.5.
TEST(MukundaPaul, WorkedFigures) {
    // m = 18, Re0 = 4500: g = G/18 · 4.5^-0.125.
    const double g500 = 500.0 / 18.0 * std::pow(4.5, -0.125);
    const double g1500 = 1500.0 / 18.0 * std::pow(4.5, -0.125);
    EXPECT_NEAR(g500, 23.02, 0.005);
    EXPECT_NEAR(g1500, 69.05, 0.005);

    auto below = mukunda_paul_station(500).ratio(mukunda_paul_model());
    ASSERT_TRUE(below);
    // g is 23.02, below the threshold of 35, so the ratio is exactly 1.0 and not merely close to
    // it.
    EXPECT_EQ(*below, 1.0);
    auto above = mukunda_paul_station(1500).ratio(mukunda_paul_model());
    ASSERT_TRUE(above);
    // 1 + 0.023 * (69.05^0.8 - 35^0.8) = 1 + 0.023 * (29.60 - 17.19), about 1.2855.
    EXPECT_NEAR(*above, 1.28552, 5e-6);
}

TEST(MukundaPaul, OrderOfTestsAndFallbacks) {
    auto no_flux = mukunda_paul_station(0.0);
    // Diameter and viscosity are both unusable, yet the answer is 1.0 because the flux is tested
    // before either.
    no_flux.D_h = 0.0, no_flux.inputs.mu_gas.reset();
    EXPECT_EQ(text_of(no_flux.ratio(mukunda_paul_model())), "1.000000");

    auto no_diameter = mukunda_paul_station(1500);
    // With two faults present the diameter is named, so it is tested before the viscosity.
    no_diameter.D_h = 0.0, no_diameter.inputs.mu_gas.reset();
    EXPECT_TRUE(refused_with(no_diameter.ratio(mukunda_paul_model()), "the port hydraulic diameter must be above zero"));
    no_diameter.D_h = nan;
    EXPECT_TRUE(refused_with(no_diameter.ratio(mukunda_paul_model()), "the port hydraulic diameter must be above zero"));

    auto no_viscosity = mukunda_paul_station(1500);
    no_viscosity.inputs.mu_gas.reset();
    EXPECT_TRUE(refused_with(no_viscosity.ratio(mukunda_paul_model()), "not recorded: mu_gas"));

    auto zero_reference = mukunda_paul_station(1500);
    // Zero is finite and so is not replaced by the default; it is refused because it would be
    // divided by.
    zero_reference.params.numbers["re_ref"] = 0.0;
    EXPECT_TRUE(refused_with(zero_reference.ratio(mukunda_paul_model()), "the Reynolds reference must be above zero"));

    const double standard = *mukunda_paul_station(1500).ratio(mukunda_paul_model());
    auto fallbacks = mukunda_paul_station(1500);
    // Constants that are not finite count as absent and take their defaults, which makes the
    // result equal to the standard one bit for bit.
    fallbacks.params.numbers = {{"re_ref", nan}, {"exp", inf}, {"re_exp", -inf}};
    auto r = fallbacks.ratio(mukunda_paul_model());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, standard);
}

TEST(MukundaPaul, EveryConstantIsRead) {
    // Names that share a length and a first letter (re_ref, re_exp) included.
    const double standard = *mukunda_paul_station(1500).ratio(mukunda_paul_model());
    const std::pair<const char*, double> changes[] = {
        {"g_th", 30.0}, {"coef", 0.03}, {"exp", 0.7}, {"re_ref", 900.0}, {"re_exp", -0.1},
    };
    // Each pass changes one constant and expects the ratio to move. One that was ignored or read
    // under another name would leave it at the standard value.
    for (const auto& [name, value] : changes) {
        auto s = mukunda_paul_station(1500);
        // Keeps re_ref and re_exp present together, at their defaults, beside a name the model
        // does not know, so that a lookup confusing the two would be noticed.
        s.params.numbers = {{"re_ref", 1000.0}, {"re_exp", -0.125}, {"other", 1.0}};
        s.params.numbers[name] = value;
        auto r = s.ratio(mukunda_paul_model());
        ASSERT_TRUE(r) << name;
        EXPECT_NE(*r, standard) << name;
    }
    auto given = mukunda_paul_station(1500);
    // The full set of defaults given by hand must reproduce the fallback result exactly.
    given.params.numbers = {{"g_th", 35.0}, {"coef", 0.023}, {"exp", 0.8}, {"re_ref", 1000.0}, {"re_exp", -0.125}};
    EXPECT_EQ(*given.ratio(mukunda_paul_model()), standard);
    // By hand: g = 1500/18 · 4.5^-0.1 with re_exp -0.1.
    auto re_exp = mukunda_paul_station(1500);
    re_exp.params.numbers = {{"re_exp", -0.1}};
    const double g = 1500.0 / 18.0 * std::pow(4.5, -0.1);
    // g is about 71.7, above the threshold of 35, so the erosive term takes part.
    EXPECT_DOUBLE_EQ(*re_exp.ratio(mukunda_paul_model()), 1.0 + 0.023 * (std::pow(g, 0.8) - std::pow(35.0, 0.8)));
}

// ---- M-LR ----------------------------------------------------------------------

Station lenoir_robillard_station() {
    Station s;
    // Holds every property the computed alpha needs, so a case can remove one and see it named.
    s.inputs = {.cp_gas = 2000, .mu_gas = 8e-5, .Pr = 0.7, .T_flame = 2800, .T_surface = 800, .T_initial = 298.15,
                .c_solid = 1300, .surface_roughness_m = std::nullopt, .rho_p = 1700};
    s.G = 1000, s.D_h = 0.03, s.r0 = 0.008;
    return s;
}

TEST(LenoirRobillard, WorkedFigures) {
    const Station s = lenoir_robillard_station();
    auto alpha = lenoir_robillard_alpha(s.inputs);
    ASSERT_TRUE(alpha);
    EXPECT_NEAR(*alpha, 1.99697e-5, 5e-11);

    // Solves r = r0 + a * exp(-b * r) with a = alpha * G^0.8 * D_h^-0.2, about 0.01011, and b = 53
    // * 1700 / 1000 = 90.1. At r = 0.0115672 the exponential is about 0.3527, which adds 0.0035672
    // to 0.008.
    const RateSolve solved =
        solve_lenoir_robillard(0.008, *alpha * std::pow(1000.0, 0.8) * std::pow(0.03, -0.2), 53.0 * 1700.0 / 1000.0);
    EXPECT_TRUE(solved.settled);
    // An exact count, so a changed starting point or stopping rule fails here even when the root
    // stays the same.
    EXPECT_EQ(solved.steps, 5);
    EXPECT_NEAR(solved.r, 0.0115672, 5e-8);

    auto eps = s.ratio(lenoir_robillard_model());
    ASSERT_TRUE(eps);
    EXPECT_NEAR(*eps, 1.44590, 5e-6);
    // Exact equality: the model must pass the same arguments to the same solve and divide by r0,
    // with no rounding of its own.
    EXPECT_EQ(*eps, solved.r / 0.008);
}

TEST(LenoirRobillard, ModesAndRefusals) {
    // The baseline for the mode comparisons after the table.
    const double computed = *lenoir_robillard_station().ratio(lenoir_robillard_model());
    struct Case {
        const char* what;
        std::function<void(Station&)> change;
        std::string expected;
    };
    // A zero alpha removes the erosive term and leaves 1.0, while a negative one is refused. Equal
    // temperatures fail because the surface must be strictly hotter than the grain.
    const Case cases[] = {
        {"specified without alpha", [](Station& s) { s.params.texts["alpha_mode"] = "specified"; },
         "not recorded: alpha"},
        {"negative alpha", [](Station& s) { s.params.numbers["alpha"] = -1e-6; }, "alpha must not be negative"},
        {"zero alpha", [](Station& s) { s.params.numbers["alpha"] = 0.0; }, "1.000000"},
        {"beta below zero", [](Station& s) { s.params.numbers["beta"] = -1.0; }, "beta must be above zero"},
        {"no flux, no diameter, bad beta",
         [](Station& s) {
             // Beta is invalid too, but a station without flux is answered before beta is looked
             // at.
             s.G = 0.0, s.D_h = 0.0;
             s.params.numbers["beta"] = -1.0;
         },
         "1.000000"},
        {"equal temperatures",
         [](Station& s) { s.inputs.T_initial = 300, s.inputs.T_surface = 300; },
         "the surface temperature (300 K) must be above the initial grain temperature (300 K)"},
        {"surface above flame", [](Station& s) { s.inputs.T_surface = 2900; },
         "the flame temperature (2800 K) must be above the surface temperature (2900 K)"},
        {"two missing", [](Station& s) { s.inputs.mu_gas.reset(), s.inputs.c_solid.reset(); },
         "not recorded: mu_gas, c_solid"},
        {"specified mode needs no properties",
         [](Station& s) {
             // With alpha specified, the missing viscosity must not be reported, since nothing is
             // computed from it.
             s.inputs.mu_gas.reset();
             s.params.texts["alpha_mode"] = "specified";
             s.params.numbers["alpha"] = 0.0;
         },
         "1.000000"},
    };
    for (const auto& c : cases) {
        // A fresh station for each case, so that no change leaks into the next.
        Station s = lenoir_robillard_station();
        c.change(s);
        EXPECT_EQ(text_of(s.ratio(lenoir_robillard_model())), c.expected) << c.what;
    }

    // An explicit computed mode ignores a given alpha; without a mode a given
    // alpha is used; beta NaN falls back to 53.
    Station explicit_mode = lenoir_robillard_station();
    // Equality with the baseline shows both that the given alpha was passed over and that the NaN
    // beta became its default.
    explicit_mode.params.texts["alpha_mode"] = "computed";
    explicit_mode.params.numbers["alpha"] = 2e-5;
    explicit_mode.params.numbers["beta"] = nan;
    EXPECT_EQ(*explicit_mode.ratio(lenoir_robillard_model()), computed);
    Station given = lenoir_robillard_station();
    // The computed alpha would need c_solid, so getting a ratio at all proves that the given alpha
    // was used.
    given.inputs.c_solid.reset();
    given.params.numbers["alpha"] = 2e-5;
    auto r = given.ratio(lenoir_robillard_model());
    ASSERT_TRUE(r);
    EXPECT_GT(*r, computed);  // 2e-5 is a little above the computed 1.99697e-5
}

// ---- M-MA ----------------------------------------------------------------------

Station ma_station(double G) {
    Station s;
    // The recorded roughness is left empty, which the model treats as a smooth wall.
    s.inputs = {.cp_gas = 1900, .mu_gas = 8.5e-5, .Pr = 0.72, .T_flame = 2900, .T_surface = 850, .T_initial = 298.15,
                .c_solid = 1250, .surface_roughness_m = std::nullopt, .rho_p = 1750};
    s.G = G, s.D_h = 0.025, s.r0 = 0.007, s.L_port = 0.6;
    return s;
}

TEST(Ma2020, WorkedFigures) {
    // The property factor (T_flame / T_surface)^kappa with the default kappa of 0.45.
    const double K = std::pow(2900.0 / 850.0, 0.45);
    EXPECT_NEAR(K, 1.73716, 5e-6);
    // Re = G * D_h / mu.
    const double Re800 = 800 * 0.025 / 8.5e-5;
    EXPECT_NEAR(Re800, 235294, 0.5);
    const double Nu800 = ma2020_nusselt(Re800, 0.72, 0.025, 0.6, 0.0, K);
    EXPECT_NEAR(Nu800, 691.22, 0.005);
    // The conductivity is recovered from the Prandtl number as mu * cp / Pr, about 0.2243, so h0 =
    // 0.2243 * 691.22 / 0.025.
    const double h0 = 8.5e-5 * 1900 / 0.72 * Nu800 / 0.025;
    EXPECT_NEAR(h0, 6201.77, 0.005);
    auto eps = ma_station(800).ratio(ma2020_model());
    ASSERT_TRUE(eps);
    EXPECT_NEAR(*eps, 1.10132, 5e-6);

    // The blend, and laminar flow where the property factor does not apply.
    EXPECT_NEAR(ma2020_nusselt(10 * 0.025 / 8.5e-5, 0.72, 0.025, 0.6, 0.0, K), 14.529, 5e-4);
    EXPECT_NEAR(ma2020_nusselt(5 * 0.025 / 8.5e-5, 0.72, 0.025, 0.6, 0.0, K), 6.5097, 5e-5);
    // Changing K from 1.737 to 1.0 must make no difference in laminar flow.
    EXPECT_EQ(ma2020_nusselt(1470.0, 0.72, 0.025, 0.6, 0.0, K), ma2020_nusselt(1470.0, 0.72, 0.025, 0.6, 0.0, 1.0));

    // The blend meets both regimes at its ends: at 2300 it is the laminar
    // value alone, which the property factor does not touch.
    EXPECT_EQ(ma2020_nusselt(2300.0, 0.72, 0.025, 0.6, 0.0, K), ma2020_nusselt(2300.0, 0.72, 0.025, 0.6, 0.0, 1.0));
    // Compares the value at the limit with the nearest double on its other side, so a jump between
    // two formulas would show. The same is done at 4000.
    EXPECT_NEAR(ma2020_nusselt(2300.0, 0.72, 0.025, 0.6, 0.0, K),
                ma2020_nusselt(std::nextafter(2300.0, 0.0), 0.72, 0.025, 0.6, 0.0, K), 1e-9);
    EXPECT_NEAR(ma2020_nusselt(4000.0, 0.72, 0.025, 0.6, 0.0, K),
                ma2020_nusselt(std::nextafter(4000.0, 5000.0), 0.72, 0.025, 0.6, 0.0, K), 1e-9);

    // Roughness raises the turbulent figure.
    EXPECT_GT(ma2020_nusselt(Re800, 0.72, 0.025, 0.6, 1e-4, K), Nu800);
}

TEST(Ma2020, TheSolveStopsOnceNewtonHasSettled) {
    // The benchmark's station: Newton reaches the root in a handful of
    // passes, after which the bracket has closed onto the estimate.
    const double K = std::pow(2900.0 / 850.0, 0.45);
    const double Re = 1500 * 0.025 / 8.5e-5;
    const double h0 = 8.5e-5 * 1900 / 0.72 * ma2020_nusselt(Re, 0.72, 0.025, 0.6, 0.0, K) / 0.025;
    // (T_flame - T_surface) over the heat needed to bring a cubic metre of grain from its initial
    // to its surface temperature; multiplied by h0 it gives a burn rate in m/s.
    const double C = (2900.0 - 850.0) / ((850.0 - 298.15) * 1250.0 * 1750.0);
    const double S = C * h0, u = 1900.0 * 1750.0 / h0;
    const RateSolve solved = solve_ma2020_balance(0.007, S, u);
    ASSERT_TRUE(solved.settled);
    // An upper bound rather than an exact count, so a solve that needs fewer passes still passes.
    EXPECT_LE(solved.steps, 8);
    const double B = u * solved.r;
    // Puts the root back into its own equation. B / expm1(B) is the factor by which blowing lowers
    // the heat transfer; it tends to 1 as B goes to zero, where expm1 keeps its accuracy. The
    // tolerance is about six units in the last place of r.
    EXPECT_NEAR(solved.r, 0.007 + S * B / std::expm1(B), 1e-17);
    EXPECT_NEAR(solved.r / 0.007, 1.3674253403987984, 1e-13);
}

TEST(Ma2020, RefusalsInOrder) {
    // The baseline with no roughness from any source.
    const double smooth = *ma_station(800).ratio(ma2020_model());
    struct Case {
        const char* what;
        std::function<void(Station&)> change;
        std::string expected;
    };
    const std::string port_length =
        "M-MA needs the port length for its entrance term (D_h/L)^(2/3), and this prediction did not supply one. For "
        "a segmented grain it is the total grain length including the gaps.";
    // Cases with two faults fix the order: missing properties, then temperatures, then port
    // length. A negative roughness is refused rather than treated as unset, and a negative flux
    // gives 1.0 even without a diameter.
    const Case cases[] = {
        {"no port length", [](Station& s) { s.L_port = 0.0; }, port_length},
        {"port length NaN", [](Station& s) { s.L_port = nan; }, port_length},
        {"temperatures before port length",
         [](Station& s) {
             s.L_port = 0.0;
             s.inputs.T_initial = 900;
         },
         "the surface temperature (850 K) must be above the grain temperature at firing (900 K)"},
        {"missing before temperatures",
         [](Station& s) {
             s.inputs.T_initial = 900;
             s.inputs.cp_gas.reset();
         },
         "not recorded: cp_gas"},
        {"negative override", [](Station& s) { s.params.numbers["surface_roughness_override_m"] = -0.001; },
         "the surface roughness must not be negative"},
        {"negative recorded roughness", [](Station& s) { s.inputs.surface_roughness_m = -1e-6; },
         "the surface roughness must not be negative"},
        {"no flux", [](Station& s) { s.G = -3.0, s.D_h = 0.0; }, "1.000000"},
        {"no diameter", [](Station& s) { s.D_h = 0.0; }, "the port hydraulic diameter must be above zero"},
        {"head-end length refused", [](Station& s) { s.params.texts["length_mode"] = "local_x"; },
         "M-MA computes its entrance term with length_mode port_length only; \"local_x\" (local_x is the M-MA-X "
         "variant) is not implemented, so remove the setting or set it to port_length"},
    };
    for (const auto& c : cases) {
        Station s = ma_station(800);
        c.change(s);
        EXPECT_EQ(text_of(s.ratio(ma2020_model())), c.expected) << c.what;
    }

    // The port-length choice computes as before; a NaN override falls back to
    // the older name, then to the propellant's own roughness.
    Station chosen = ma_station(800);
    chosen.params.texts["length_mode"] = "port_length";
    // Naming the default mode explicitly must not change a single bit.
    EXPECT_EQ(*chosen.ratio(ma2020_model()), smooth);

    // The steps below build on one station, each adding to the last, so their order matters.
    Station rough = ma_station(800);
    rough.inputs.surface_roughness_m = 1e-4;
    const double propellant_rough = *rough.ratio(ma2020_model());
    EXPECT_GT(propellant_rough, smooth);
    // The older name is not set yet, so the fallback goes through to the propellant's figure.
    rough.params.numbers["surface_roughness_override_m"] = nan;
    EXPECT_EQ(*rough.ratio(ma2020_model()), propellant_rough);
    // Zero is a real value and not a missing one: it takes precedence over the propellant's 1e-4
    // and gives the smooth result.
    rough.params.numbers["roughness_m"] = 0.0;
    EXPECT_EQ(*rough.ratio(ma2020_model()), smooth);
    // Now both names hold usable values, and the newer one wins.
    rough.params.numbers["surface_roughness_override_m"] = 1e-4;
    EXPECT_EQ(*rough.ratio(ma2020_model()), propellant_rough);
}

// ---- property provenance ---------------------------------------------------------

TEST(ModelPropertyInputs, Rules) {
    Propellant p;
    p.density = 1700;
    p.gas = Gas{};
    // Gives the chamber a figure for each of the gas properties, so the provenance rules and not
    // missing data decide the answers below.
    p.gas->chamber = GasStation{.viscosity = 8e-5, .conductivity = 0.2, .prandtl = 0.7, .cp = 2000,
                                .gas_molar_mass = 25, .condensed_mass_fraction = 0.3};
    // No burn-rate law is present, so there is nothing whose provenance could be given.
    EXPECT_EQ(model_property_inputs(p, "n"), std::nullopt);
    EXPECT_EQ(model_property_inputs(p, "rho_p"), std::nullopt);  // no provenance block

    BurnRateLaw first, second;
    first.provenance = ProvenanceKind::literature;
    second.provenance = ProvenanceKind::fitted;
    p.burn_rate_laws = {first, second};
    // Neither law is marked active, so the first one answers.
    EXPECT_EQ(model_property_inputs(p, "n"), ProvenanceKind::literature);
    // The active mark outranks position in the list.
    p.burn_rate_laws[1].active = true;
    EXPECT_EQ(model_property_inputs(p, "a_mm_s"), ProvenanceKind::fitted);

    p.provenance = Provenance{};
    // The density is set, and a provenance block now exists, so the same question that gave
    // nothing above has an answer.
    EXPECT_EQ(model_property_inputs(p, "rho_p"), ProvenanceKind::computed);
    EXPECT_EQ(model_property_inputs(p, "mu_gas"), ProvenanceKind::computed);
    // The text affects gas properties, so mu_gas turns from computed into estimated.
    p.provenance->gas = "calculated_with_estimates";
    EXPECT_EQ(model_property_inputs(p, "mu_gas"), ProvenanceKind::estimated);
    EXPECT_EQ(model_property_inputs(p, "T_flame"), std::nullopt);  // chamber_t is 0

    Quantity blank_unit;
    // A stored property with a blank unit is passed over, and the chamber's viscosity answers as
    // before.
    blank_unit.value = 9e-5, blank_unit.unit = "  ", blank_unit.provenance = ProvenanceKind::measured;
    p.properties["mu_gas"] = blank_unit;
    EXPECT_EQ(model_property_inputs(p, "mu_gas"), ProvenanceKind::estimated);
    // With a unit the stored property comes first, ahead of the chamber value.
    p.properties["mu_gas"].unit = "Pa s";
    EXPECT_EQ(model_property_inputs(p, "mu_gas"), ProvenanceKind::measured);
    Quantity surface;
    surface.value = 900, surface.unit = "K", surface.provenance = ProvenanceKind::literature;
    p.properties["T_surface"] = surface;
    // A stored property needs no counterpart among the propellant's own members.
    EXPECT_EQ(model_property_inputs(p, "T_surface"), ProvenanceKind::literature);
    EXPECT_EQ(model_property_inputs(p, "c_solid"), std::nullopt);
}

// ---- prepared sets --------------------------------------------------------------

TEST(ErosiveModels, APreparedSetGivesTheSameAnswersAsReadingItPerStation) {
    // A prediction prepares its set once and computes every station with it;
    // the answers, refusals included, must be those of the station on its own.
    // The prepared set is the one that counts, whatever the station carries.
    const std::map<std::string, double> sets[] = {
        {},
        {{"g_th", 30.0}, {"coef", 0.03}, {"exp", 0.7}, {"re_ref", 900.0}, {"re_exp", -0.1}},
        {{"g_th", 35.0}, {"exp", inf}, {"re_ref", nan}},
        {{"re_ref", 0.0}},
        {{"G_th", 300.0}, {"k_G", 0.001}, {"beta", 60.0}, {"kappa", 0.3}},
        {{"G_th", 300.0}},
    };
    // Covers no flux, a flux below the G_th of 300 and two above it. With six models and six sets
    // this makes 144 comparisons.
    const double fluxes[] = {0.0, 200.0, 1500.0, 4000.0};
    for (const ErosiveModel* model : all_models()) {
        for (const auto& numbers : sets) {
            // The M-MA station carries inputs enough for all the models, so the refusals that
            // appear come from the sets or from M-KG.
            Station s = ma_station(0.0);
            s.params.numbers = numbers;
            // A named copy, because the prepared form keeps a pointer to it and it must live
            // through the flux loop.
            const ParamValues set = s.params;
            const PreparedParams prepared = model->prepare(set);
            EXPECT_EQ(prepared.params, &set);
            Station elsewhere = s;
            // Different constants under names the models read: a prepared ratio that took them
            // from the station would differ from the one computed alone.
            elsewhere.params.numbers = {{"g_th", 1.0}, {"G_th", 1.0}, {"beta", 1.0}};
            for (double G : fluxes) {
                // Both stations get the same flux, leaving the parameters as their one difference.
                s.G = elsewhere.G = G;
                const std::string alone = text_of(s.ratio(*model));
                const std::string once = text_of(model->prepared_ratio(
                    {elsewhere.inputs, elsewhere.params, 5e6, G, s.D_h, s.r0, s.L_port}, prepared));
                EXPECT_EQ(once, alone) << model->descriptor().code << " G " << G << " set of " << numbers.size();
            }
        }
    }
    // Exactly equal, not only to six digits.
    Station mp = mukunda_paul_station(1500);
    mp.params.numbers = {{"re_exp", -0.1}};
    // The prepared form is a temporary that lasts until the end of the full expression, and
    // mp.params, which it points to, outlives it.
    EXPECT_EQ(*mukunda_paul_model().prepared_ratio({mp.inputs, mp.params, 5e6, mp.G, mp.D_h, mp.r0, 0.0},
                                                   mukunda_paul_model().prepare(mp.params)),
              *mp.ratio(mukunda_paul_model()));
}

}  // namespace
}  // namespace ketterly
