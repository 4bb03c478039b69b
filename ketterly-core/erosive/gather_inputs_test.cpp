/*
 * Checks how a propellant record and an optional run become labelled inputs for an erosive model,
 * and how a method code resolves to a model with its settings. Except for the last test, which
 * checks the JSON text of a run, the cases start from the small record built by propellant(),
 * change part of it or pass a run, and inspect the result. Gathered data is read from three sides:
 * `inputs` has the plain numbers for the model, `supplied` keeps entered and recorded values apart
 * with their notes and provenance, and `run` has the grain temperature and ambient pressure. The
 * helpers build fresh objects on each call, so tests share no mutable state.
 */
#include "erosive/gather_inputs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/parse.hpp"
#include "prediction/resolve_method.hpp"

namespace ketterly {
namespace {

// NaN compares unequal to everything, itself included, so a result can't be checked against it
// with EXPECT_EQ. The tests look instead for the value's absence or for the default that replaces
// it.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Quantity quantity(double value, std::string unit, ProvenanceKind provenance) {
    Quantity q;
    q.value = value;
    q.unit = std::move(unit);
    q.provenance = provenance;
    return q;
}

// An AP composite whose gas and solid properties are stored as properties.
Propellant propellant() {
    Propellant p;
    p.name = "APCP test";
    p.density = 1700.0;
    p.gamma = 1.2;
    p.molar_mass = 25.0;
    // The same law as the one in ConditioningTemperatureOfTheBurnLaw, which restates this
    // coefficient in mm/s at a reference pressure.
    p.tabs = {BurnTab{5e-5, 0.35}};
    p.source = "lab sheet";
    p.properties["cp_gas"] = quantity(2000.0, "J/(kg K)", ProvenanceKind::computed);
    p.properties["T_flame"] = quantity(3000.0, "K", ProvenanceKind::computed);
    p.properties["T_surface"] = quantity(1000.0, "K", ProvenanceKind::measured);
    // Zero is a usable roughness, unlike a zero temperature, so the record has one to show that
    // gathering tests for presence and not for a non-zero value.
    p.properties["surface_roughness_m"] = quantity(0.0, "m", ProvenanceKind::measured);
    return p;
}

ErosiveSet set(std::string method, const char* params, ProvenanceKind provenance = ProvenanceKind::fitted) {
    ErosiveSet s;
    s.method = std::move(method);
    // The parse result is dereferenced without a test, so `params` must be valid JSON.
    s.params = *parse_json(params);
    s.provenance = provenance;
    return s;
}

TEST(GatherInputs, WithoutRunInputs) {
    const GatheredInputs g = gather_method_inputs(propellant(), std::nullopt);
    // With no run there is nothing entered; the values below come from the record or from
    // defaults.
    EXPECT_TRUE(g.supplied.entered.empty());
    EXPECT_EQ(g.run.T_initial.value, 298.15);
    EXPECT_EQ(g.run.T_initial.origin, ValueOrigin::default_);
    EXPECT_EQ(g.run.T_initial.provenance, ProvenanceKind::estimated);
    EXPECT_EQ(g.run.T_initial.note,
              "default: 298.15 K, room temperature, because neither the burn law nor this prediction says");
    // No design, so the ambient pressure is labelled as the default it is.
    EXPECT_EQ(g.run.P.value, 101325.0);
    EXPECT_EQ(g.run.P.origin, ValueOrigin::default_);
    EXPECT_TRUE(g.run.P.note->starts_with("default: 101325 Pa")) << *g.run.P.note;

    EXPECT_EQ(g.inputs.cp_gas, 2000.0);
    EXPECT_EQ(g.inputs.T_initial, 298.15);
    EXPECT_EQ(g.inputs.rho_p, 1700.0);
    // The record has no viscosity, and gathering leaves the gap open instead of filling in an
    // estimate.
    EXPECT_FALSE(g.inputs.mu_gas);
    // A roughness of exactly zero is gathered and reaches the model.
    EXPECT_EQ(g.inputs.surface_roughness_m, 0.0);
    const InputValue& cp = g.supplied.recorded.at("cp_gas");
    EXPECT_EQ(cp.note, "lab sheet");
    EXPECT_EQ(cp.provenance, ProvenanceKind::computed);
    EXPECT_EQ(cp.origin, ValueOrigin::recorded);
    // No gamma_gas property: the record's own gamma, of no known provenance.
    EXPECT_EQ(g.supplied.recorded.at("gamma").value, 1.2);
    EXPECT_EQ(g.supplied.recorded.at("gamma").provenance, ProvenanceKind::estimated);
    EXPECT_EQ(g.supplied.propellant_key, "APCP test");
    // propellant() sets no class, so this pins the class that gathering reports for such a record.
    EXPECT_EQ(g.supplied.propellant_class, PropellantClass::ap_composite);
}

TEST(GatherInputs, DesignAmbientPressureIsTheDesigns) {
    // The third argument is the design's ambient pressure. 85000 Pa differs from the 101325 Pa
    // default, so the two sources can't be confused.
    const GatheredInputs g = gather_method_inputs(propellant(), std::nullopt, 85000.0);
    EXPECT_EQ(g.run.P.value, 85000.0);
    EXPECT_EQ(g.run.P.note, "the design's ambient pressure");
    EXPECT_EQ(g.run.P.origin, ValueOrigin::recorded);
}

TEST(GatherInputs, Overrides) {
    RunIn run;
    // Rows hold key, value, provenance word and note. They cover a replaced record value, an
    // unusable number, a key entered twice, empty texts and the one key that also has a field of
    // its own in the run.
    run.overrides = {
        {"cp_gas", 2200.0, "measured", std::nullopt},
        {"mu_gas", nan, "measured", "ignored"},
        {"T_flame", 3000.0, "computed", "first"},
        {"T_flame", 3100.0, "Measured", std::nullopt},
        {"Pr", 0.7, "", ""},
        {"T_initial", 250.0, "measured", std::nullopt},
    };
    const GatheredInputs g = gather_method_inputs(propellant(), run);
    // The entered 2200 beats the recorded 2000 in the numbers the model sees.
    EXPECT_EQ(g.inputs.cp_gas, 2200.0);
    EXPECT_FALSE(g.inputs.mu_gas);  // a NaN override is dropped
    EXPECT_FALSE(g.supplied.entered.contains("mu_gas"));
    // The later override wins whole; "Measured" is no provenance word.
    const InputValue& flame = g.supplied.entered.at("T_flame");
    EXPECT_EQ(flame.value, 3100.0);
    EXPECT_EQ(flame.provenance, ProvenanceKind::estimated);
    // The standard note, not "first": nothing of the earlier T_flame row is merged into the later
    // one.
    EXPECT_EQ(flame.note, "entered in Ketterly for this prediction");
    EXPECT_EQ(flame.origin, ValueOrigin::entered);
    EXPECT_EQ(g.inputs.T_flame, 3100.0);
    // An empty note stays empty; an empty provenance is an estimate.
    EXPECT_EQ(g.supplied.entered.at("Pr").note, "");
    EXPECT_EQ(g.supplied.entered.at("Pr").provenance, ProvenanceKind::estimated);
    // A T_initial override lands in `entered` only.
    EXPECT_EQ(g.supplied.entered.at("T_initial").value, 250.0);
    // The run's own `t_initial` is unset here, so this stays at the default. A caller who wants
    // the model to use 250 K must set that field, as the next test does.
    EXPECT_EQ(g.run.T_initial.value, 298.15);
    EXPECT_EQ(g.inputs.T_initial, 298.15);
}

TEST(GatherInputs, GrainTemperatureOfTheRun) {
    struct Case {
        std::optional<double> t_initial;
        bool measured;
        double expected;
        ValueOrigin origin;
        const char* note;
    };
    // Zero, negative and NaN temperatures fall back to 298.15 K. The origin then reads as default
    // even where the run says "measured", so a fallback is never passed off as a measurement.
    const Case cases[] = {
        {290.0, true, 290.0, ValueOrigin::measured_at_firing, "measured for this firing"},
        {290.0, false, 290.0, ValueOrigin::entered, "entered conditioning temperature"},
        {0.0, true, 298.15, ValueOrigin::default_, nullptr},
        {-4.0, true, 298.15, ValueOrigin::default_, nullptr},
        {nan, false, 298.15, ValueOrigin::default_, nullptr},
    };
    for (const auto& c : cases) {
        RunIn run;
        run.t_initial = c.t_initial;
        run.t_initial_measured = c.measured;
        const GatheredInputs g = gather_method_inputs(propellant(), run);
        EXPECT_EQ(g.run.T_initial.value, c.expected);
        EXPECT_EQ(g.run.T_initial.origin, c.origin);
        // A null note means the wording isn't checked in that row; WithoutRunInputs already pins
        // the default's text.
        if (c.note) { EXPECT_EQ(g.run.T_initial.note, c.note); }
    }
}

TEST(GatherInputs, ConditioningTemperatureOfTheBurnLaw) {
    for (double t : {288.0, 0.0, -1.0, nan}) {
        Propellant p = propellant();
        BurnRateLaw law;
        law.n = 0.35;
        law.p_ref_Pa = 1e6;
        // Converts the tab's coefficient to mm/s at 1 MPa: 1e6^0.35 is about 125.9, times 5e-5
        // gives 0.00629 m/s, or 6.29 mm/s.
        law.a_mm_s = 5e-5 * std::pow(1e6, 0.35) * 1000.0;
        law.T_conditioning_K = t;
        law.active = true;
        p.burn_rate_laws = {law};
        const GatheredInputs g = gather_method_inputs(p, std::nullopt);
        // NaN fails this comparison and so lands in the fallback branch with 0 and -1.
        if (t == 288.0) {
            EXPECT_EQ(g.run.T_initial.value, 288.0);
            EXPECT_EQ(g.run.T_initial.note, "default: the temperature the burn law's grains were conditioned at");
        } else {
            EXPECT_EQ(g.run.T_initial.value, 298.15) << t;
        }
    }
}

TEST(GatherInputs, UnusableValuesAreNotGathered) {
    Propellant p = propellant();
    // Negative, so it is dropped, where the fixture's exact zero is kept.
    p.properties["surface_roughness_m"] = quantity(-1e-6, "m", ProvenanceKind::measured);
    p.properties["c_solid"] = quantity(1300.0, "J/(kg K)", ProvenanceKind::unknown);
    p.source.clear();
    p.density = 0.0;
    const GatheredInputs g = gather_method_inputs(p, std::nullopt);
    EXPECT_FALSE(g.supplied.recorded.contains("surface_roughness_m"));
    EXPECT_FALSE(g.inputs.surface_roughness_m);
    // Unknown provenance is gathered as an estimate; an empty source gives no note.
    EXPECT_EQ(g.supplied.recorded.at("c_solid").provenance, ProvenanceKind::estimated);
    EXPECT_FALSE(g.supplied.recorded.at("c_solid").note);
    // The record's density reaches the model unchecked.
    EXPECT_FALSE(g.supplied.recorded.contains("rho_p"));
    EXPECT_EQ(g.inputs.rho_p, 0.0);
}

TEST(GatherInputs, ParticleSizesCountIngredientLines) {
    // Builds one ingredient line per inner list and one grade per size in it, in microns, then
    // returns the recorded values. An empty optional stands for a grade with no recorded size.
    auto with_lines = [](std::vector<std::vector<std::optional<double>>> lines) {
        Propellant p = propellant();
        Composition c;
        for (const auto& microns : lines) {
            CompIngredient ingredient;
            for (auto m : microns) ingredient.grades.push_back(GradeFraction{"g", 50.0, m});
            c.ingredients.push_back(ingredient);
        }
        p.composition = c;
        return gather_method_inputs(p, std::nullopt).supplied.recorded;
    };
    // Missing, zero and negative sizes don't count, and with no usable size there is no entry at
    // all rather than a count of zero.
    EXPECT_FALSE(with_lines({{std::nullopt, 0.0}, {-5.0}}).contains("particles"));
    // One good grade is enough for its line to count, and the second line has only a zero, so the
    // total is 1.
    const auto one = with_lines({{std::nullopt, 200.0}, {0.0}});
    EXPECT_EQ(one.at("particles").note, "1 ingredient line with a recorded particle size");
    // The entry has no number; its note carries the count.
    EXPECT_FALSE(one.at("particles").value);
    EXPECT_EQ(one.at("particles").provenance, ProvenanceKind::literature);
    // Three usable sizes on two lines give 2, because lines are counted and not grades.
    EXPECT_EQ(with_lines({{200.0}, {10.0, 400.0}}).at("particles").note,
              "2 ingredient lines with a recorded particle size");
}

// Readiness and the prediction must judge and run the same constants, so both
// take the first set of a method code.
TEST(GatherInputs, FirstSetOfAMethodCodeServesBothGatheringAndResolution) {
    Propellant p = propellant();
    p.erosive_sets = {set("M-TL", R"({"G_th":900,"k_G":0.002})"),
                      set("M-LR", R"({"beta":60})", ProvenanceKind::unknown),
                      set("M-TL", R"({"G_th":1200,"k_G":0.004})")};
    const GatheredInputs g = gather_method_inputs(p, std::nullopt);
    const ErosiveSetSummary& tl = g.supplied.erosive_sets.at("M-TL");
    EXPECT_EQ(tl.params.numbers.at("G_th"), 900.0);
    // Both M-TL sets are counted although only the first one's constants are used, so the
    // duplicate stays visible.
    EXPECT_EQ(tl.sets_with_code, 2u);
    // An unknown provenance on a set becomes fictitious, whereas on a property it becomes an
    // estimate.
    EXPECT_EQ(g.supplied.erosive_sets.at("M-LR").provenance, ProvenanceKind::fictitious);

    auto resolved = resolve_erosive_method(p, "M-TL", std::nullopt, std::nullopt);
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_EQ(resolved->settings.params.numbers.at("G_th"), 900.0);
}

TEST(ResolveErosiveMethod, CodesAndParameters) {
    Propellant p = propellant();
    p.erosive_sets = {set("M-TL", R"({"G_th":900,"k_G":1.5,"mode":"x","bad":null})")};

    // Codes are matched with case, so the lower-case form of a real code is refused.
    auto unknown = resolve_erosive_method(p, "m-lr", std::nullopt, std::nullopt);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "Ketterly has no method m-lr. The ones it can compute are in Help, Erosive Burning.");

