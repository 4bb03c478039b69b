/*
 * These tests pin down how a research card and a propellant turn into rows, an availability and a
 * can-compute answer, down to the exact sentences the user reads. Most start from one fully
 * characterized propellant, spoil or add a single thing, assess it against a card and look up the
 * affected row by its input. The larger tests drive this from tables of cases, where an empty
 * expected text stands for a satisfied row. Because messages are compared whole, changing a word
 * of the wording means changing it here too. The last tests check the JSON that the page receives.
 */
#include "eb/research_eligibility.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>

#include "json/write.hpp"

namespace ketterly {
namespace {

Quantity quantity(double value, const char* unit) {
    Quantity q;
    q.value = value;
    q.unit = unit;
    q.provenance = ProvenanceKind::measured;
    return q;
}

// The size is marked as given by the user, the basis the size check accepts. Cases about an
// inferred, unrecorded or unknown size change this field on the returned grade.
GradeFraction grade(const char* label, double percent, double microns) {
    return {label, percent, microns, SizeBasis::user};
}

// Marks the grades complete, which the size check demands along with a total near 100. The 70
// percent is the share of the whole ingredient, separate from the percentages of the grades, which
// are counted within the line.
CompIngredient ap_line(const char* name, std::vector<GradeFraction> grades) {
    CompIngredient line;
    line.name = name;
    line.percent = 70;
    line.role = "oxidizer";
    line.grades = std::move(grades);
    line.grades_complete = true;
    return line;
}

// An AP composite that carries everything any of the four cards asks for.
Propellant characterized() {
    // No erosive set, burn-rate law or T_initial is set here. The constants row and the grain
    // temperature therefore start from their defaults, and a test that wants a recorded value has
    // to add it.
    Propellant p;
    p.name = "Test AP";
    p.density = 1750;
    p.tabs = {BurnTab{5e-5, 0.35}};
    p.gamma = 1.2;
    p.molar_mass = 25;
    p.chamber_t = 2900;
    // Only the chamber station is filled; the other two stay empty, and the gas rows are still
    // satisfied, so they depend on the chamber alone.
    p.gas = Gas{GasStation{8.5e-5, 0.25, 0.72, 1900, 24.5, 0.3}, std::nullopt, std::nullopt};
    Composition c;
    c.basis = "mass_percent";
    c.ingredients = {ap_line("Ammonium perchlorate", {grade("200 um", 60, 200), grade("20 um", 40, 20)})};
    c.binder = Binder{"HTPB R45", true};
    c.bonding_agent.status = BondingStatus::present;
    p.composition = c;
    p.properties["T_surface"] = quantity(850, "K");
    p.properties["c_solid"] = quantity(1250, "J/(kg K)");
    return p;
}

// The id must name a registered card, since the pointer is dereferenced straight after the check.
// The check is an EXPECT because the fatal ASSERT macros can be used only in functions that return
// void.
const ResearchModelCard& card(std::string_view id) {
    const ResearchModelCard* found = research_model_card(id);
    EXPECT_NE(found, nullptr) << id;
    return *found;
}

// Hands back a reference into the checks of the given result, so that result must outlive its use.
// Passing a temporary works only within a single expression, as when the kind is read or the text
// is built at once.
const EligibilityRow& row(const Eligibility& e, ResearchInput input) {
    for (const auto& r : e.checks)
        if (r.input == input) return r;
    ADD_FAILURE() << "no row " << research_input_word(input);
    // Static, so the reference stays valid after the return when no row matches. The test has
    // already been marked as failed by then and can run on to report more.
    static const EligibilityRow none{};
    return none;
}

// Joins kind and message so that one comparison covers both, for instance "missing: No propellant
// density." A row with the right words but the wrong kind fails too.
std::string said(const EligibilityRow& r) { return std::string(check_kind_word(r.kind)) + ": " + r.message; }

TEST(ResearchEligibility, MukundaPaulWithBurnLawDensityAndViscosityCanCompute) {
    Propellant p;
    p.density = 1800;
    p.tabs = {BurnTab{4e-5, 0.4}};
    // Only the viscosity is filled in; the zeros after it do no harm because this card asks for
    // viscosity alone. A card that asks for gas transport would turn down the zero conductivity.
    p.gas = Gas{GasStation{8e-5, 0, 0, 0, 0, 0}, std::nullopt, std::nullopt};
    const Eligibility e = assess_research_eligibility(card("mukunda_paul"), p);
    EXPECT_EQ(e.model, "mukunda_paul");
    ASSERT_EQ(e.checks.size(), 3u);
    for (const auto& r : e.checks) {
        EXPECT_EQ(r.kind, CheckKind::satisfied) << said(r);
        // With every row of this card counting as characterization, a gap in any of them gives
        // characterization_missing rather than model_inputs_missing, as the second half of the
        // test shows.
        EXPECT_TRUE(r.characterization);
    }
    EXPECT_EQ(e.availability, Availability::inputs_complete);
    EXPECT_TRUE(e.can_compute);

    // Without the gas record the characterization is what is missing.
    p.gas.reset();
    const Eligibility without = assess_research_eligibility(card("mukunda_paul"), p);
    EXPECT_EQ(without.availability, Availability::characterization_missing);
    EXPECT_FALSE(without.can_compute);
}

TEST(ResearchEligibility, KingIsDocumentedOnlyAndNeverComputes) {
    // Even a propellant with every input leaves can_compute false here. Complete inputs and the
    // ability to compute are separate answers: the first comes from the rows, the second also
    // depends on the card's status.
    const Eligibility e = assess_research_eligibility(card("king"), characterized());
    EXPECT_EQ(card("king").status, CardStatus::documented_only);
    EXPECT_EQ(e.availability, Availability::inputs_complete);
    EXPECT_FALSE(e.can_compute);
    EXPECT_EQ(said(row(e, ResearchInput::model_constants)),
              "info: M-KG is provisional: its form has not been checked against its source, so its constants are a "
              "provisional reading and Ketterly computes nothing for it. There is nothing for you to supply.");
    // The bonding-agent requirement rests on the project's own basis, not on the default of
    // published, and the row has to carry that over from the card.
    EXPECT_EQ(row(e, ResearchInput::bonding_agent_status).basis, RequirementBasis::project);
}

TEST(ResearchEligibility, LenoirRobillardConstantsAndGrainTemperature) {
    // With no erosive set on the propellant, beta falls back to 53, which gives a caveat and not a
    // missing row, so the model may still run.
    Propellant p = characterized();
    const Eligibility e = assess_research_eligibility(card("lenoir_robillard"), p);
    EXPECT_EQ(said(row(e, ResearchInput::model_constants)),
              "caveat: beta is at its published default of 53, which is not calibrated for this propellant. The "
              "prediction runs and says so.");
    EXPECT_EQ(said(row(e, ResearchInput::initial_grain_temperature)),
              "caveat: Grain temperature at firing defaulted to 298.15 K. It is a run condition, not a propellant "
              "property: set it on this prediction, or record it per test in Tamsel.");
    // Caveats do not hold the model back.
    EXPECT_EQ(e.availability, Availability::inputs_complete);
    EXPECT_TRUE(e.can_compute);

    // A set of another method does not count; a finite beta of M-LR does.
    ErosiveSet other;
    other.method = "M-TL";
    other.params = Json{{"beta", 60.0}};
    p.erosive_sets.push_back(other);
    EXPECT_EQ(row(assess_research_eligibility(card("lenoir_robillard"), p), ResearchInput::model_constants).kind,
              CheckKind::caveat);
    ErosiveSet lr;
    lr.method = "M-LR";
    // A beta held as text is not a number, so the set counts as giving none and the row stays at
    // the caveat for the default of 53.
    lr.params = Json{{"beta", "sixty"}};
    p.erosive_sets.push_back(lr);
    EXPECT_EQ(row(assess_research_eligibility(card("lenoir_robillard"), p), ResearchInput::model_constants).kind,
              CheckKind::caveat);
    // The same set with a numeric 60 now clears the caveat. It is second in the list, behind the
    // M-TL set, so the lookup has to go by method code and not by position. No calibration record
    // is attached, and beta does not need one.
    p.erosive_sets.back().params = Json{{"beta", 60.0}};
    EXPECT_EQ(said(row(assess_research_eligibility(card("lenoir_robillard"), p), ResearchInput::model_constants)),
              "info: M-LR needs nothing calibrated for this propellant: its constants are published with the method.");
}

TEST(ResearchEligibility, GrainTemperatureTakesTheRecordElseTheDefault) {
    struct Case {
        const char* name;
        std::function<void(Propellant&)> change;
        // Held as text because the row prints two decimals: 288.7 must read "288.70" and 305 must
        // read "305.00".
        const char* kelvin;
        bool recorded;
    };
    // Only the active flag and the conditioning temperature vary between cases; the burn-rate
    // numbers are fixed because the grain temperature does not depend on them.
    auto law = [](bool active, std::optional<double> conditioning) {
        BurnRateLaw l;
        l.a_mm_s = 5, l.n = 0.35, l.p_ref_Pa = 1e6, l.active = active, l.T_conditioning_K = conditioning;
        return l;
    };
    // The cases walk the order of precedence: a positive T_initial, then the active law, then
    // 298.15 K. A T_initial of 0 K is passed over as if absent. In the case with two laws the
    // inactive one at 250 K stands first, so code that simply took the first law would give the
    // wrong answer.
    const Case cases[] = {
        {"nothing recorded", [](Propellant&) {}, "298.15", false},
        {"recorded property", [](Propellant& p) { p.properties["T_initial"] = quantity(288.7, "K"); }, "288.70", true},
        {"property not positive", [](Propellant& p) { p.properties["T_initial"] = quantity(0, "K"); }, "298.15",
         false},
        {"active law's conditioning", [&](Propellant& p) { p.burn_rate_laws = {law(false, 250), law(true, 305)}; },
         "305.00", true},
        {"inactive law only", [&](Propellant& p) { p.burn_rate_laws = {law(false, 250)}; }, "298.15", false},
        {"property before law",
         [&](Propellant& p) {
             // Both sources are present and disagree, 305 K from the law and 290 K from the
             // property; the property has to win.
             p.burn_rate_laws = {law(true, 305)};
             p.properties["T_initial"] = quantity(290, "K");
         },
         "290.00", true},
    };
    for (const auto& c : cases) {
        Propellant p = characterized();
        c.change(p);
        // Asked of the function directly, because the flag is the only way to tell a recorded
        // temperature from the default.
        EXPECT_EQ(grain_temperature_at_firing(p).recorded, c.recorded) << c.name;
        const Eligibility e = assess_research_eligibility(card("ma_2020"), p);
        const auto& r = row(e, ResearchInput::initial_grain_temperature);
        // A recorded temperature does not turn the row into a satisfied one. It remains a caveat,
        // since the temperature belongs to the run and not to the propellant.
        EXPECT_EQ(r.kind, CheckKind::caveat) << c.name;
        EXPECT_EQ(r.basis, RequirementBasis::project) << c.name;
        // The row reads the same for a recorded temperature as for the default.
        EXPECT_EQ(r.message, std::string("Grain temperature at firing defaulted to ") + c.kelvin +
                                 " K. It is a run condition, not a propellant property: set it on this prediction, "
                                 "or record it per test in Tamsel.")
            << c.name;
    }
}

TEST(ResearchEligibility, ApSizeDistributionRules) {
    struct Case {
        const char* name;
        std::vector<CompIngredient> lines;
        const char* expected;  // empty: satisfied
    };
    auto two = [](double first, double second) {
        return std::vector{ap_line("AP", {grade("coarse", first, 200), grade("fine", second, 20)})};
    };
    // Changes the basis of the fine grade only. The coarse grade stays good and the total stays at
    // 100, so the message must come from the one altered grade and name it.
    auto basis = [](SizeBasis b) {
        auto g = grade("fine", 40, 20);
        g.size_basis = b;
        return std::vector{ap_line("AP", {grade("coarse", 60, 200), g})};
    };
    auto unmarked = two(60, 40);
    // The grades still add up to 100, yet the row must be invalid: a sum alone does not show that
    // the list of grades is whole.
    unmarked[0].grades_complete.reset();
    auto no_size = two(60, 40);
    no_size[0].grades[1].microns.reset();
    CompIngredient binder_only;
    binder_only.name = "HTPB";
    // The total may be off by half a percent: 60 + 40.4 = 100.4 passes, while 60 + 39.4 = 99.4 is
    // off by 0.6 and fails. A grade at 0 percent is reported as such, ahead of the total of 60 it
    // would cause. The chemical is recognised whatever the case of its letters and with words
    // after it. With two AP lines, the message adds the name of the line at fault.
    const Case cases[] = {
        {"60 and 40.4 within half a percent", two(60, 40.4), ""},
        {"60 and 39.4 are not", two(60, 39.4), "invalid: AP size fractions do not total 100% (they total 99.4%)."},
        {"not marked complete", unmarked, "invalid: AP size fractions do not total 100% (they total 100.0%)."},
        {"a grade without a percentage", two(60, 0),
         "invalid: AP size fraction \"fine\" has no usable percentage."},
        {"a grade without a size", no_size, "missing: AP size fraction \"fine\" has no particle size recorded."},
        {"size unrecorded", basis(SizeBasis::unrecorded),
         "missing: AP size fraction \"fine\" has no particle size recorded."},
        {"size inferred", basis(SizeBasis::inferred),
         "invalid: The size of AP fraction \"fine\" was read from its free-text label, so it is a guess at what was "
         "meant. Type the size in Ombrant, or use a library grade entry."},
        {"size basis unknown", basis(SizeBasis::unknown),
         "invalid: The size of AP fraction \"fine\" has a basis Ketterly does not recognise; update Ketterly."},
        {"no grades", {ap_line("Ammonium Perchlorate 90u", {})},
         "missing: AP particle-size distribution missing. Split the AP into its grades on Ombrant's Batch Sheet, or "
         "list each grade as its own ingredient."},
        {"second of two lines without grades",
         {ap_line("Ammonium perchlorate coarse", {grade("400 um", 100, 400)}), ap_line("ammonium perchlorate fine", {})},
         "missing: AP particle-size distribution missing (ammonium perchlorate fine). Split the AP into its grades on "
         "Ombrant's Batch Sheet, or list each grade as its own ingredient."},
        {"no AP at all", {binder_only},
         "invalid: This propellant has no ammonium perchlorate, and this model is for AP composite propellants."},
    };
    for (const auto& c : cases) {
        Propellant p = characterized();
        // Only the ingredient list is replaced. Binder and bonding agent are separate members of
        // the composition and keep their good values.
        p.composition->ingredients = c.lines;
        // "AP" alone is not recognised: lines name the chemical.
        for (auto& line : p.composition->ingredients)
            if (line.name == "AP") line.name = "Ammonium Perchlorate";
        const Eligibility e = assess_research_eligibility(card("king"), p);
        const auto& r = row(e, ResearchInput::ap_size_distribution);
        if (std::string(c.expected).empty())
            EXPECT_EQ(r.kind, CheckKind::satisfied) << c.name << ": " << r.message;
        else
            EXPECT_EQ(said(r), c.expected) << c.name;
    }
}

TEST(ResearchEligibility, CompositionBinderAndBondingAgent) {
    using I = ResearchInput;
    // Three rows share this text, since without a composition none of AP sizes, binder or bonding
    // agent can be judged. An unknown basis likewise spoils all three at once, as invalid instead
    // of missing.
    const std::string no_composition =
        "missing: This propellant carries no composition. Ombrant 0.43.0 and later export it; publish the propellant "
        "again from Ombrant and reload it.";
    const std::string basis = "invalid: The composition is given as \"volume_percent\", which Ketterly does not "
                              "understand; update Ketterly.";
    struct Case {
        const char* name;
        std::function<void(Propellant&)> change;
        std::array<std::string, 3> ap_binder_bonding;  // empty: satisfied
    };
    // A bonding agent recorded as none satisfies its row, because a known absence is an answer;
    // unrecorded is the gap. A binder name made only of a space and a tab counts as missing, with
    // a shorter message than when there is no binder at all. A binder that is named but
    // unconfirmed is invalid.
    const Case cases[] = {
        {"no composition", [](Propellant& p) { p.composition.reset(); },
         {no_composition, no_composition, no_composition}},
        {"another basis", [](Propellant& p) { p.composition->basis = "volume_percent"; }, {basis, basis, basis}},
        {"no binder", [](Propellant& p) { p.composition->binder.reset(); },
         {"", "missing: Binder identity unknown: name the binder on Ombrant's curative calculator.", ""}},
        {"blank binder", [](Propellant& p) { p.composition->binder = Binder{" \t", true}; },
         {"", "missing: Binder identity unknown.", ""}},
        {"binder not confirmed", [](Propellant& p) { p.composition->binder->confirmed = false; },
         {"",
          "invalid: The binder, HTPB R45, was picked by Ombrant as the one ingredient classed as a binder; nobody "
          "confirmed it. Name it on Ombrant's curative calculator.",
          ""}},
        {"no bonding agent", [](Propellant& p) { p.composition->bonding_agent.status = BondingStatus::none; },
         {"", "", ""}},
        {"bonding agent unrecorded",
         [](Propellant& p) { p.composition->bonding_agent.status = BondingStatus::unrecorded; },
         {"", "",
          "missing: Bonding-agent status unknown: nobody recorded whether there is one. In Ombrant, list the bonding "
          "agent, or tick that there is none."}},
        {"bonding agent unknown", [](Propellant& p) { p.composition->bonding_agent.status = BondingStatus::unknown; },
         {"", "", "invalid: The bonding-agent status has a value Ketterly does not recognise; update Ketterly."}},
    };
    for (const auto& c : cases) {
        Propellant p = characterized();
        c.change(p);
        const Eligibility e = assess_research_eligibility(card("king"), p);
        // Keep this order in step with the expected array of each case, because the same index
        // picks the input and its text.
        const I inputs[] = {I::ap_size_distribution, I::binder_identity, I::bonding_agent_status};
        bool any = false;
        for (size_t i = 0; i < 3; ++i) {
            const auto& r = row(e, inputs[i]);
            any = any || !c.ap_binder_bonding[i].empty();
            if (c.ap_binder_bonding[i].empty())
                EXPECT_EQ(r.kind, CheckKind::satisfied) << c.name << " " << i << ": " << r.message;
            else
                EXPECT_EQ(said(r), c.ap_binder_bonding[i]) << c.name << " " << i;
        }
        // One gap is enough, whether missing or invalid, to make the characterization incomplete.
        // The info row for the constants of this card does not count as a gap, so a case with no
        // expected text must come out complete.
        EXPECT_EQ(e.availability, any ? Availability::characterization_missing : Availability::inputs_complete)
            << c.name;
    }
}

TEST(ResearchEligibility, ChamberGasRules) {
    using I = ResearchInput;
    const std::string no_gas =
        "missing: Required thermophysical properties unavailable: this propellant has no gas transport properties. "
        "Ombrant 0.42.0 and later export them; publish the propellant again from Ombrant and reload it.";
    const std::string no_chamber =
        "missing: Required thermophysical properties unavailable: Ombrant sent no chamber values for this propellant.";
    const std::string bad = "invalid: A chamber gas property is not a usable number.";
    // A card asking for all three gas inputs, for the test alone.
    constexpr std::array<CardRequirement, 3> gas_inputs{
        {{I::gas_transport}, {I::gas_composition}, {I::gas_viscosity}}};
    // The assessment takes any card, so this one is built on the spot. It has no method code and
    // is documented only, which keeps can_compute false even for the case whose inputs are all in
    // order.
    ResearchModelCard gas_card{"gas", std::nullopt, "Gas", "", {}, {}, gas_inputs, {}, CardStatus::documented_only};
    struct Case {
        const char* name;
        std::function<void(Propellant&)> change;
        std::array<std::string, 3> transport_composition_viscosity;
    };
    // Each row judges only the numbers it needs. A NaN viscosity spoils both transport and
    // viscosity, a zero conductivity only transport, and a bad gas molar mass only composition.
    // The condensed fraction may be 0 but not 1, since at 1 no gas would be left.
    const Case cases[] = {
        {"complete", [](Propellant&) {}, {"", "", ""}},
        {"no gas record", [](Propellant& p) { p.gas.reset(); }, {no_gas, no_gas, no_gas}},
        {"no chamber station", [](Propellant& p) { p.gas->chamber.reset(); }, {no_chamber, no_chamber, no_chamber}},
        {"conductivity zero", [](Propellant& p) { p.gas->chamber->conductivity = 0; }, {bad, "", ""}},
        {"viscosity NaN", [](Propellant& p) { p.gas->chamber->viscosity = std::nan(""); }, {bad, "", bad}},
        {"condensed fraction 1", [](Propellant& p) { p.gas->chamber->condensed_mass_fraction = 1; }, {"", bad, ""}},
        {"no condensed products", [](Propellant& p) { p.gas->chamber->condensed_mass_fraction = 0; }, {"", "", ""}},
        {"gas molar mass negative", [](Propellant& p) { p.gas->chamber->gas_molar_mass = -24; }, {"", bad, ""}},
    };
    for (const auto& c : cases) {
        Propellant p = characterized();
        c.change(p);
        const Eligibility e = assess_research_eligibility(gas_card, p);
        // Fatal on a mismatch, because the loop below indexes the checks. The index also serves as
        // the input's position, which holds as long as the rows follow the order of the card's
        // requirements.
        ASSERT_EQ(e.checks.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const std::string& expected = c.transport_composition_viscosity[i];
            if (expected.empty())
                EXPECT_EQ(e.checks[i].kind, CheckKind::satisfied) << c.name << " " << i;
            else
                EXPECT_EQ(said(e.checks[i]), expected) << c.name << " " << i;
        }
        EXPECT_FALSE(e.can_compute) << c.name;  // no method code
    }
}

TEST(ResearchEligibility, MaModelInputsAndTheirAvailability) {
    Propellant p = characterized();
    const Eligibility complete = assess_research_eligibility(card("ma_2020"), p);
    EXPECT_EQ(complete.availability, Availability::inputs_complete);
    EXPECT_TRUE(complete.can_compute);

    p.properties.erase("T_surface");
    // A negative specific heat is reported as missing, not as invalid, just as if it had never
    // been entered.
    p.properties["c_solid"] = quantity(-1, "J/(kg K)");
    const Eligibility gaps = assess_research_eligibility(card("ma_2020"), p);
    EXPECT_EQ(said(row(gaps, ResearchInput::surface_temperature)),
              "missing: Burning-surface temperature not recorded. Enter it in Ombrant under Erosive Burning, Solid "
              "thermal properties, with where the value came from; or enter it here as an override for this "
              "prediction. The AP-composite class default is about 1000 K.");
    EXPECT_EQ(row(gaps, ResearchInput::solid_specific_heat).kind, CheckKind::missing);
    // This input belongs to the model and not to the characterization, which is why the gaps here
    // lead to model_inputs_missing.
    EXPECT_FALSE(row(gaps, ResearchInput::solid_specific_heat).characterization);
    EXPECT_EQ(gaps.availability, Availability::model_inputs_missing);
    EXPECT_FALSE(gaps.can_compute);

    // A characterization gap outranks the model's own.
    p.density = 0;
    // The gaps in surface temperature and specific heat from above are still in place, so both
    // sorts of gap exist together when the ranking is tested. An infinite n makes the law invalid,
    // whereas a density of zero counts as missing.
    p.tabs = {BurnTab{5e-5, std::numeric_limits<double>::infinity()}};
    const Eligibility worse = assess_research_eligibility(card("ma_2020"), p);
    EXPECT_EQ(said(row(worse, ResearchInput::density)), "missing: No propellant density.");
    EXPECT_EQ(said(row(worse, ResearchInput::burn_law)),
              "invalid: The burn law has an a or n that is not a usable number.");
    EXPECT_EQ(worse.availability, Availability::characterization_missing);
    // With no burn-rate range left, the law is missing and no longer invalid, and the message says
    // how to get one.
    p.tabs.clear();
    EXPECT_EQ(said(row(assess_research_eligibility(card("ma_2020"), p), ResearchInput::burn_law)),
              "missing: No burn law. Fit one from firings on Ombrant's Burn Rate page.");
}

TEST(ResearchEligibility, ConstantsRowsOfEveryPolicy) {
    Propellant p = characterized();
    auto tl_set = [](Json params, bool calibrated) {
        ErosiveSet s;
        s.method = "M-TL";
        s.params = std::move(params);
        // An empty calibration record is enough: the row looks at whether there is one, not at
        // what it holds.
        if (calibrated) s.calibration = ErosiveSetCalibration{};
        return s;
    };
    struct Case {
        const char* name;
        std::optional<std::string_view> code;
        std::vector<ErosiveSet> sets;
        const char* expected;
    };
    // For M-TL the constants are judged one by one. With G_th at 300 and k_G null, only k_G is
    // named and the sentence turns singular. Both values without a calibration record give a
    // caveat; with a record they give info. A default kappa is plain info, unlike the default beta
    // of M-LR, which earns a caveat.
    const Case cases[] = {
        {"two fitted constants, no set", "M-TL", {},
         "missing: M-TL has no published values: G_th and k_G come only from fitting erosive firings. Plan an erosive "
         "campaign (Help, Erosive Burning, Guide B) and Ketterly will fit them from the traces."},
        {"one of them given", "M-TL", {tl_set(Json{{"G_th", 300.0}, {"k_G", nullptr}}, false)},
         "missing: M-TL has no published value: k_G comes only from fitting erosive firings. Plan an erosive campaign "
         "(Help, Erosive Burning, Guide B) and Ketterly will fit it from the traces."},
        {"both entered by hand", "M-TL", {tl_set(Json{{"G_th", 300.0}, {"k_G", 0.001}}, false)},
         "caveat: G_th was entered without a calibration record behind it; k_G was entered without a calibration "
         "record behind it. The prediction runs and says so."},
        {"both fitted", "M-TL", {tl_set(Json{{"G_th", 300.0}, {"k_G", 0.001}}, true)},
         "info: M-TL needs nothing calibrated for this propellant: its constants are published with the method."},
        {"published constants", "M-MP", {},
         "info: M-MP needs nothing calibrated for this propellant: its constants are published with the method."},
        {"kappa at its default", "M-MA", {},
         "info: M-MA needs nothing calibrated for this propellant: its constants are published with the method."},
        {"not in the registry", "M-XX", {},
         "info: M-XX is not in the method registry, so its constants cannot be checked."},
        {"no method", std::nullopt, {}, "info: No method selected, so there are no constants to check."},
    };
    for (const auto& c : cases) {
        // Replaces the whole list, so no set from an earlier case can supply a constant to a later
        // one.
        p.erosive_sets = c.sets;
        // Called directly and not through a card, which allows a code outside the registry and no
        // code at all. Both get an info row, not a failure.
        const EligibilityRow r = model_constants_row(c.code, p);
        EXPECT_EQ(r.input, ResearchInput::model_constants);
        EXPECT_EQ(r.label, "Model constants calibrated for this propellant");
        EXPECT_EQ(said(r), c.expected) << c.name;
    }
}

TEST(ResearchEligibility, CautionsAndFiringEvidence) {
    Propellant p = characterized();
    // Having a burn law is enough for the first caution, even with no firings listed. The fit then
    // holds zero counts and empty optionals, so no flux range is made up.
    const Eligibility plain = assess_research_eligibility(card("mukunda_paul"), p);
    ASSERT_EQ(plain.cautions.size(), 1u);
    EXPECT_TRUE(plain.cautions[0].starts_with("The burn law was fitted from firings without separating any erosive "
                                              "burning in them."));
    EXPECT_EQ(plain.fit.firings, 0u);
    EXPECT_EQ(plain.fit.firings_with_flux, 0u);
    EXPECT_FALSE(plain.fit.min_flux || plain.fit.max_flux || plain.fit.burn_law);

    p.provenance = Provenance{"estimated_from_kn", "", "", {}, {}, {}};
    // The last value of each firing is its flux. All four firings count, but the empty and the NaN
    // flux are left out, so two remain and the range is 350 to 900. The larger comes first in the
    // list, so the range cannot simply be the first and last values.
    p.tests = {{2e6, 0.006, std::nullopt}, {4e6, 0.008, 900.0}, {5e6, 0.009, std::nan("")}, {6e6, 0.01, 350.0}};
    const Eligibility e = assess_research_eligibility(card("mukunda_paul"), p);
    ASSERT_EQ(e.cautions.size(), 2u);
    EXPECT_EQ(e.cautions[1],
              "The firing pressures behind the burn law were estimated from Kn and a c* efficiency, not measured: a "
              "weaker basis for an erosive correction.");
    EXPECT_EQ(e.fit.firings, 4u);
    EXPECT_EQ(e.fit.firings_with_flux, 2u);
    EXPECT_EQ(e.fit.min_flux, 350.0);
    EXPECT_EQ(e.fit.max_flux, 900.0);
    EXPECT_EQ(e.fit.burn_law, "estimated_from_kn");

    // Without a burn-rate range there is nothing to caution about.
    p.tabs.clear();
    // The provenance still says the pressures were estimated, yet that caution goes as well: both
    // cautions concern the burn law and need one to exist.
    EXPECT_TRUE(assess_research_eligibility(card("mukunda_paul"), p).cautions.empty());
}

TEST(ResearchEligibility, WrittenForThePage) {
    Propellant p = characterized();
    p.composition->bonding_agent.status = BondingStatus::unrecorded;
    const std::string text = to_compact(write_eligibility(assess_research_eligibility(card("king"), p)));
    // Comparing the start of the compact text fixes the order of the members as well as their
    // values. It also shows that a satisfied status has no message member at all, not an empty
    // one.
    EXPECT_TRUE(text.starts_with("{\"model\":\"king\",\"availability\":\"characterization_missing\",\"checks\":[{"
                                 "\"input\":\"burn_law\",\"basis\":\"published\",\"characterization\":true,\"label\":"
                                 "\"Burn law (a and n)\",\"status\":{\"kind\":\"satisfied\"}},"))
        << text;
    EXPECT_NE(text.find("{\"input\":\"bonding_agent_status\",\"basis\":\"project\",\"characterization\":true,"
                        "\"label\":\"Bonding-agent status\",\"status\":{\"kind\":\"missing\",\"message\":"
                        "\"Bonding-agent status unknown: "),
              std::string::npos)
        << text;
    // Unset optionals are written as null and not left out, so the page finds the same members
    // whatever the propellant holds.
    EXPECT_TRUE(text.ends_with(",\"fit\":{\"firings\":0,\"firings_with_flux\":0,\"min_flux\":null,\"max_flux\":null,"
                               "\"burn_law\":null},\"can_compute\":false}"))
        << text;
}

TEST(ResearchEligibility, TextFromThePropellantStaysPlainText) {
    // Names and labels come from files; they are carried as JSON strings, as
    // they stand, never as markup or a link.
    Propellant p = characterized();
    // The double quotes and the backslash are the characters JSON has to escape, so the text comes
    // back unchanged only if the writer escapes it properly.
    const std::string hostile = "<img src=x onerror=\"alert(1)\">\\ javascript:alert(2)";
    // Both AP lines have a gap: a grade at 0 percent in the first and no grades in the second. The
    // row holds one message, and it must be about the first line.
    p.composition->ingredients = {ap_line("Ammonium perchlorate", {grade(hostile.c_str(), 0, 200)}),
                                  ap_line(("Ammonium perchlorate " + hostile).c_str(), {})};
    p.composition->binder = Binder{hostile, false};
    const OrderedJson written = write_eligibility(assess_research_eligibility(card("king"), p));
    const OrderedJson read_back = OrderedJson::parse(to_compact(written));
    std::vector<std::string> messages;
    for (const auto& check : read_back["checks"])
        if (check["status"].contains("message")) messages.push_back(check["status"]["message"]);
    // Kinds are listed in the order of the card's requirements. The two invalid entries are the AP
    // sizes and the binder, and the last is the info row for the constants.
    const std::vector<std::string> expected_kinds{"satisfied", "satisfied", "satisfied", "satisfied", "invalid",
                                                  "invalid",   "satisfied", "info"};
    for (size_t i = 0; i < expected_kinds.size(); ++i)
        EXPECT_EQ(read_back["checks"][i]["status"]["kind"], expected_kinds[i]) << i;
    // Two invalid rows and one info row carry a message; the satisfied ones have none to collect.
    // The size must be right before the entries are indexed.
    ASSERT_EQ(messages.size(), 3u);
    // The line's name appears in brackets because the propellant has two AP lines; with a single
    // line the message leaves it out.
    EXPECT_EQ(messages[0], "AP size fraction \"" + hostile + "\" (Ammonium perchlorate) has no usable percentage.");
    EXPECT_EQ(messages[1], "The binder, " + hostile +
                               ", was picked by Ombrant as the one ingredient classed as a binder; nobody confirmed "
                               "it. Name it on Ombrant's curative calculator.");
    for (const auto& check : read_back["checks"]) EXPECT_FALSE(check.contains("link"));
}

}  // namespace
}  // namespace ketterly
