/*
 * Checks how a method's inputs are judged, worded and rolled up into a status, and how the result
 * is written as JSON. Fixture holds a propellant that satisfies M-MA; a typical test changes one
 * part of it, calls assess() and compares the rows it picks out with row(). The method definitions
 * come from the shared registry through requirements_for, so a changed default or band there can
 * show up here. Wording and the order of reasons and actions are often compared exactly. The JSON
 * test builds its record by hand and skips the assessment.
 */
#include "eb/readiness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "eb/readiness_json.hpp"

namespace ketterly {
namespace {

using P = ProvenanceKind;
using R = RowReason;
using S = RowState;
using A = ActionKind;

// An AP composite whose every property sits inside its class band.
struct Fixture {
    SuppliedInputs s;
    RunConditions run;

    // The values agree with one another: mu_gas·cp_gas/Pr is 8e-5 × 2000 / 0.8 = 0.2 W/(m K),
    // T_surface lies below T_flame, and the law spans 8e6 / 1e6 = 8 times in pressure. lambda_gas
    // is not recorded, so its row is worked out unless a test puts a value in.
    Fixture() {
        s.propellant_key = "bkp_0123456789abcdef01234567";
        s.propellant_name = "APCP test";
        s.propellant_class = PropellantClass::ap_composite;
        BurnLawBasis b;
        // The coefficient is the rate in mm/s at the reference pressure, while pressures are in
        // Pa: the row reads 5.8000 mm/s at 6.895 MPa.
        b.a = 5.8;
        b.n = 0.35;
        b.reference_pressure = 6.895e6;
        b.range_usable = true;
        b.pressure_range = {1e6, 8e6};
        b.fit_quality = 0.98;
        b.test_count = 5;
        b.provenance = P::fitted;
        s.basis = b;
        put("rho_p", 1700.0, P::measured);
        put("cstar", 1500.0, P::computed);
        put("T_flame", 3000.0, P::computed);
        put("cp_gas", 2000.0, P::computed);
        put("mu_gas", 8e-5, P::computed);
        put("Pr", 0.8, P::computed);
        put("M_gas_kg_per_kmol", 25.0, P::computed);
        put("gamma", 1.2, P::computed);
        put("T_surface", 1000.0, P::measured);
        put("c_solid", 1300.0, P::measured);
        // There is no number here; the entry says that particle data exist, and the text carries
        // what is known of them.
        s.recorded["particles"] = InputValue{std::nullopt, "2 ingredient lines with a recorded particle size",
                                             ValueOrigin::recorded, P::literature};
        run.T_initial = InputValue{290.0, "measured for this firing", ValueOrigin::measured_at_firing, P::measured};
        // A default of estimated provenance, yet the provenance floor of M-MA still comes out as
        // computed, so this value does not lower it.
        run.P = InputValue{101325.0, std::nullopt, ValueOrigin::default_, P::estimated};
    }
    void put(std::string key, double value, ProvenanceKind p) {
        s.recorded[key] = InputValue{value, std::nullopt, ValueOrigin::recorded, p};
    }
    // Entered values live in their own map, so the recorded c_solid stays in place while the
    // entered one is judged instead and flagged as local_override.
    void enter(std::string key, double value, ProvenanceKind p) {
        s.entered[key] = InputValue{value, "entered in Ketterly for this prediction", ValueOrigin::entered, p};
    }
    // Replaces the whole summary under this code, so tests that fill validation or sets_with_code
    // do it after calling set().
    void set(std::string code, ParamValues params, ProvenanceKind p = P::fitted,
             std::optional<ErosiveCalibrationSummary> calibration = std::nullopt) {
        ErosiveSetSummary summary;
        summary.params = std::move(params);
        summary.provenance = p;
        summary.calibration = std::move(calibration);
        s.erosive_sets[code] = std::move(summary);
    }
    // The code must be one the registry holds, since requirements_for returns null for others.
    ReadinessReport assess(std::string_view code) const { return assess_readiness(*requirements_for(code), s, run); }
};

// A copy, so that a report made in the same expression may go.
InputRow row(const ReadinessReport& r, std::string_view key) {
    for (const auto& x : r.rows)
        if (x.key == key) return x;
    // ADD_FAILURE does not stop the test, so the caller goes on with a default row and its own
    // checks then run against empty fields.
    ADD_FAILURE() << "no row " << key << " in " << r.method;
    return {};
}

// The quiet counterpart of row(), for tests where the absence of a row is the expected result and
// must not record a failure.
bool has_row(const ReadinessReport& r, std::string_view key) {
    for (const auto& x : r.rows)
        if (x.key == key) return true;
    return false;
}

// Keeps the order of the actions, so comparing the result also fixes the order in which they are
// offered.
std::vector<A> kinds(const InputRow& row) {
    std::vector<A> out;
    for (const auto& a : row.actions) out.push_back(a.kind);
    return out;
}

// Rows of state info are accepted beside met ones, because the optional roughness is left at its
// default and reports info.
TEST(Readiness, EveryInputInsideItsBandsIsMet) {
    const Fixture f;
    const ReadinessReport ma = f.assess("M-MA");
    for (const auto& x : ma.rows)
        EXPECT_TRUE(x.state == S::met || x.state == S::info) << x.key << " " << row_state_text(x.state);
    EXPECT_EQ(ma.status, ReadinessStatus::can_predict);  // no erosive set behind it yet
    EXPECT_EQ(ma.missing_count, 0u);
    EXPECT_EQ(ma.provenance_floor, P::computed);
    EXPECT_FALSE(ma.notice);
}

// The state missing covers more than absent values: one that breaks a physical bound, a plausible
// range or a cross-check is missing too, while one merely outside its typical band is a caveat.
TEST(Readiness, SuppliedValuesJudged) {
    struct Case {
        const char* name;
        std::string method;
        std::function<void(Fixture&)> change;
        std::string key;
        S state;
        std::vector<R> reasons;
        std::string detail;  // empty: not checked
    };
    const Case cases[] = {
        {"surface above flame", "M-MA",
         [](Fixture& f) {
             // The two temperatures conflict as a pair, 1200 K against 1100 K, and the failure is
             // reported on the surface row with no other reason beside it.
             f.put("T_surface", 1200.0, P::measured);
             f.put("T_flame", 1100.0, P::computed);
         },
         "T_surface", S::missing, {R::cross_check_failed},
         "1200 K must be below Flame temperature (1100 K), and it is not. One of the two is wrong."},
        {"negative grain temperature", "M-MA",
         [](Fixture& f) {
             f.s.recorded.erase("T_surface");
             // The entered -5 K is judged although run.T_initial still holds 290 K: an entered
             // value comes before the run condition.
             f.enter("T_initial", -5.0, P::measured);
         },
         "T_initial", S::missing, {R::outside_physical}, "-5 K is physically impossible for this quantity."},
        {"density beyond plausible", "M-TL", [](Fixture& f) { f.put("rho_p", 3000.0, P::measured); }, "rho_p",
         S::missing, {R::outside_plausible},
         "3000 kg/m3 is outside the plausible range 800 kg/m3 to 2500 kg/m3 (unverified guidance, not an established "
         "range). "
         "Check it, or override it with a reason, which leaves the row flagged."},
        {"density at the plausible bound", "M-TL", [](Fixture& f) { f.put("rho_p", 2500.0, P::measured); }, "rho_p",
         S::caveat, {R::outside_typical}, ""},
        {"cp below the AP band", "M-MA", [](Fixture& f) { f.put("cp_gas", 1400.0, P::computed); }, "cp_gas",
         S::caveat, {R::outside_typical}, ""},
        {"cp of an unknown class", "M-MA",
         [](Fixture& f) {
             // The same 1400 is a caveat for an AP composite in the case above and met here, since
             // the typical band depends on the propellant class.
             f.put("cp_gas", 1400.0, P::computed);
             f.s.propellant_class = PropellantClass::unknown;
         },
         "cp_gas", S::met, {}, "computed"},
        {"estimated c*", "M-TL", [](Fixture& f) { f.put("cstar", 1500.0, P::estimated); }, "cstar", S::caveat,
         {R::estimated}, "estimated"},
        {"synthetic but acceptable", "M-TL", [](Fixture& f) { f.put("cstar", 1500.0, P::synthetic); }, "cstar",
         S::caveat, {R::synthetic}, ""},
        {"literature surface temperature is fine", "M-MA",
         [](Fixture& f) { f.put("T_surface", 1000.0, P::literature); }, "T_surface", S::met, {}, "literature"},
        {"computed surface temperature is not", "M-MA",
         [](Fixture& f) { f.put("T_surface", 1000.0, P::computed); }, "T_surface", S::caveat, {R::not_fitted}, ""},
        {"entered c_s", "M-MA", [](Fixture& f) { f.enter("c_solid", 1300.0, P::measured); }, "c_solid", S::met,
         {R::local_override}, "entered in Ketterly for this prediction"},
        {"missing mu", "M-MP", [](Fixture& f) { f.s.recorded.erase("mu_gas"); }, "mu_gas", S::missing, {R::absent},
         "Not recorded. M-MP needs it: Weak in Lenoir–Robillard (μ^0.2); strong in Ma and Mukunda–Paul, which "
         "both key on Reynolds number"},
        {"roughness left at the default", "M-MA", [](Fixture&) {}, "surface_roughness_m", S::info,
         {R::optional_default}, ""},
    };
    // A new Fixture per case keeps one change from reaching the next. The density cases show that
    // the plausible limit is inclusive: 2500 kg/m3 is still a caveat, 3000 is missing.
    for (const auto& c : cases) {
        Fixture f;
        c.change(f);
        // row() returns by value, and binding the copy to a const reference keeps it alive to the
        // end of the scope, although the report it came from is already gone.
        const InputRow& r = row(f.assess(c.method), c.key);
        EXPECT_EQ(r.state, c.state) << c.name;
        EXPECT_EQ(r.reasons, c.reasons) << c.name;
        if (!c.detail.empty()) { EXPECT_EQ(r.detail, c.detail) << c.name; }
    }
}

// Three situations side by side: why_caveat belongs to the estimated value, push_to_ombrant to the
// local entry and enter_here to the rejected value.
TEST(Readiness, ActionsOfJudgedRows) {
    Fixture f;
    f.put("cstar", 1500.0, P::estimated);
    f.enter("c_solid", 1300.0, P::measured);
    f.put("rho_p", 3000.0, P::measured);
    const ReadinessReport ma = f.assess("M-MA");
    EXPECT_EQ(kinds(row(ma, "cstar")), (std::vector{A::why_caveat, A::open_in_ombrant, A::how_do_i_get_this}));
    EXPECT_EQ(kinds(row(ma, "c_solid")), (std::vector{A::push_to_ombrant, A::history, A::how_do_i_get_this}));
    EXPECT_EQ(kinds(row(ma, "rho_p")), (std::vector{A::open_in_ombrant, A::enter_here, A::how_do_i_get_this}));
    // The action is copied out because the row is a temporary that ends with this statement. Its
    // link is built from the propellant key and the row's key.
    const RowAction open = row(ma, "rho_p").actions[0];
    EXPECT_EQ(open.app, "Ombrant");
    EXPECT_EQ(open.screen, "Formulation › Erosive Burning");
    EXPECT_EQ(open.link, "ombrant://formulation/bkp_0123456789abcdef01234567/erosive?field=rho_p");
}

TEST(Readiness, EstimateOffersOfMissingInputs) {
    Fixture f;
    f.s.recorded.erase("Pr");
    f.s.recorded.erase("T_surface");
    const ReadinessReport ma = f.assess("M-MA");
    const InputRow& pr = row(ma, "Pr");
    // An ASSERT, since the lines below index actions[2] and would read past the end of a shorter
    // list.
    ASSERT_EQ(kinds(pr), (std::vector{A::open_in_ombrant, A::enter_here, A::use_estimate, A::how_do_i_get_this}));
    EXPECT_EQ(pr.actions[2].label, "Use estimate: Eucken, 4γ/(9γ − 5)");
    // 4γ is 4.8 and 9γ − 5 is 10.8 − 5 = 5.8, which gives about 0.828. M-MA does not itself
    // require gamma; the estimate takes it from the recorded values.
    EXPECT_NEAR(*pr.actions[2].value, 4.8 / 5.8, 1e-12) << "from the recorded γ of 1.2";
    const RowAction surface = row(ma, "T_surface").actions[2];
    EXPECT_EQ(surface.estimator, "class_default");
    EXPECT_EQ(surface.label, "Use estimate: 1000 K (ap composite class default)");
    EXPECT_EQ(surface.value, 1000.0);

    // Without a known class there is no default to offer. The action keeps its place, but its
    // label says why and its value is empty.
    f.s.propellant_class = PropellantClass::unknown;
    const RowAction none = row(f.assess("M-MA"), "T_surface").actions[2];
    EXPECT_EQ(none.label, "No class default for a unknown propellant — name the class in Ombrant, or enter a value");
    EXPECT_FALSE(none.value);
}

// The three estimates worked out from other gas properties carry their value
// when the propellant holds those properties, on a missing row and on an
// estimated one alike, and none when one of them is absent. (A conductivity
// whose inputs are absent is blocked, and offers nothing.)
TEST(Readiness, EstimatesWorkedOutFromTheGas) {
    struct Case {
        std::string key;
        std::string label;
        double value;  // NaN: no value
        std::vector<std::string> erase;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The power law with the fixture's molar mass of 25 and flame temperature of 3000 K: 1.184e-7
    // × 5 × about 122 is roughly 7.2e-5, distinct from the recorded 8e-5, so the two cannot be
    // confused.
    const double mu = 1.184e-7 * std::sqrt(25.0) * std::pow(3000.0, 0.6);
    const std::vector<Case> cases = {
        {"Pr", "Use estimate: Eucken, 4γ/(9γ − 5)", 4.8 / 5.8, {"Pr"}},
        {"Pr", "Use estimate: Eucken, 4γ/(9γ − 5)", nan, {"Pr", "gamma"}},
        {"mu_gas", "Use estimate: viscosity power law in temperature", mu, {"mu_gas"}},
        {"mu_gas", "Use estimate: viscosity power law in temperature", nan, {"mu_gas", "M_gas_kg_per_kmol"}},
        {"lambda_gas", "Compute: μ·cp/Pr", 8e-5 * 2000.0 / 0.8, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        for (const auto& key : c.erase) f.s.recorded.erase(key);
        // A published conductivity of estimated provenance is a caveat that
        // offers its estimate; the other two are offered while missing.
        f.put("lambda_gas", 0.2, P::estimated);
        const ReadinessReport ma = f.assess("M-MA");
        const InputRow& r = row(ma, c.key);
        // Searched for by kind, not by index, as these rows are in different states and their
        // action lists need not match.
        const auto offer = std::find_if(r.actions.begin(), r.actions.end(), [](const RowAction& a) { return a.kind == A::use_estimate; });
        ASSERT_NE(offer, r.actions.end()) << c.key;
        EXPECT_EQ(offer->label, c.label);
        // Both NaN cases erase two keys, the last being the input the estimate needs, so back()
        // names it in the message. The tolerance below is relative because the expected values run
        // from about 7e-5 to 0.83.
        if (std::isnan(c.value))
            EXPECT_FALSE(offer->value) << c.key << " without " << c.erase.back();
        else
            EXPECT_NEAR(*offer->value, c.value, 1e-12 * c.value) << c.key;
    }
}

// Model constants are named for people, with the method's symbol where it
// writes one, and the sentences about them use the name, not the key.
TEST(Readiness, ConstantsByName) {
    struct Case {
        std::string method, key, label, symbol;
    };
    const std::vector<Case> cases = {
        {"M-LR", "beta", "Blowing constant", "β"},
        {"M-LR", "alpha", "Heat-transfer coefficient", "α"},
        {"M-MP", "g_th", "Threshold of the corrected mass flux", "g_th"},
        {"M-MP", "coef", "Erosion coefficient", "coef"},
        {"M-MP", "re_exp", "Reynolds exponent", "re_exp"},
        {"M-MA", "kappa", "Property-ratio exponent", "κ"},
        {"M-TL", "G_th", "Threshold mass flux", "G_th"},
        {"M-TL", "k_G", "Slope above the threshold", "k_G"},
        {"M-KG", "king_constants", "King's model constants", "king_constants"},
    };
    // One fixture serves all the cases, as nothing changes it. It holds no erosive set, so
    // constants have a row even when nothing has been fitted.
    Fixture f;
    for (const auto& c : cases) {
        const InputRow& r = row(f.assess(c.method), c.key);
        EXPECT_EQ(r.label, c.label) << c.key;
        EXPECT_EQ(r.symbol, c.symbol) << c.key;
    }
    const InputRow& threshold = row(f.assess("M-TL"), "G_th");
    ASSERT_TRUE(threshold.detail);
    EXPECT_TRUE(threshold.detail->starts_with("No published value exists for the threshold mass flux: ")) << *threshold.detail;
}

// The detail begins with the law itself; what falls short of acceptance follows after a dash,
// joined by semicolons.
TEST(Readiness, BurnLaw) {
    struct Case {
        const char* name;
        std::function<void(BurnLawBasis&)> change;
        S state;
        std::vector<R> reasons;
        std::string detail;
    };
    const Case cases[] = {
        {"accepted fit", [](BurnLawBasis&) {}, S::met, {},
         "5.8000 mm/s at 6.895 MPa, n = 0.3500, from 5 firings, R² 0.980"},
        {"two firings",
         [](BurnLawBasis& b) {
             // The span is 5e6 / 1e6 = 5× and an R² of 0.970 draws no remark, so the number of
             // firings is the only shortfall.
             b.test_count = 2;
             b.fit_quality = 0.97;
             b.pressure_range = {1e6, 5e6};
         },
         S::caveat, {R::fit_below_acceptance},
         "5.8000 mm/s at 6.895 MPa, n = 0.3500, from 2 firings, R² 0.970 — fitted from 2 firings, and three is the "
         "minimum"},
        {"one firing, no R², narrow span",
         [](BurnLawBasis& b) {
             // Three shortfalls share the single reason fit_below_acceptance: one firing, no R²,
             // and a span of 6e6 / 4e6 = 1.50×.
             b.test_count = 1;
             b.fit_quality.reset();
             b.pressure_range = {4e6, 6e6};
         },
         S::caveat, {R::fit_below_acceptance},
         "5.8000 mm/s at 6.895 MPa, n = 0.3500, from 1 firing — fitted from 1 firing, and three is the minimum; no "
         "R² was recorded for the fit; the pressure span is 1.50×, and the acceptance asks for at least 2×"},
        {"literature law, steep",
         [](BurnLawBasis& b) {
             // Two reasons on one row, in this order: literature is not among the provenances in
             // law_met, and n = 0.95 is implausible though still possible. In the next case n = 1
             // is impossible, and the row turns from caveat to missing.
             b.provenance = P::literature;
             b.n = 0.95;
         },
         S::caveat, {R::not_fitted, R::outside_plausible}, ""},
        {"n of one", [](BurnLawBasis& b) { b.n = 1.0; }, S::missing, {R::outside_physical},
         "The law has a = 5.8 mm/s and n = 1, and n must be above 0 and below 1."},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.change(*f.s.basis);
        const InputRow& r = row(f.assess("M-TL"), "burn_rate_law");
        EXPECT_EQ(r.state, c.state) << c.name;
        EXPECT_EQ(r.reasons, c.reasons) << c.name;
        if (!c.detail.empty()) { EXPECT_EQ(r.detail, c.detail) << c.name; }
    }
    Fixture f;
    // With no law at all the row offers a test to plan, with a named design, and no enter_here.
    f.s.basis.reset();
    const InputRow& none = row(f.assess("M-TL"), "burn_rate_law");
    EXPECT_EQ(none.state, S::missing);
    EXPECT_EQ(kinds(none), (std::vector{A::open_in_ombrant, A::plan_test, A::how_do_i_get_this}));
    EXPECT_EQ(none.actions[1].designs, (std::vector<std::string_view>{"REF-BATES-50"}));
}

TEST(Readiness, DefaultGrainTemperature) {
    Fixture f;
    // With nothing passed in, the fallback of 298.15 K applies. Such a default carries two
    // reasons, and its first action is to change it.
    f.run.T_initial = default_initial_temperature(std::nullopt);
    const InputRow& t = row(f.assess("M-MA"), "T_initial");
    EXPECT_EQ(t.value, 298.15);
    EXPECT_EQ(t.state, S::caveat);
    EXPECT_EQ(t.reasons, (std::vector{R::estimated, R::default_}));
    EXPECT_EQ(t.actions.front().kind, A::change);
}

TEST(Readiness, DerivedConductivity) {
    Fixture f;
    const InputRow& computed = row(f.assess("M-MA"), "lambda_gas");
    EXPECT_EQ(computed.state, S::met);
    EXPECT_NEAR(*computed.value, 0.2, 1e-15);
    // The inputs are named as the checklist names them, not by their keys.
    EXPECT_EQ(computed.detail,
              "Computed: 0.20000 W/(m K) from Gas viscosity at chamber temperature, Gas specific heat, Prandtl number");

    struct Case {
        double lambda;
        S state;
        bool cross_check;
    };
    // The recorded value is compared with the derived 0.2: 0.25 is 25% away and fails the
    // cross-check, 0.205 is 2.5% away and passes, so the tolerance lies between the two.
    for (const Case c : {Case{0.25, S::caveat, true}, Case{0.205, S::met, false}}) {
        Fixture g;
        g.put("lambda_gas", c.lambda, P::computed);
        const InputRow& r = row(g.assess("M-MA"), "lambda_gas");
        EXPECT_EQ(r.state, c.state) << c.lambda;
        EXPECT_EQ(r.actions.back().kind, A::show_math);
        if (c.cross_check) {
            EXPECT_EQ(r.reasons, std::vector{R::cross_check_failed});
            EXPECT_TRUE(r.detail->starts_with(
                "Published as 0.2500 W/(m K), but μ·cp/Pr gives 0.2000 W/(m K), a difference of 25.0%."))
                << *r.detail;
        }
    }

    Fixture blocked;
    // lambda_gas is worked out, not entered, so losing Pr makes it blocked and not missing.
    // blocked_by holds field keys, while the detail sentence uses the label.
    blocked.s.recorded.erase("Pr");
    const ReadinessReport ma = blocked.assess("M-MA");
    const InputRow& b = row(ma, "lambda_gas");
    EXPECT_EQ(b.state, S::blocked);
    EXPECT_EQ(b.blocked_by, (std::vector<std::string_view>{"Pr"}));
    EXPECT_EQ(b.detail,
              "Blocked by Prandtl number. Supply those and this is worked out for you; it is not something to enter.");
    EXPECT_EQ(ma.missing_count, 1u);  // Pr alone; the blocked row adds nothing
}

// The residual has four significant digits and the detail shows three, 0.0123, so its rounding is
// checked too.
ErosiveCalibrationSummary calibration(bool exhausted) {
    return ErosiveCalibrationSummary{{"T-101", "T-102"}, "0-0.4 s", "2026-11-02", "1.0", 0.01234, exhausted};
}

TEST(Readiness, ConstantsOfAThresholdSet) {
    // No default can stand in for these two constants, so without a set both rows are missing and
    // both count.
    Fixture none;
    const ReadinessReport bare = none.assess("M-TL");
    EXPECT_EQ(row(bare, "G_th").state, S::missing);
    EXPECT_EQ(row(bare, "G_th").reasons, std::vector{R::not_fitted});
    EXPECT_EQ(bare.status, ReadinessStatus::not_ready);
    EXPECT_EQ(bare.missing_count, 2u);

    Fixture calibrated;
    // Numbers come first in ParamValues and texts second. Both constants lie inside the registry's
    // bands, 900 in 100 to 5000 and 0.002 in 0 to 0.01.
    calibrated.set("M-TL", ParamValues{{{"G_th", 900.0}, {"k_G", 0.002}}, {}}, P::fitted, calibration(false));
    const ReadinessReport tl = calibrated.assess("M-TL");
    for (auto key : {"G_th", "k_G"}) {
        EXPECT_EQ(row(tl, key).state, S::met) << key;
        EXPECT_EQ(row(tl, key).provenance, P::fitted) << key;
    }
    EXPECT_EQ(row(tl, "G_th").detail, "Fitted to T-101 and T-102 (0-0.4 s), residual 0.0123 on log P, 2026-11-02");
    // M-TL is characterized by calibration, so this is enough and no validation result is needed.
    EXPECT_EQ(tl.status, ReadinessStatus::characterized);

    Fixture three;
    ErosiveCalibrationSummary three_firings = calibration(false);
    three_firings.test_ids.push_back("T-103");
    three.set("M-TL", ParamValues{{{"G_th", 900.0}, {"k_G", 0.002}}, {}}, P::fitted, three_firings);
    EXPECT_EQ(row(three.assess("M-TL"), "G_th").detail,
              "Fitted to T-101, T-102 and T-103 (0-0.4 s), residual 0.0123 on log P, 2026-11-02");

    Fixture exhausted;
    exhausted.set("M-TL", ParamValues{{{"G_th", 900.0}, {"k_G", 0.002}}, {}}, P::fitted, calibration(true));
    // The constants are present, but an exhausted calibration leaves them at caveat and holds the
    // status at can_predict, short of characterized.
    const ReadinessReport ex = exhausted.assess("M-TL");
    const InputRow& g = row(ex, "G_th");
    EXPECT_EQ(g.state, S::caveat);
    EXPECT_EQ(g.reasons, std::vector{R::calibration_exhausted});
    EXPECT_TRUE(g.detail->ends_with("Calibrate again, or with firings further apart in mass flux.")) << *g.detail;
    EXPECT_EQ(kinds(g), (std::vector{A::history, A::plan_test, A::how_do_i_get_this}));
    EXPECT_EQ(ex.status, ReadinessStatus::can_predict);

    Fixture fictitious;
    // Only the provenance differs from the calibrated fixture, so the caveat, the floor and the
    // notice follow from it.
    fictitious.set("M-TL", ParamValues{{{"G_th", 900.0}, {"k_G", 0.002}}, {}}, P::fictitious, calibration(false));
    const ReadinessReport fx = fictitious.assess("M-TL");
    EXPECT_EQ(row(fx, "k_G").state, S::caveat);
    EXPECT_EQ(row(fx, "k_G").reasons, std::vector{R::fictitious});
    EXPECT_EQ(fx.provenance_floor, P::fictitious);
    EXPECT_EQ(fx.notice, "FICTITIOUS TEST DATA: not measured, not for motor design or flight.");
}

TEST(Readiness, LenoirRobillardConstants) {
    // beta falls back to the registry default of 53 and gives two reasons: it comes from the
    // literature, and it is uncalibrated. The detail of alpha lists its inputs in the order of
    // alpha_from.
    Fixture none;
    const ReadinessReport plain = none.assess("M-LR");
    EXPECT_EQ(row(plain, "beta").state, S::caveat);
    EXPECT_EQ(row(plain, "beta").value, 53.0);
    EXPECT_EQ(row(plain, "beta").reasons, (std::vector{R::literature_default, R::uncalibrated}));
    EXPECT_EQ(row(plain, "alpha").state, S::met);
    EXPECT_EQ(row(plain, "alpha").detail,
              "Computed from Gas specific heat, Gas viscosity at chamber temperature, Prandtl number, Flame "
              "temperature, Burning-surface temperature, Solid propellant specific heat, Grain temperature at firing, "
              "Propellant density.");
    EXPECT_EQ(plain.status, ReadinessStatus::can_predict);  // a constant caveat alone does not lower it

    Fixture high;
    // 500 lies above the 20 to 200 band that the registry gives beta, so the row is missing even
    // though a set supplies a number.
    high.set("M-LR", ParamValues{{{"beta", 500.0}}, {}});
    const ReadinessReport h = high.assess("M-LR");
    EXPECT_EQ(row(h, "beta").state, S::missing);
    EXPECT_EQ(row(h, "beta").reasons, std::vector{R::outside_plausible});
    EXPECT_EQ(h.status, ReadinessStatus::not_ready);
    EXPECT_EQ(readiness_label(h.status, h.missing_count), "1 input needed before this model can run");

    Fixture alpha;
    // A finite alpha makes method_param_text answer "specified", which drops the six property rows
    // and T_initial that are asked for only when alpha is computed. rho_p is not in the list below
    // because it is required either way.
    alpha.set("M-LR", ParamValues{{{"alpha", 0.02}}, {}});
    const ReadinessReport a = alpha.assess("M-LR");
    for (auto key : {"T_flame", "cp_gas", "mu_gas", "Pr", "T_surface", "c_solid", "T_initial"})
        EXPECT_FALSE(has_row(a, key)) << key;
    EXPECT_EQ(row(a, "alpha").value, 0.02);
    EXPECT_EQ(row(a, "alpha").detail,
              "Supplied rather than computed, so the property inputs it would otherwise be computed from are not "
              "required.");

    Fixture text;
    // The mode says specified but no number comes with it. The text wins over inference, so alpha
    // is reported as not fitted instead of being computed.
    text.set("M-LR", ParamValues{{}, {{"alpha_mode", "specified"}}});
    EXPECT_EQ(row(text.assess("M-LR"), "alpha").reasons, std::vector{R::not_fitted});

    Fixture no_solid;
    no_solid.s.recorded.erase("c_solid");
    const InputRow& blocked = row(no_solid.assess("M-LR"), "alpha");
    EXPECT_EQ(blocked.state, S::blocked);
    EXPECT_EQ(blocked.detail,
              "Computed from the propellant's properties — blocked by Solid propellant specific heat. It is not "
              "something to enter.");
}

TEST(Readiness, RollUpNotesAndLabels) {
    // A count of zero gives no sentence about needed inputs, so the label falls back to the plain
    // status. Three takes the plural; LenoirRobillardConstants checks the singular.
    EXPECT_EQ(readiness_label(ReadinessStatus::not_ready, 0), "Not ready");
    EXPECT_EQ(readiness_label(ReadinessStatus::not_ready, 3), "3 inputs needed before this model can run");
    EXPECT_EQ(readiness_label(ReadinessStatus::can_predict_with_estimates, 0), "Can predict, with estimates");

    Fixture f;
    // M-MP has published constants, so an empty ParamValues is enough here and the status turns on
    // the validation results alone.
    f.set("M-MP", ParamValues{}, P::fitted);
    f.s.erosive_sets["M-MP"].validation = {{"T-1", 1, 1, 0, true}, {"T-2", 1, 1, 0, true}};
    EXPECT_EQ(f.assess("M-MP").status, ReadinessStatus::characterized);
    // One failure among two results is enough to lose characterized.
    f.s.erosive_sets["M-MP"].validation[1].pass = false;
    EXPECT_EQ(f.assess("M-MP").status, ReadinessStatus::can_predict);
    // An empty list must not pass as "nothing failed": without results the method is not
    // characterized.
    f.s.erosive_sets["M-MP"].validation.clear();
    EXPECT_EQ(f.assess("M-MP").status, ReadinessStatus::can_predict);

    // A passed validation characterizes M-MP above, but M-KG is provisional in the registry and
    // stays below that.
    f.set("M-KG", ParamValues{}, P::fitted);
    f.s.erosive_sets["M-KG"].validation = {{"T-1", 1, 1, 0, true}};
    const ReadinessReport kg = f.assess("M-KG");
    EXPECT_TRUE(kg.provisional);
    EXPECT_NE(kg.status, ReadinessStatus::characterized);

    EXPECT_EQ(f.assess("M-LR").class_note, requirements_for("M-LR")->classes_note);
    // kn_sugar is outside the class list of M-LR, so a warning goes in front of the registry note.
    // M-TL lists no classes, which means no restriction, and its note stays as it is.
    f.s.propellant_class = PropellantClass::kn_sugar;
    EXPECT_TRUE(f.assess("M-LR").class_note->starts_with("Not applicable to this propellant class. Developed on AP"));
    EXPECT_EQ(f.assess("M-TL").class_note, requirements_for("M-TL")->classes_note);

    Fixture own;
    // One synthetic value is enough to bring the notice, without an erosive set. A notice held by
    // the propellant then replaces it, although cstar is still synthetic.
    own.put("cstar", 1500.0, P::synthetic);
    EXPECT_EQ(own.assess("M-MP").notice, "FICTITIOUS TEST DATA: not measured, not for motor design or flight.");
    own.s.notice = "Demonstration propellant.";
    EXPECT_EQ(own.assess("M-MP").notice, "Demonstration propellant.");
}

TEST(Readiness, NoticeNamesTheSetInUseWhenTwoShareACode) {
    Fixture f;
    f.set("M-TL", ParamValues{{{"G_th", 900.0}, {"k_G", 0.002}}, {}});
    f.s.erosive_sets["M-TL"].sets_with_code = 2;
    EXPECT_EQ(f.assess("M-TL").notice,
              "The propellant holds 2 erosive sets for M-TL; Ketterly judges and predicts with the first of them and "
              "leaves the others unused.");
}

TEST(Readiness, AllMethodsInRegistryOrder) {
    Propellant p;
    p.name = "APCP test";
    p.density = 1700.0;
    const auto all = readiness_for_all_methods(p, gather_method_inputs(p, std::nullopt));
    std::vector<std::string_view> codes;
    for (const auto& m : all) codes.push_back(m.readiness.method);
    // M-SRV heads the registry but is not listed here. M-KG, at index 1, is the provisional
    // method, and computes is false for it.
    EXPECT_EQ(codes, (std::vector<std::string_view>{"M-LR", "M-KG", "M-MP", "M-MA", "M-TL"}));
    EXPECT_FALSE(all[1].computes);
    EXPECT_TRUE(all[0].computes);
    EXPECT_EQ(all[0].propellant_class, "ap_composite");
    EXPECT_EQ(all[4].status_label, "Not ready");
}

TEST(Readiness, LinkEscapesTheNameOfAPropellantWithoutId) {
    // Characters that would split the link are percent-encoded: / becomes %2F, ? becomes %3F and &
    // becomes %26. Left raw, the # would turn the rest, field query included, into a fragment.
    EXPECT_EQ(ombrant_field_link("AP/HTPB #2?x=1&y", "T_flame"),
              "ombrant://formulation/AP%2FHTPB%20%232%3Fx%3D1%26y/erosive?field=T_flame");
    // Encoding works on the UTF-8 bytes, so this one letter becomes two escapes.
    EXPECT_EQ(ombrant_field_link("Ø", "rho_p"), "ombrant://formulation/%C3%98/erosive?field=rho_p");
    Fixture f;
    // The key goes into the link, escaped like a name, though the fixture still has the name APCP
    // test.
    f.s.propellant_key = "my/prop";
    f.s.recorded.erase("mu_gas");
    EXPECT_EQ(row(f.assess("M-MP"), "mu_gas").actions[0].link,
              "ombrant://formulation/my%2Fprop/erosive?field=mu_gas");
}

// Two rows made by hand reach the edges of the format. The first has no value, provenance or
// detail, and those members are left out. The second relies on defaults, so the expected text also
// fixes them: role base, state met, empty lists.
TEST(ReadinessJson, CompactFormAndOmissions) {
    InputRow r;
    r.key = "Pr";
    r.label = "Prandtl number";
    r.symbol = "Pr";
    r.unit = "-";
    r.role = FieldRole::propellant;
    r.state = S::missing;
    r.reasons = {R::absent};
    RowAction estimate{A::use_estimate};
    estimate.estimator = "eucken";
    estimate.label = "Use \"this\"";
    r.actions = {estimate, RowAction{A::why_caveat}};
    r.help_id = "fields/Pr";
    InputRow v;
    v.key = "x";
    v.value = 300.0;
    v.provenance = P::measured;
    v.is_constant = true;
    RowAction nan_estimate{A::use_estimate};
    // JSON has no NaN, so it is written as null. An estimate with no value gives null as well,
    // while why_caveat writes no value member.
    nan_estimate.value = std::numeric_limits<double>::quiet_NaN();
    v.actions = {nan_estimate};

    MethodReadiness m;
    m.readiness.method = "M-MP";
    m.readiness.rows = {r, v};
    // The count is 2 although one row is missing: the writer puts out the number it is given and
    // does not recount.
    m.readiness.missing_count = 2;
    m.method_name = "Mukunda";
    m.headline = readiness_label(ReadinessStatus::not_ready, 2);
    m.status_label = "Not ready";
    m.propellant_class = "unknown";
    std::string out;
    write_readiness(m, out);
    EXPECT_EQ(out,
              R"({"readiness":{"method":"M-MP","status":"not_ready","rows":[)"
              R"({"key":"Pr","label":"Prandtl number","symbol":"Pr","unit":"-","role":"propellant","state":"missing",)"
              R"("reasons":["absent"],"blocked_by":[],"actions":[{"action":"use_estimate","estimator":"eucken",)"
              R"("label":"Use \"this\"","value":null},{"action":"why_caveat"}],"help_id":"fields/Pr",)"
              R"("is_constant":false},)"
              R"({"key":"x","label":"","symbol":"","unit":"","role":"base","value":300.0,"provenance":"measured",)"
              R"("state":"met","reasons":[],"blocked_by":[],"actions":[{"action":"use_estimate","estimator":"",)"
              R"("label":"","value":null}],"help_id":"","is_constant":true}],)"
              R"("missing_count":2,"provisional":false},"method_name":"Mukunda","method_summary":"",)"
              R"("computes":false,"headline":"2 inputs needed before this model can run","status_label":"Not ready",)"
              R"("propellant_class":"unknown"})");

    // The text above has no cautions member because the list was empty; once filled, it comes
    // last, after propellant_class.
    m.cautions = {"first", "second"};
    out.clear();
    write_readiness(m, out);
    EXPECT_TRUE(out.ends_with(R"("propellant_class":"unknown","cautions":["first","second"]})")) << out;
}

}  // namespace
}  // namespace ketterly
