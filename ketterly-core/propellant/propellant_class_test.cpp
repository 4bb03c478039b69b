/*
 * Covers the family rules, the burn-law basis and the notices. Most basis and notice cases start
 * from with_law, whose range and active law agree at n = 0.3, and then change one or more things
 * to reach another branch. The family cases run from tables, with made_of supplying compositions
 * and named supplying bare names.
 */
#include "propellant/propellant_class.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/parse.hpp"

namespace ketterly {
namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

Propellant named(std::string name) {
    Propellant p;
    p.name = std::move(name);
    return p;
}

Propellant made_of(std::vector<std::pair<std::string, double>> ingredients, std::string basis = "mass_percent") {
    // This name alone would give kn_sugar, so an unknown result from a composition proves that the
    // name was not asked.
    Propellant p = named("knsu blend");
    Composition c;
    c.basis = std::move(basis);
    for (auto& [name, percent] : ingredients) {
        CompIngredient i;
        i.name = name;
        i.percent = percent;
        c.ingredients.push_back(i);
    }
    p.composition = c;
    return p;
}

TEST(ClassifyPropellant, MassPercentCompositionDecides) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> ingredients;
        PropellantClass expected;
    };
    // Binder makes up the rest in the threshold cases: 30 of 100 is just enough, 29.99 is not. The
    // NaN cases show that bad percents drop out without hiding the good ones.
    const Case cases[] = {
        {"AP/HTPB/Al", {{"Ammonium Perchlorate", 68}, {"HTPB", 14}, {"Aluminum", 18}}, PropellantClass::ap_composite},
        {"KN/sorbitol", {{"Potassium Nitrate", 65}, {"Sorbitol", 35}}, PropellantClass::kn_sugar},
        {"KNO3/epoxy; name says knsu but is not asked", {{"KNO3", 65}, {"Epoxy", 35}}, PropellantClass::unknown},
        {"AP exactly 30 %", {{"ammonium perchlorate", 30}, {"Binder", 70}}, PropellantClass::ap_composite},
        {"AP just under 30 %", {{"ammonium perchlorate", 29.99}, {"Binder", 70.01}}, PropellantClass::unknown},
        {"shares of a 50 total", {{"Ammonium perchlorate", 15}, {"Binder", 35}}, PropellantClass::ap_composite},
        {"AP and sugar in one name", {{"Ammonium perchlorate / sucrose", 40}, {"Wax", 60}}, PropellantClass::ap_composite},
        {"percents zero, negative, NaN", {{"Ammonium perchlorate", 0}, {"KNO3", -5}, {"Sorbitol", nan}},
         PropellantClass::unknown},
        {"bad percents passed over", {{"Ammonium perchlorate", nan}, {"KNO3", 65}, {"dextrose", 35}},
         PropellantClass::kn_sugar},
        {"KN without sugar", {{"Potassium nitrate", 70}, {"Sulfur", 30}}, PropellantClass::unknown},
        {"long s and dotless i upper-case to ASCII",
         {{"potaſſium nıtrate", 65}, {"sorbitol", 35}},
         PropellantClass::kn_sugar},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_propellant(made_of(c.ingredients)), c.expected) << c.what;
}

