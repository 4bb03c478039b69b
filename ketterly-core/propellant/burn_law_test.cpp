/*
 * Checks the pressure solver, range selection, burn rate, property lookup and propellant check
 * against values that can be worked out by hand. Most tests build on one small propellant whose
 * density and c* multiply to 1e6, which keeps the arithmetic short, and then change only what a
 * case needs. Tables of cases carry a description that is printed on failure. Bounds, ties, NaN
 * and infinity get their own cases because the order of comparisons in the code decides their
 * outcome.
 */
#include "propellant/burn_law.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "propellant/gas_properties.hpp"

namespace ketterly {
namespace {

// Inside this namespace the name hides the C library's function nan, so the cases below can use it
// as a plain value.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// c* 1000 m/s and density 1000 kg/m³, so a range's own pressure is
// (a · Kn · 1e6)^(1/(1-n)): with n = 0 and a = 1e-5 it is 10 · Kn.
Propellant simple(std::vector<BurnTab> tabs) {
    Propellant p;
    p.name = "Test";
    p.density = 1000.0;
    p.tabs = std::move(tabs);
    // Gamma, molar mass and flame temperature are filled in although c* is given, so a test can
    // clear c* and still have a propellant that passes the check.
    p.gamma = 1.2;
    p.molar_mass = 25.0;
    p.chamber_t = 1600.0;
    p.cstar = 1000.0;
    return p;
}

TEST(EquilibriumPressure, KnAtOrBelowZeroGivesZeroWithoutConsultingRanges) {
    for (double kn : {0.0, -1.0}) {
        EXPECT_EQ(*equilibrium_pressure(simple({{1e-5, 0.0, 0.0, 1e9}}), kn), 0.0);
        // With no ranges the call would fail for a positive Kn; getting 0 shows that Kn is looked
        // at first.
        EXPECT_EQ(*equilibrium_pressure(simple({}), kn), 0.0);
    }
}

TEST(EquilibriumPressure, RangeChoiceFollowsOwnPressures) {
    struct Case {
        const char* what;
        std::vector<BurnTab> tabs;
        double kn, expected;
    };
    // The factor a · Kn · 1e6 is 1000 for a = 1e-5 and Kn = 100. With n = 0.5 it is squared to
    // 1e6. In the third case the first range's 1000 exceeds its end of 500, while the second gives
    // 2000 inside its bounds. In the fourth neither range holds its own pressure; 1000 lies in the
    // second range, so its 10000 is returned. In the last, 1000 is 500 from the first range and
    // 4000 from the second, so the first stays.
    const Case cases[] = {
        {"exponent balances the nozzle", {{1e-5, 0.5, 0.0, 1e9}}, 100.0, 1e6},
        {"one range, own pressure outside it", {{1e-5, 0.0, 0.0, 500.0}}, 100.0, 1000.0},
        {"second range holds its own pressure", {{1e-5, 0.0, 0.0, 500.0}, {2e-5, 0.0, 500.0, 1e9}}, 100.0, 2000.0},
        {"P0 lies in the second range, its own pressure does not",
         {{1e-5, 0.0, 0.0, 500.0}, {1e-4, 0.0, 900.0, 5000.0}},
         100.0,
         10000.0},
        {"P0 nearest the first range", {{1e-5, 0.0, 0.0, 500.0}, {1e-4, 0.0, 5000.0, 6000.0}}, 100.0, 1000.0},
    };
    for (const auto& c : cases) {
        auto r = equilibrium_pressure(simple(c.tabs), c.kn);
        ASSERT_TRUE(r.ok()) << c.what;
        // The tolerance is relative because the power is computed in floating point and the
        // expected values span three decades.
        EXPECT_NEAR(*r, c.expected, c.expected * 1e-12) << c.what;
    }
}

TEST(EquilibriumPressure, IdealCstarTimesEfficiencyWhenNoneGiven) {
    // KNSB-like gas: ideal c* about 908 m/s.
    EXPECT_NEAR(ideal_cstar(1.1361, 39.9, 1600.0), 908.1465077764459, 1e-9);
    // The flame temperature that gives a c* is its inverse.
    EXPECT_NEAR(flame_temperature_for_cstar(1.1361, 39.9, 908.1465077764459), 1600.0, 1e-9);
    // The three gas values match those of the ideal c* above, so the expected pressure can reuse
    // that number. Here a · Kn · density is 1, which leaves 908.15 · 0.9, about 817.3 Pa.
    Propellant p = simple({{1e-5, 0.0, 0.0, 1e9}});
    p.cstar.reset();
    p.gamma = 1.1361;
    p.molar_mass = 39.9;
    p.chamber_t = 1600.0;
    p.cstar_efficiency = 0.9;
    // n = 0: P = a · Kn · density · c* · efficiency.
    EXPECT_NEAR(*equilibrium_pressure(p, 100.0), 1e-5 * 100.0 * 1000.0 * 908.1465077764459 * 0.9, 1e-6);
}

TEST(EquilibriumPressure, EmptyRangeListIsAnErrorNotACrash) {
    // Kn has to be above zero here, since zero or less returns 0 before the ranges are looked at.
    auto r = equilibrium_pressure(simple({}), 100.0);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "The propellant needs a burn rate (a and n).");
}

TEST(SelectBurnTab, TiesGoToTheEarlierRange) {
    // The first two ranges touch at 2e6, and a gap separates the second from the third, so one
    // list covers shared bounds, gaps and both outer sides.
    const std::vector<BurnTab> tabs = {{1.0, 0.1, 1e6, 2e6}, {2.0, 0.2, 2e6, 3e6}, {3.0, 0.3, 5e6, 6e6}};
    struct Case {
        double p;
        size_t index;
    };
    // At 2e6 the first two ranges both hold the pressure and the first is taken. At 4e6 the
    // distances are 2e6, 1e6 and 1e6, so the second wins its tie with the third. At 4.5e6 they are
    // 2.5e6, 1.5e6 and 0.5e6. For NaN no distance can beat the starting candidate, so the front
    // remains.
    const Case cases[] = {
        {2e6, 0},    // on the shared bound
        {4e6, 1},    // in the gap, exactly halfway
        {4.5e6, 2},  // nearer the third
        {-5.0, 0},   // below everything
        {7e6, 2},    // above everything
        {nan, 0},    // no number: every distance is NaN
    };
    for (const auto& c : cases) {
        auto r = select_burn_tab(tabs, c.p);
        ASSERT_TRUE(r.ok());
        // The pointer difference is the index, which also requires the result to point into the
        // caller's list and not at a copy.
        EXPECT_EQ(*r - tabs.data(), static_cast<std::ptrdiff_t>(c.index)) << c.p;
    }
}

TEST(SelectBurnTab, NaNDistanceComesAfterEveryNumber) {
    // The first range's distance from an infinite pressure is NaN (infinity
    // minus its infinite upper end; its NaN lower end holds nothing), the
    // second's is infinite: the second is nearer.
    const std::vector<BurnTab> tabs = {{1.0, 0.0, nan, inf}, {2.0, 0.0, 10.0, 20.0}};
    // This depends on the rule that any number replaces a NaN held as the best distance. A plain
    // less-than would be false against NaN and keep the first range.
    EXPECT_EQ(*select_burn_tab(tabs, inf), &tabs[1]);
}

TEST(SelectBurnTab, SingleRangeAppliesEverywhere) {
    const std::vector<BurnTab> tabs = {{1.0, 0.1, 1e6, 2e6}};
    // A lone range is the starting candidate of the search and has no rival, so it is returned
    // however far away the pressure is.
    EXPECT_EQ(*select_burn_tab(tabs, 9e9), &tabs[0]);
    EXPECT_FALSE(select_burn_tab({}, 1e6).ok());
}

TEST(BurnRateAt, NegativePressureCountsAsZeroInThePower) {
    const std::vector<BurnTab> with_n = {{5e-5, 0.3, 0.0, 1e7}, {9e-5, 0.5, 1e7, 2e7}};
    // -5 lies below both ranges and is nearest the first. Its pressure is then clamped, and 0 to
    // the power 0.3 is 0.
    EXPECT_EQ(*burn_rate_at(with_n, -5.0), 0.0);
    const std::vector<BurnTab> flat = {{0.004, 0.0, 0.0, 1e7}};
    // With n = 0 the power is 1 even for a base of 0, so the rate is a itself and not zero.
    EXPECT_EQ(*burn_rate_at(flat, -5.0), 0.004);
    // NaN is not above zero, so it is clamped as a negative pressure is. The constant law then
    // gives its usual rate.
    EXPECT_EQ(*burn_rate_at(flat, nan), 0.004);
    // 1e-4 · (1e6)^0.5 = 0.1 m/s in the second range.
    const std::vector<BurnTab> two = {{5e-5, 0.3, 0.0, 1e5}, {1e-4, 0.5, 1e5, 2e7}};
    // The first range ends at 1e5, so 1e6 is held by the second alone; using the first would give
    // a different rate.
    EXPECT_NEAR(*burn_rate_at(two, 1e6), 0.1, 1e-15);
    EXPECT_FALSE(burn_rate_at({}, 1e6).ok());
}

Quantity quantity(double value, std::string unit) {
    Quantity q;
    q.value = value;
    q.unit = std::move(unit);
    return q;
}

TEST(PropellantProperty, StoredValueYieldsToTheRecordUnlessItAgrees) {
    Propellant p = simple({{1e-5, 0.3, 0.0, 1e9}});
    struct Case {
        const char* what;
        std::string key;
        std::optional<Quantity> stored;
        std::optional<double> expected;
    };
    // The record's gamma is 1.2 and its c* 1000. A stored 1.25 is 0.05 off, far beyond the
    // tolerance, so the member is returned. A stored value 1e-12 away agrees and is returned
    // itself. A blank unit or a NaN value disqualifies the entry, leaving the member. T_initial
    // has no member, so only a stored entry can supply it.
    const Case cases[] = {
        {"disagrees with the member", "gamma", quantity(1.25, "-"), 1.2},
        {"agrees within 1e-9", "gamma", quantity(1.2 + 1e-12, "-"), 1.2 + 1e-12},
        {"unit of spaces only", "gamma", quantity(1.2 + 1e-12, "   "), 1.2},
        {"not finite", "gamma", quantity(nan, "-"), 1.2},
        {"key no member covers", "T_initial", quantity(293.0, "K"), 293.0},
        {"key absent", "T_initial", std::nullopt, std::nullopt},
        {"covered key without a stored entry", "cstar", std::nullopt, 1000.0},
    };
    for (const auto& c : cases) {
        // Each case edits a fresh copy, so a stored entry cannot carry over into the next case.
        Propellant q = p;
        if (c.stored) q.properties[c.key] = *c.stored;
        // Exact equality is needed: it is what tells the stored 1.2 + 1e-12 from the member's 1.2.
        EXPECT_EQ(propellant_property(q, c.key), c.expected) << c.what;
    }
}

TEST(PropellantPropertyValues, ChamberStationAndMolarMassFallback) {
    Propellant p = simple({{1e-5, 0.3, 0.0, 1e9}});
    // Without gas data the molar mass still comes from the record, while a heat capacity has no
    // such fallback.
    EXPECT_EQ(propellant_property_values(p, "M_gas_kg_per_kmol"), 25.0);
    EXPECT_EQ(propellant_property_values(p, "cp_gas"), std::nullopt);
    Gas gas;
    // The initializer follows member order, which the checks on the chamber further down confirm:
    // viscosity, conductivity, Prandtl number, heat capacity, molar mass, condensed mass fraction.
    gas.throat = GasStation{1e-4, 0.2, 0.5, 1800.0, 22.0, 0.3};
    gas.exit = gas.throat;
    p.gas = gas;
    // Only throat and exit: no transport values, molar mass from the record.
    EXPECT_EQ(propellant_property_values(p, "mu_gas"), std::nullopt);
    EXPECT_EQ(propellant_property_values(p, "M_gas_kg_per_kmol"), 25.0);
    // The chamber's numbers differ from those of the throat and exit, so a value read from the
    // wrong station would fail. Its molar mass of 21.5 now takes precedence over the record's 25.
    p.gas->chamber = GasStation{8e-5, 0.25, 0.45, 1900.0, 21.5, 1.0};
    EXPECT_EQ(propellant_property_values(p, "mu_gas"), 8e-5);
    EXPECT_EQ(propellant_property_values(p, "lambda_gas"), 0.25);
    EXPECT_EQ(propellant_property_values(p, "Pr"), 0.45);
    EXPECT_EQ(propellant_property_values(p, "cp_gas"), 1900.0);
    EXPECT_EQ(propellant_property_values(p, "M_gas_kg_per_kmol"), 21.5);
    EXPECT_EQ(propellant_property_values(p, "condensed_mass_frac"), std::nullopt);  // 1 is not below 1
    // Zero is a real answer, meaning no condensed matter, and must not be mistaken for an absent
    // value.
    p.gas->chamber->condensed_mass_fraction = 0.0;
    EXPECT_EQ(propellant_property_values(p, "condensed_mass_frac"), 0.0);
    // A molar mass of zero is unusable, so the lookup returns to the record's 25.
    p.gas->chamber->gas_molar_mass = 0.0;
    EXPECT_EQ(propellant_property_values(p, "M_gas_kg_per_kmol"), 25.0);
    EXPECT_EQ(propellant_property_values(p, "rho_p"), 1000.0);
    EXPECT_EQ(propellant_property_values(p, "T_flame"), 1600.0);
    EXPECT_EQ(propellant_property_values(p, "unknown_key"), std::nullopt);
}

TEST(ValidatePropellant, FirstFailingCheckGivesItsMessage) {
    const std::string density = "The propellant needs a density above zero.";
    const std::string burn_rate = "The propellant needs a burn rate (a and n).";
    const std::string coefficient = "The burn rate coefficient a must be above zero.";
    const std::string exponent =
        "The burn rate exponent n must be below 1; at 1 or above the chamber pressure has no stable value.";
    const std::string ratio = "The ratio of specific heats must be between 1 and 2.";
    const std::string thermo = "The propellant needs either c* or a molar mass and flame temperature.";
    const std::string cstar =
        "The characteristic velocity c* must be above zero; leave it empty to work it out from gamma, molar mass "
        "and flame temperature.";
    const std::string efficiency = "The c* efficiency must be between 0 and 100%.";
    struct Case {
        const char* what;
        // A plain function pointer is enough because the edits capture nothing; nan and inf live
        // at namespace scope and need no capture.
        void (*edit)(Propellant&);
        std::optional<std::string> expected;
    };
    // Cases with two faults fix the order of the checks: density comes before missing ranges, and
    // an exponent of 1 in the first range comes before a zero coefficient in the second. The
    // limits of gamma are excluded, while an efficiency of exactly 1 is allowed. Missing
    // thermochemistry matters only once c* is cleared, and a c* that is present but unusable gets
    // its own message even though the other gas values could replace it.
    const Case cases[] = {
        {"passes", [](Propellant&) {}, std::nullopt},
        {"density 0 and no ranges", [](Propellant& p) { p.density = 0; p.tabs.clear(); }, density},
        {"density NaN", [](Propellant& p) { p.density = nan; }, density},
        {"no ranges", [](Propellant& p) { p.tabs.clear(); }, burn_rate},
        {"second range a = 0", [](Propellant& p) { p.tabs[1].a = 0; }, coefficient},
        {"n = 1 before a later a = 0", [](Propellant& p) { p.tabs[0].n = 1; p.tabs[1].a = 0; }, exponent},
        {"n NaN", [](Propellant& p) { p.tabs[1].n = nan; }, exponent},
        {"gamma = 2", [](Propellant& p) { p.gamma = 2; }, ratio},
        {"gamma = 1", [](Propellant& p) { p.gamma = 1; }, ratio},
        {"no c*, molar mass 0", [](Propellant& p) { p.cstar.reset(); p.molar_mass = 0; }, thermo},
        {"no c*, infinite flame temperature", [](Propellant& p) { p.cstar.reset(); p.chamber_t = inf; }, thermo},
        {"no c*, thermochemistry given", [](Propellant& p) { p.cstar.reset(); }, std::nullopt},
        {"c* given, no thermochemistry", [](Propellant& p) { p.molar_mass = 0; p.chamber_t = 0; }, std::nullopt},
        {"c* 0", [](Propellant& p) { p.cstar = 0.0; }, cstar},
        {"c* negative", [](Propellant& p) { p.cstar = -900.0; }, cstar},
        {"c* NaN", [](Propellant& p) { p.cstar = nan; }, cstar},
        {"c* infinite", [](Propellant& p) { p.cstar = inf; }, cstar},
        {"efficiency 1", [](Propellant& p) { p.cstar_efficiency = 1; }, std::nullopt},
        {"efficiency 0", [](Propellant& p) { p.cstar_efficiency = 0; }, efficiency},
        {"efficiency above 1", [](Propellant& p) { p.cstar_efficiency = 1.01; }, efficiency},
    };
    for (const auto& c : cases) {
        // Two valid ranges are needed because some edits reach for the second one by index.
        Propellant p = simple({{5e-5, 0.3, 0.0, 5e6}, {6e-5, 0.35, 5e6, 1e9}});
        c.edit(p);
        EXPECT_EQ(validate_propellant(p), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace ketterly
