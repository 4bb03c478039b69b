#include "library/templates.hpp"

#include <gtest/gtest.h>

#include "json/write.hpp"

namespace ketterly {
namespace {

TEST(Templates, FiveInOrderEqualOnEveryCall) {
    auto entries = template_entries();
    ASSERT_EQ(entries.size(), 5u);
    const char* ids[] = {"double-taper", "bates", "taper-finocyl", "end-burner", "star"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(entries[i].id, ids[i]);
    const OrderedJson first = write_template_entries();
    EXPECT_EQ(to_compact(first), to_compact(write_template_entries()));
    for (const auto& e : first) {
        std::vector<std::string> keys;
        for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "blurb", "motor"}));
        EXPECT_FALSE(e["motor"].contains("id"));
        EXPECT_FALSE(e["motor"].contains("research"));
    }
}

TEST(Templates, NozzleSizing) {
    auto entries = template_entries();
    const Nozzle& taper = entries[0].motor.nozzle;
    EXPECT_EQ(taper.sizing.mode, ThroatSizingMode::fixed);
    EXPECT_DOUBLE_EQ(taper.throat_d, 0.036576);
    EXPECT_DOUBLE_EQ(taper.exit_d, 0.06604);
    const double throats[] = {0.01778, 0.0254, 0.00254, 0.01524};
    for (size_t i = 1; i < 5; ++i) {
        const Nozzle& n = entries[i].motor.nozzle;
        EXPECT_EQ(n.sizing.mode, ThroatSizingMode::peak_pressure) << entries[i].id;
        EXPECT_EQ(n.sizing.value, 4136854.3759008);
        EXPECT_DOUBLE_EQ(n.throat_d, throats[i - 1]);
        EXPECT_EQ(n.efficiency, 0.95);
        EXPECT_EQ(n.div_half_angle, 15.0);
    }
    const OrderedJson fixed = write_template_entries()[0]["motor"]["nozzle"]["sizing"];
    EXPECT_EQ(fixed.dump(), R"({"mode":"fixed"})");
}

TEST(Templates, DoubleTaperUsesTheConstantRateExampleAndHalfTheFlux) {
    const Motor m = template_entries()[0].motor;
    ASSERT_EQ(m.propellant.tabs.size(), 1u);
    EXPECT_EQ(m.propellant.tabs[0], (BurnTab{0.004826, 0.0, 0.0, 1e9}));
    EXPECT_TRUE(m.propellant.burn_rate_laws.empty());
    EXPECT_FALSE(m.propellant.cstar.has_value());
    EXPECT_EQ(m.propellant.source, "Ketterly example");
    EXPECT_EQ(m.limits.max_mass_flux, 703.0695796391593);
    EXPECT_EQ(template_entries()[1].motor.limits.max_mass_flux, 1406.1391592783186);
    ASSERT_EQ(m.grains.size(), 1u);
    ASSERT_EQ(m.grains[0].sections.size(), 2u);
    EXPECT_DOUBLE_EQ(m.grains[0].sections[1].end->core_d, 0.0508);
}

TEST(Templates, EndBurnerIsSolidThenACone) {
    const Grain g = template_entries()[3].motor.grains.at(0);
    ASSERT_EQ(g.sections.size(), 2u);
    EXPECT_EQ(g.sections[0].kind, CoreShape::solid);
    EXPECT_EQ(g.sections[0].start, Dims{});
    EXPECT_FALSE(g.sections[0].end.has_value());
    EXPECT_EQ(g.sections[1].start.core_d, 0.0);
    EXPECT_DOUBLE_EQ(g.sections[1].end->core_d, 0.0254);
    EXPECT_TRUE(g.inhibit_top);
    EXPECT_FALSE(g.inhibit_bottom);
}

TEST(Templates, WimpyRedReadsFromItsDocument) {
    const Propellant p = wimpy_red();
    EXPECT_EQ(p.name, "Wimpy Red");
    EXPECT_EQ(p.id, "bkp_d0699d71df579c4f8b51d9eb");
    EXPECT_EQ(p.revision, 8u);
    EXPECT_EQ(p.cstar, 1416.4729801312606);
    ASSERT_EQ(p.tabs.size(), 1u);
    EXPECT_EQ(p.tabs[0].a, 0.000027197014582758677);
    EXPECT_EQ(p.tests.size(), 4u);
    EXPECT_EQ(p.burn_rate_laws.size(), 1u);
    ASSERT_TRUE(p.composition.has_value());
    EXPECT_EQ(p.composition->ingredients.size(), 5u);
    EXPECT_EQ(p.properties.size(), 2u);
    EXPECT_TRUE(p.gas.has_value());
    EXPECT_EQ(template_entries()[4].motor.propellant, p);
}

}  // namespace
}  // namespace ketterly
