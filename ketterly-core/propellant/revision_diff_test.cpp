/*
 * Checks the report between two propellants line by line, down to the exact wording, order and
 * flag. Most tests start from `base()`, change a copy and compare the resulting lines; the small
 * builders below supply laws, gas stations, quantities and erosive sets. Where the flag is not the
 * point, `texts` reduces the lines to their wording. Several cases expect no line at all, which
 * fixes what the comparison deliberately leaves out of the report.
 */
#include "propellant/revision_diff.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/parse.hpp"

namespace ketterly {
namespace {

// The cases sit around the switch between the two forms: 0.001 is still fixed point while
// 0.0009999 is not, and 1e6 takes the exponent form while 999999.6 stays fixed and rounds up to
// "1000000". Comparing text also lets NaN be tested, since NaN does not equal itself.
TEST(FormatDiffNumber, FourSignificantDigitsOrExponentForm) {
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {1750, "1750"},
        {12.5, "12.5"},
        {1.0, "1"},
        {0.0123456, "0.01235"},
        {1000000 - 0.4, "1000000"},
        {-0.5, "-0.5"},
        {0.0002, "2.000e-4"},
        {3.5e6, "3.500e6"},
        {0.0009999, "9.999e-4"},
        {0.001, "0.001"},
        {999.94, "999.9"},
        {123456.7, "123457"},
        {1e6, "1.000e6"},
        {-2.5e-7, "-2.500e-7"},
        {1e100, "1.000e100"},
        {0.0, "0"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_diff_number(c.x), c.text) << c.x;
}

TEST(NumberChangeLine, NoneWhenAgreeingElseTemplate) {
    // These differ by about 1.75e-7, which is more than 1e-9 in absolute terms, so the case holds
    // only if the tolerance scales with the size of the values.
    EXPECT_EQ(number_change_line("Density", 1750, 1750 * (1 + 1e-10), "kg/m³"), std::nullopt);
    EXPECT_EQ(number_change_line("Density", 1750, 1760, "kg/m³"), "Density: 1750 → 1760 kg/m³");
    // An empty unit must leave no blank at the end of the line.
    EXPECT_EQ(number_change_line("Ratio of specific heats (gamma)", 1.2, 1.25, ""),
              "Ratio of specific heats (gamma): 1.2 → 1.25");
}

// The law is made active so that it can be the one in force. With 5, 0.35 and 1e6 it describes the
// same burn rate as the single range in `base()`.
BurnRateLaw law(double a_mm_s, double n, double p_ref, ProvenanceKind provenance) {
    BurnRateLaw l;
    l.label = "Strand fit";
    l.a_mm_s = a_mm_s;
    l.n = n;
    l.p_ref_Pa = p_ref;
    l.provenance = provenance;
    l.active = true;
    return l;
}

// 5 mm/s at 1 MPa with n 0.35.
Propellant base() {
    Propellant p;
    p.name = "Old";
    p.density = 1750;
    // The first number is 0.005 m/s divided by 1e6 to the power 0.35, which is about 125.89. It
    // has to be this precise for the law built from 5 mm/s to match the range. `cstar` is left
    // unset in this propellant, and the tests of its wording depend on that.
    p.tabs = {{3.971641173621409e-5, 0.35, 0.0, 1e9}};
    p.gamma = 1.2;
    p.molar_mass = 25;
    p.chamber_t = 2800;
    p.cstar_efficiency = 0.95;
    return p;
}

// Drops the `matters` flags, so a test that uses it says nothing about them.
std::vector<std::string> texts(const std::vector<ChangeLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

TEST(DiffPropellants, IdentityNoticeSourceAndEditMarkAreNotCompared) {
    EXPECT_TRUE(diff_propellants(base(), base()).empty());
    Propellant after = base();
    after.id = "bkp_0123456789abcdef01234567";
    after.revision = 4;
    after.source = "Ombrant 2.1";
    after.notice = "Recalled";
    // The mark sits inside `extra`, which is otherwise compared, so this checks that this one
    // member is taken out first.
    after.extra["edited_from"] = Json::object({{"id", "bkp_x"}});
    EXPECT_TRUE(diff_propellants(base(), after).empty());
}

// The members are set in one go and the whole vector is compared, so the order of the lines is
// tested along with their text. The efficiency is stored as a fraction and reported in percent:
// 0.95 → 0.9 reads "95 → 90 %".
TEST(DiffPropellants, ScalarMembersInStepOrder) {
    Propellant after = base();
    after.name = "New";
    after.density = 1760;
    after.cstar = 1500;
    after.cstar_efficiency = 0.9;
    after.gamma = 1.25;
    after.molar_mass = 24;
    after.chamber_t = 2850;
    after.notes = "re-measured";
    const auto lines = diff_propellants(base(), after);
    const std::vector<ChangeLine> expected = {
        {"Renamed: Old → New", false},
        {"Density: 1750 → 1760 kg/m³", true},
        {"Ideal c*: worked out from gamma, molar mass and flame temperature → 1500 m/s", true},
        {"c* efficiency: 95 → 90 %", true},
        {"Ratio of specific heats (gamma): 1.2 → 1.25", true},
        {"Exhaust molar mass: 25 → 24 g/mol", true},
        {"Flame temperature: 2800 → 2850 K", true},
        {"Notes changed", false},
    };
    EXPECT_EQ(lines, expected);

    // Covers c* given on both sides, and then given before and missing after; the block above has
    // it missing before.
    Propellant given = base();
    given.cstar = 1500;
    Propellant changed = given;
    changed.cstar = 1520;
    EXPECT_EQ(texts(diff_propellants(given, changed)), std::vector<std::string>{"Ideal c*: 1500 → 1520 m/s"});
    EXPECT_EQ(texts(diff_propellants(given, base())),
              std::vector<std::string>{"Ideal c*: 1500 m/s → worked out from gamma, molar mass and flame temperature"});
}

TEST(DiffPropellants, OnlyTheNameChangedMattersNothing) {
    Propellant after = base();
    after.name = "New";
    EXPECT_EQ(diff_propellants(base(), after), (std::vector<ChangeLine>{{"Renamed: Old → New", false}}));
}

TEST(BurnLawSummary, LawWhileItMatchesElseTheRangeAtOneMegapascal) {
    Propellant p = base();
    EXPECT_EQ(burn_law_summary(p), "a 5 mm/s at 1 MPa, n 0.35");
    p.burn_rate_laws = {law(5, 0.35, 1e6, ProvenanceKind::fitted)};
    EXPECT_EQ(burn_law_summary(p), "a 5 mm/s at 1 MPa, n 0.35");
    // At 1 MPa this law gives 9 × 0.5^0.4, about 6.8 mm/s, against 5 from the range, so it does
    // not match and the range is described.
    p.burn_rate_laws = {law(9, 0.4, 2e6, ProvenanceKind::fitted)};
    EXPECT_EQ(burn_law_summary(p), "a 5 mm/s at 1 MPa, n 0.35");  // no match: the range
    // With no range left to check against, the same law is now quoted at its own 2 MPa.
    p.tabs.clear();
    EXPECT_EQ(burn_law_summary(p), "a 9 mm/s at 2 MPa, n 0.4");
    p.burn_rate_laws.clear();
    EXPECT_EQ(burn_law_summary(p), "none");
}

// The law list changes here too, from none to one, yet a single line is expected because a change
// in the ranges ends the comparison. Both halves of that line read the same, since the first range
// is untouched and only the count differs.
TEST(DiffPropellants, RangesChangedHideTheLawRecord) {
    Propellant before = base();
    before.tabs.push_back({6e-5, 0.3, 1e9, 2e9});
    Propellant after = base();
    after.burn_rate_laws = {law(5, 0.35, 1e6, ProvenanceKind::fitted)};
    EXPECT_EQ(diff_propellants(before, after),
              (std::vector<ChangeLine>{
                  {"Burn-rate law: a 5 mm/s at 1 MPa, n 0.35 → a 5 mm/s at 1 MPa, n 0.35 (2 → 1 pressure ranges)",
                   true}}));
    Propellant moved = base();
    // Only the exponent moves, but the rate at 1 MPa moves with it: 0.03971641 × 10^2.16 is about
    // 5.741 mm/s.
    moved.tabs[0].n = 0.36;
    // Same number of ranges: no suffix.
    EXPECT_EQ(diff_propellants(base(), moved),
              (std::vector<ChangeLine>{{"Burn-rate law: a 5 mm/s at 1 MPa, n 0.35 → a 5.741 mm/s at 1 MPa, n 0.36", true}}));
}

// The edits touch the law records and leave the ranges alone, since a changed range would hide the
// lines tested here.
TEST(DiffPropellants, LawRecordChanges) {
    Propellant before = base();
    before.burn_rate_laws = {law(5, 0.35, 1e6, ProvenanceKind::literature)};
    struct Case {
        const char* what;
        void (*edit)(Propellant&);
        std::vector<ChangeLine> expected;
    };
    const Case cases[] = {
        {"label only", [](Propellant& p) { p.burn_rate_laws[0].label = "Renamed fit"; },
         {{"Burn-rate law record changed", false}}},
        {"literature to fitted", [](Propellant& p) { p.burn_rate_laws[0].provenance = ProvenanceKind::fitted; },
         {{"Burn-rate law record changed: the law in force is now fitted, was literature", true}}},
        {"more firings", [](Propellant& p) { p.burn_rate_laws[0].tests = {"F1", "F2"}; },
         {{"Burn-rate law record changed: fitted from 2 firings, was 0", true}}},
        {"fit quality", [](Propellant& p) { p.burn_rate_laws[0].r2 = 0.99; },
         {{"Burn-rate law record changed", true}}},
        {"validity", [](Propellant& p) { p.burn_rate_laws[0].valid_Pa = std::array<double, 2>{1e6, 7e6}; },
         {{"Burn-rate law record changed", true}}},
        {"a law not in force", [](Propellant& p) {
             // The first law stays in force, so the added one changes the record without raising
             // the flag, even though its provenance differs.
             p.burn_rate_laws.push_back(law(1, 0.1, 1e6, ProvenanceKind::measured));
             p.burn_rate_laws.back().active = false;
         },
         {{"Burn-rate law record changed", false}}},
        {"kept member", [](Propellant& p) { p.burn_rate_laws[0].extra["method_version"] = "2"; },
         {{"Burn-rate law record changed", false}}},
        {"laws removed", [](Propellant& p) { p.burn_rate_laws.clear(); }, {{"Burn-rate law record changed", true}}},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that edits do not add up.
        Propellant after = before;
        c.edit(after);
        EXPECT_EQ(diff_propellants(before, after), c.expected) << c.what;
    }
    // Laws appearing have a sentence of their own, while laws disappearing, the last case above,
    // give only the bare heading.
    EXPECT_EQ(diff_propellants(base(), before),
              (std::vector<ChangeLine>{{"Burn-rate law record changed: the propellant now lists its laws", true}}));
}

// Changing the mass flux of one point leaves the count alone, so the line reads "1 → 1"; it is
// still reported because the points themselves are compared.
TEST(DiffPropellants, TestPointsAndTheirMassFlux) {
    Propellant before = base();
    before.tests = {{1e6, 0.005, std::nullopt}};
    Propellant after = before;
    after.tests[0].mass_flux = 300.0;
    EXPECT_EQ(diff_propellants(before, after),
              (std::vector<ChangeLine>{{"Test firings with the propellant: 1 → 1", false}}));
    after.tests.push_back({2e6, 0.006, std::nullopt});
    EXPECT_EQ(texts(diff_propellants(before, after)),
              std::vector<std::string>{"Test firings with the propellant: 1 → 2"});
}

// Stations made here differ from one another in cp alone.
GasStation station(double cp) { return GasStation{8e-5, 0.25, 0.45, cp, 21.5, 0.3}; }

// A change confined to the throat gets the general sentence, while chamber values are named in the
// order of the table in the code, not of the edits. Removing the whole block reads like removing
// the chamber, because a missing block is treated as one without stations.
TEST(DiffPropellants, GasProperties) {
    Propellant before = base();
    before.gas = Gas{station(1900), station(1850), station(1500)};
    struct Case {
        const char* what;
        void (*edit)(Propellant&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"throat only", [](Propellant& p) { p.gas->throat->cp = 1860; },
         {"Gas properties changed at the throat or exit"}},
        {"Prandtl and cp", [](Propellant& p) { p.gas->chamber->prandtl = 0.5; p.gas->chamber->cp = 1950; },
         {"Gas properties changed: Prandtl number, specific heat"}},
        {"chamber within tolerance",
         [](Propellant& p) { p.gas->chamber->cp *= 1 + 1e-12; },
         {"Gas properties changed at the throat or exit"}},
        {"chamber removed", [](Propellant& p) { p.gas->chamber.reset(); }, {"Gas properties changed: chamber values removed"}},
        {"block removed", [](Propellant& p) { p.gas.reset(); }, {"Gas properties changed: chamber values removed"}},
    };
    for (const auto& c : cases) {
        Propellant after = before;
        c.edit(after);
        EXPECT_EQ(texts(diff_propellants(before, after)), c.expected) << c.what;
    }
    EXPECT_EQ(texts(diff_propellants(base(), before)),
              std::vector<std::string>{"Gas properties changed: chamber values added"});
    // A block with no stations against no block at all: the two count as equal and give no line.
    Propellant empty_block = base();
    empty_block.gas = Gas{};
    EXPECT_TRUE(diff_propellants(base(), empty_block).empty());
}

Quantity quantity(double value, std::string unit, ProvenanceKind provenance = ProvenanceKind::unknown) {
    Quantity q;
    q.value = value;
    q.unit = std::move(unit);
    q.provenance = provenance;
    return q;
}

// The expected order follows the keys, with the capital in "T_surface" first and "rho_p" last,
// although the label of the latter starts with P. The stub knows one key, so the others show the
// key with its underscores turned into blanks.
TEST(DiffPropellants, PropertiesLabelledByTheRegistryOrByTheirKey) {
    const FieldLabelLookup registry = [](std::string_view key) -> std::optional<std::string> {
        if (key == "rho_p") return "Propellant density";
        return std::nullopt;
    };
    Propellant before = base();
    before.properties["rho_p"] = quantity(1750, "kg/m3");
    before.properties["T_surface"] = quantity(800, "K");
    before.properties["c_solid"] = quantity(1200, "J/(kg K)");
    Propellant after = before;
    after.properties["rho_p"].provenance = ProvenanceKind::measured;
    // Changes the source together with the provenance; the single line expected for this key
    // mentions the provenance only.
    after.properties["rho_p"].source.ref = "not compared";
    after.properties["T_surface"] = quantity(820, "K");
    after.properties.erase("c_solid");
    // The empty unit leaves a blank after the 3 in the expected text, because an added property is
    // printed with its unit unconditionally.
    after.properties["burn_rate_note"] = quantity(3, "");
    const std::vector<ChangeLine> expected = {
        {"T surface: 800 → 820 K", true},
        {"burn rate note added: 3 ", true},
        {"c solid removed", true},
        {"Propellant density: now measured, was not recorded", true},
    };
    EXPECT_EQ(diff_propellants(before, after, registry), expected);
}

// Builds a set with one validation row per entry of `rows`. `G_th` is stored as an integer on
// purpose: the case that turns it into 800.0 needs the kind of number to differ while the value
// stays equal.
ErosiveSet erosive_set(std::string method, std::vector<bool> rows) {
    ErosiveSet s;
    s.method = std::move(method);
    s.params = Json::object({{"k_G", 0.0002}, {"G_th", 800}});
    for (bool pass : rows) {
        ErosiveSetValidationRow row;
        row.pass = pass;
        s.validation.push_back(row);
    }
    return s;
}

// The starting point has one passing row under "M-TL" and none under "M-MA". The cases include
// edits that must stay silent, among them a second "M-TL" set with failing rows, which is skipped
// because the first set of a method is the one compared.
TEST(DiffPropellants, ErosiveSets) {
    Propellant before = base();
    before.erosive_sets = {erosive_set("M-TL", {true}), erosive_set("M-MA", {})};
    struct Case {
        const char* what;
        void (*edit)(Propellant&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"set added", [](Propellant& p) { p.erosive_sets.push_back(erosive_set("M-KG", {})); },
         {"M-KG erosive constants added"}},
        {"set removed", [](Propellant& p) { p.erosive_sets.pop_back(); }, {"M-MA erosive constants removed"}},
        {"three rows, two passing", [](Propellant& p) { p.erosive_sets[0].validation = erosive_set("", {true, false, true}).validation; },
         {"M-TL validation: now 3 firings, 2 passing"}},
        {"one failing row", [](Propellant& p) { p.erosive_sets[0].validation[0].pass = false; },
         {"M-TL validation: now 1 firing, 0 passing"}},
        {"no rows", [](Propellant& p) { p.erosive_sets[0].validation.clear(); },
         {"M-TL validation: now 0 firings, 0 passing"}},
        {"integer constant becomes a float", [](Propellant& p) { p.erosive_sets[0].params["G_th"] = 800.0; },
         {"M-TL erosive constants changed"}},
        {"calibration added", [](Propellant& p) { p.erosive_sets[0].calibration = ErosiveSetCalibration{}; },
         {"M-TL calibration record changed"}},
        {"a later set of the same method is not looked at",
         [](Propellant& p) { p.erosive_sets.push_back(erosive_set("M-TL", {false, false})); }, {}},
        {"method version, source, update time not compared",
         [](Propellant& p) { p.erosive_sets[0].method_version = "3"; p.erosive_sets[0].updated = "2026"; }, {}},
    };
    for (const auto& c : cases) {
        Propellant after = before;
        c.edit(after);
        EXPECT_EQ(texts(diff_propellants(before, after)), c.expected) << c.what;
    }
    Propellant calibrated = before;
    calibrated.erosive_sets[0].calibration = ErosiveSetCalibration{};
    calibrated.erosive_sets[0].calibration->test_ids = {"F1"};
    Propellant recalibrated = calibrated;
    recalibrated.erosive_sets[0].calibration->test_ids = {"F2"};
    // The residual is changed along with the ids here. Once the ids are put back below, it is the
    // one remaining difference, and the expected result is no line.
    recalibrated.erosive_sets[0].calibration->residual = 0.5;
    EXPECT_EQ(texts(diff_propellants(calibrated, recalibrated)),
              std::vector<std::string>{"M-TL calibration record changed"});
    recalibrated.erosive_sets[0].calibration->test_ids = {"F1"};
    EXPECT_TRUE(diff_propellants(calibrated, recalibrated).empty());
    EXPECT_EQ(texts(diff_propellants(calibrated, before)),
              std::vector<std::string>{"M-TL calibration record removed"});
}

// An empty provenance block still counts as a change against no block, unlike the empty gas block
// above. None of the three lines carries the flag.
TEST(DiffPropellants, PublishedDataThatDoesNotMatter) {
    Propellant after = base();
    Composition c;
    c.basis = "mass_percent";
    after.composition = c;
    after.provenance = Provenance{};
    after.extra["ombrant_batch"] = "B-7";
    EXPECT_EQ(diff_propellants(base(), after),
              (std::vector<ChangeLine>{{"Composition changed", false},
                                       {"What the file says about where its numbers came from changed", false},
                                       {"Other published data changed", false}}));
}

}  // namespace
}  // namespace ketterly