TEST(ClassifyPropellant, NameDecidesWithoutAMassPercentComposition) {
    struct Case {
        const char* name;
        PropellantClass expected;
    };
    // "HTPB KN-sugar" pins the order of the word lists, and "Fast_AP_" pins that the AP_ word must
    // come first in the name.
    const Case cases[] = {
        {"knsu 65/35", PropellantClass::kn_sugar},   {"Blue APCP", PropellantClass::ap_composite},
        {"AP_fast", PropellantClass::ap_composite},  {"Fast_AP_", PropellantClass::unknown},
        {"HTPB KN-sugar", PropellantClass::kn_sugar}, {"ap/al 80", PropellantClass::ap_composite},
        {"Rocket candy", PropellantClass::unknown},  {"White KNDX", PropellantClass::kn_sugar},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_propellant(named(c.name)), c.expected) << c.name;

    // Another basis or no ingredients: the name decides.
    Propellant volume = made_of({{"Ammonium perchlorate", 80}}, "volume_percent");
    // The name and the ingredients point to different families here, so the result shows which one
    // decided.
    volume.name = "White KNDX";
    EXPECT_EQ(classify_propellant(volume), PropellantClass::kn_sugar);
    Propellant empty = made_of({});
    EXPECT_EQ(classify_propellant(empty), PropellantClass::kn_sugar);  // named "knsu blend"
    EXPECT_EQ(propellant_class_text(PropellantClass::ap_composite), "ap_composite");
    EXPECT_EQ(propellant_class_text(PropellantClass::kn_sugar), "kn_sugar");
}

BurnRateLaw law(double a_mm_s, double n, double p_ref, bool active) {
    BurnRateLaw l;
    l.a_mm_s = a_mm_s;
    l.n = n;
    l.p_ref_Pa = p_ref;
    l.active = active;
    return l;
}

// Active law 5 mm/s at 1 MPa, n 0.3; the first range a = 7.924466e-5 gives it.
Propellant with_law(double tab_n) {
    Propellant p = named("AP test");
    // 1e6^0.3 is 63.0957, and 1000 · 7.924466e-5 · 63.0957 gives about 5 mm/s. Any other tab_n
    // breaks the agreement through n itself and through a, which is worked out with the law's n
    // only.
    p.tabs = {{7.924466e-5, tab_n, 1e5, 2e7}};
    p.tests = {{1e6, 0.005, std::nullopt}};
    BurnRateLaw l = law(5, 0.3, 1000000, true);
    l.provenance = ProvenanceKind::fitted;
    l.tests = {"F1", "F2", "F3"};
    l.r2 = 0.993;
    p.burn_rate_laws = {l};
    return p;
}

TEST(BurnLawBasis, PublishedBasisWhileTheFirstRangeAgrees) {
    const auto b = burn_law_temperature_basis(with_law(0.3));
    ASSERT_TRUE(b);
    // An exact comparison on purpose: the rate recomputed from the rounded range constant is not
    // exactly 5, so this holds only when the published value is taken over.
    EXPECT_EQ(b->a, 5.0);
    EXPECT_EQ(b->n, 0.3);
    EXPECT_EQ(b->reference_pressure, 1e6);
    EXPECT_EQ(b->provenance, ProvenanceKind::fitted);
    EXPECT_EQ(b->fit_quality, 0.993);
    EXPECT_EQ(b->note, "tests F1, F2, F3");
    // Three firings of the law against one test of the propellant: the larger count is used.
    EXPECT_EQ(b->test_count, 3u);
    // The law has no valid_Pa here, so these are the first range's bounds.
    EXPECT_EQ(b->pressure_range, (std::array<double, 2>{1e5, 2e7}));
    EXPECT_TRUE(b->range_usable);
    EXPECT_EQ(b->temperature, std::nullopt);
}

TEST(BurnLawBasis, ChangedBasisWhenTheExponentMoved) {
    const auto b = burn_law_temperature_basis(with_law(0.31));
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->a, 1000 * 7.924466e-5 * std::pow(1e6, 0.31), 1e-12);
    // 1e6^0.31 is 72.4436, so the moved exponent raises the rate at 1 MPa from 5 to 5.7408 mm/s.
    EXPECT_NEAR(b->a, 5.7408, 5e-5);
    EXPECT_EQ(b->n, 0.31);
    EXPECT_EQ(b->note, "a and n were changed in this design, so the published law's fit does not describe them");
    // The propellant has one test of its own, yet the changed case reports none.
    EXPECT_EQ(b->test_count, 0u);
    EXPECT_EQ(b->provenance, ProvenanceKind::estimated);
    EXPECT_EQ(b->fit_quality, std::nullopt);
}

