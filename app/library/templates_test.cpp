/*
 * Checks the templates from three sides: the list and its JSON, the simulated behaviour of each
 * motor, and the propellant read from the built-in document. The expected figures are written out
 * here, so a change to a template's geometry, limits or propellant may need new ones.
 */
#include "library/templates.hpp"

#include <gtest/gtest.h>

#include "ballistics/run_motor_test_support.hpp"
#include "json/write.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

TEST(Templates, FiveInOrderEqualOnEveryCall) {
    auto entries = template_entries();
    ASSERT_EQ(entries.size(), 5u);
    const char* ids[] = {"double-taper", "bates", "taper-finocyl", "end-burner", "star"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(entries[i].id, ids[i]);
    const OrderedJson first = write_template_entries();
    // The second call builds its entries again, so equal text shows that nothing varies from one
    // build to the next.
    EXPECT_EQ(to_compact(first), to_compact(write_template_entries()));
    for (const auto& e : first) {
        std::vector<std::string> keys;
        for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "blurb", "motor"}));
        EXPECT_FALSE(e["motor"].contains("id"));
        EXPECT_FALSE(e["motor"].contains("research"));
    }
}

// Every template opens as a sound design: it validates, simulates to its
// class and average thrust over the certified burn time, keeps within its own
// limits without a nozzle warning, and gives the same figures at draft
// resolution.
TEST(Templates, EveryTemplateValidatesAndSimulatesToItsClass) {
    struct Case { const char* id; const char* designation; };
    const Case cases[] = {
        {"double-taper", "M1978"}, {"bates", "K789"}, {"taper-finocyl", "L843"}, {"end-burner", "I17"},
        {"star", "J299"},
    };
    const auto entries = template_entries();
    // Stops the test here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < entries.size(); ++i) {
        // A copy, since the resolution is changed further down while the entries are const.
        Motor m = entries[i].motor;
        const char* id = cases[i].id;
        EXPECT_EQ(entries[i].id, id);
        EXPECT_EQ(validate_motor(m), std::nullopt) << id;
        const auto r = standard_result(m);
        ASSERT_TRUE(r.ok()) << id << ": " << r.error();
        const SimSummary& s = r->summary;
        EXPECT_EQ(s.designation, cases[i].designation) << id;
        EXPECT_TRUE(s.pressure_ok && s.flux_ok && s.port_throat_ok) << id;
        EXPECT_TRUE(r->warnings.empty()) << id;

        m.limits.resolution = Resolution::draft;
        const auto draft = standard_result(m);
        ASSERT_TRUE(draft.ok()) << id;
        // Only the class letter has to match at draft resolution. The thrust number may shift a
        // little, so thrust and burn time are held to 1% instead: for M1978 that is about 20 N.
        EXPECT_EQ(draft->summary.designation.front(), s.designation.front()) << id;
        EXPECT_NEAR(draft->summary.avg_thrust, s.avg_thrust, 0.01 * s.avg_thrust) << id;
        EXPECT_NEAR(draft->summary.burn_time, s.burn_time, 0.01 * s.burn_time) << id;
    }
}

TEST(Templates, WimpyRedReadsFromItsDocument) {
    const Propellant p = wimpy_red();
    EXPECT_EQ(p.name, "Wimpy Red");
    EXPECT_EQ(p.id, "bkp_d0699d71df579c4f8b51d9eb");
    EXPECT_EQ(p.revision, 8u);
    // Compared exactly, with no tolerance: the parser must give the very double the document
    // spells out.
    EXPECT_EQ(p.cstar, 1416.4729801312606);
    ASSERT_EQ(p.tabs.size(), 1u);
    EXPECT_EQ(p.tabs[0].a, 0.000027197014582758677);
    EXPECT_EQ(p.tests.size(), 4u);
    EXPECT_EQ(p.burn_rate_laws.size(), 1u);
    ASSERT_TRUE(p.composition.has_value());
    EXPECT_EQ(p.composition->ingredients.size(), 5u);
    EXPECT_EQ(p.properties.size(), 2u);
    EXPECT_TRUE(p.gas.has_value());
    // Index 4 is the star, which keeps the propellant template_design gave it; the double taper at
    // index 0 has its own.
    EXPECT_EQ(template_entries()[4].motor.propellant, p);
}

}  // namespace
}  // namespace ketterly