    // No set for the method: only the caller's members.
    auto ma = resolve_erosive_method(p, "M-MA", *parse_json(R"({"kappa":0.5})"), std::nullopt);
    ASSERT_TRUE(ma);
    EXPECT_EQ(ma->settings.params.numbers, (std::map<std::string, double>{{"kappa", 0.5}}));
    EXPECT_TRUE(ma->settings.params.texts.empty());

    // The caller's members are laid over the set's: k_G 2 replaces 1.5, the null G_th leaves 900
    // in place, alpha_mode joins mode, and the boolean, array and object are dropped, as is the
    // set's own null.
    auto tl = resolve_erosive_method(
        p, "M-TL",
        *parse_json(R"({"k_G":2,"alpha_mode":"specified","G_th":null,"x":true,"y":[1],"z":{"a":1}})"),
        RunIn{290.0, true, {}});
    ASSERT_TRUE(tl) << tl.error();
    EXPECT_EQ(tl->model->descriptor().code, "M-TL");
    const PredictionSettings& s = tl->settings;
    EXPECT_EQ(s.method, "M-TL");
    EXPECT_EQ(s.params.numbers, (std::map<std::string, double>{{"G_th", 900.0}, {"k_G", 2.0}}));
    EXPECT_EQ(s.params.texts, (std::map<std::string, std::string>{{"alpha_mode", "specified"}, {"mode", "x"}}));
    // The run's temperature is gathered during resolution, so the settings are ready for the model
    // without a separate gathering call.
    EXPECT_EQ(s.inputs.T_initial, 290.0);
    EXPECT_FALSE(s.port_length);
    // Neither the call nor the set gives these three, so they pin the defaults of the settings.
    EXPECT_EQ(s.caution_flux, 700.0);
    EXPECT_EQ(s.settle_tolerance, 1e-10);
    EXPECT_EQ(s.pass_limit, 50u);
}

TEST(ErosiveInputsValue, MembersInNameOrderAndNullsForWhatIsNotANumber) {
    RunIn run{std::nullopt, true, {{"cp_gas", 2000.0, "measured", std::nullopt}, {"Pr", nan, "", "n"}}};
    // Members are sorted by name but the overrides keep their entry order: sorted by key, "Pr"
    // would come before "cp_gas". JSON has no NaN, so it is written as null.
    EXPECT_EQ(erosive_inputs_to_value(run).dump(),
              R"({"overrides":[{"key":"cp_gas","note":null,"provenance":"measured","value":2000.0},)"
              R"({"key":"Pr","note":"n","provenance":"","value":null}],"t_initial":null,"t_initial_measured":true})");
}

}  // namespace
}  // namespace ketterly