TEST(BurnLawBasis, RangeTemperatureAndProvenanceRules) {
    Propellant p = with_law(0.3);
    // Being reversed, this pair must be passed over in favour of the range's 1e5 to 2e7.
    p.burn_rate_laws[0].valid_Pa = std::array<double, 2>{3e6, 1e6};  // high below low
    p.burn_rate_laws[0].provenance = ProvenanceKind::unknown;
    // Without firings there is no "tests ..." note, and the count falls back to the propellant's
    // own tests.
    p.burn_rate_laws[0].tests.clear();
    Quantity t;
    t.value = 288.0;
    t.unit = "K";
    p.properties["T_initial"] = t;
    auto b = burn_law_temperature_basis(p);
    EXPECT_EQ(b->pressure_range, (std::array<double, 2>{1e5, 2e7}));
    EXPECT_EQ(b->provenance, ProvenanceKind::estimated);
    EXPECT_EQ(b->temperature, 288.0);
    EXPECT_EQ(b->note, std::nullopt);
    EXPECT_EQ(b->test_count, 1u);  // the propellant's own test point

    p.burn_rate_laws[0].valid_Pa = std::array<double, 2>{1e6, 3e6};
    // Set against the T_initial of 288 K above, to show that the law's conditioning temperature
    // wins.
    p.burn_rate_laws[0].T_conditioning_K = 300.0;
    // A lower bound of zero makes the range itself unusable, but the law's valid_Pa of 1e6 to 3e6
    // still makes the basis usable.
    p.tabs[0].min_pressure = 0.0;
    b = burn_law_temperature_basis(p);
    EXPECT_EQ(b->pressure_range, (std::array<double, 2>{1e6, 3e6}));
    EXPECT_TRUE(b->range_usable);
    EXPECT_EQ(b->temperature, 300.0);

    // Without valid_Pa the first range's bounds, unusable from zero.
    p.burn_rate_laws[0].valid_Pa.reset();
    EXPECT_FALSE(burn_law_temperature_basis(p)->range_usable);
}

TEST(BurnLawBasis, NoActiveLawAndNoRanges) {
    Propellant p = with_law(0.31);
    p.burn_rate_laws[0].active = false;
    // Differs from 1 MPa so that the check below can tell that an inactive law's reference
    // pressure is not used.
    p.burn_rate_laws[0].p_ref_Pa = 2e6;
    const auto b = burn_law_temperature_basis(p);
    EXPECT_EQ(b->reference_pressure, 1e6);
    EXPECT_EQ(b->note, std::nullopt);
    EXPECT_EQ(b->test_count, 1u);
    EXPECT_EQ(b->provenance, ProvenanceKind::estimated);
    // The notices compare the first law even though none is active.
    EXPECT_EQ(burn_law_basis_notices(p, "M-TL").size(), 1u);

    // Without ranges there is nothing to compare a law with, so both functions come back
    // empty-handed.
    p.tabs.clear();
    EXPECT_EQ(burn_law_temperature_basis(p), std::nullopt);
    EXPECT_TRUE(burn_law_basis_notices(p, "M-TL").empty());
}

TEST(BurnLawBasis, ZeroReferencePressureNeverAgrees) {
    Propellant p = with_law(0.3);
    p.burn_rate_laws[0].p_ref_Pa = 0.0;
    // The n values are equal, so the note comes from a: dividing by 0^0.3 = 0 gives infinity, far
    // from the range's a. The basis is then quoted at 1 MPa.
    const auto b = burn_law_temperature_basis(p);
    EXPECT_TRUE(b->note.has_value());
    EXPECT_EQ(b->reference_pressure, 1e6);
    EXPECT_EQ(b->test_count, 0u);
}

ErosiveSet calibrated(std::string method, const char* kept) {
    ErosiveSet s;
    s.method = std::move(method);
    ErosiveSetCalibration c;
    // `kept` must be valid JSON, as the parse result is used without a check.
    c.extra = *parse_json(kept);
    s.calibration = c;
    return s;
}

const std::string changed_law_notice =
    "The burn-rate law's a and n were changed in this design, so they are no longer the law Ombrant published: "
    "its fit quality and firings do not describe them.";

TEST(BurnLawNotices, ChangedLawAndCalibrationAgainstAnotherLaw) {
    Propellant p = with_law(0.31);
    // The law matches the one published, but the design's n is 0.31, so both notices are due. The
    // second M-TL set has no basis; the calibration notice shows that the first set was taken.
    p.erosive_sets = {calibrated("M-TL", R"({"basis":{"law":{"a_mm_s":5,"n":0.3,"p_ref_Pa":1000000}}})"),
                      calibrated("M-TL", R"({})")};
    const auto notices = burn_law_basis_notices(p, "M-TL");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], changed_law_notice);
    // Pins the number formats too: four decimals for a and n, three for the pressure in MPa.
    EXPECT_EQ(notices[1],
              "M-TL's constants were calibrated against a burn-rate law of a = 5.0000 mm/s at 1.000 MPa, n = "
              "0.3000. The propellant's law is now a = 5.7408 mm/s, n = 0.3100, so the constants no longer belong "
              "to it: a calibrated constant is only right against the law it was fitted with. Calibrate again from "
              "your firings.");
    EXPECT_EQ(burn_law_basis_notices(with_law(0.3), "M-TL"), std::vector<std::string>{});
}

TEST(BurnLawNotices, OnlyAWellFormedBasisOfTheFirstMatchingSetCounts) {
    struct Case {
        const char* kept;
        size_t notices;
    };
    // With n = 0 the law's a becomes 5 · 0.001 / 1 = 0.005, not 7.92e-5, so a notice follows. The
    // malformed bases give none: an unreadable law is treated as no law.
    const Case cases[] = {
        {R"({"basis":{"law":{"a_mm_s":5,"n":0,"p_ref_Pa":1000000}}})", 1},  // integer n read as 0
        {R"({"basis":{"law":{"a_mm_s":5,"n":0.3,"p_ref_Pa":1000000}}})", 0},  // agrees
        {R"({"basis":{"law":{"a_mm_s":5,"n":"0.2","p_ref_Pa":1000000}}})", 0},
        {R"({"basis":{"law":{"a_mm_s":5,"p_ref_Pa":1000000}}})", 0},
        {R"({"basis":{"law":[5,0.2,1000000]}})", 0},
        {R"({"basis":null})", 0},
        {R"({})", 0},
    };
    for (const auto& c : cases) {
        Propellant p = with_law(0.3);
        // The sets on either side hold a law that disagrees with the range. A count of 0 therefore
        // shows that neither the other method's set nor the later M-TL set was used.
        p.erosive_sets = {calibrated("M-MA", R"({"basis":{"law":{"a_mm_s":1,"n":0.1,"p_ref_Pa":1}}})"),
                          calibrated("M-TL", c.kept), calibrated("M-TL", R"({"basis":{"law":{"a_mm_s":1,"n":0.1,"p_ref_Pa":1}}})")};
        EXPECT_EQ(burn_law_basis_notices(p, "M-TL").size(), c.notices) << c.kept;
    }
    // A set without a calibration block and a method without a set both end quietly.
    Propellant no_calibration = with_law(0.3);
    ErosiveSet plain;
    plain.method = "M-TL";
    no_calibration.erosive_sets = {plain};
    EXPECT_TRUE(burn_law_basis_notices(no_calibration, "M-TL").empty());
    EXPECT_TRUE(burn_law_basis_notices(no_calibration, "M-KG").empty());
}

}  // namespace
}  // namespace ketterly
