/*
 * Checks the text that lengths, pressures, fluxes, masses and temperatures turn into in SI and
 * imperial units, and which unit system a drill step belongs to. Both tests are tables of inputs
 * and exact expected results run through one loop. In the first, the wording functions run while
 * the table is being built, so the loop only compares finished strings.
 */
#include "support/unit_words.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ketterly {
namespace {

constexpr auto si = UnitSystem::si;
constexpr auto imperial = UnitSystem::imperial;

TEST(UnitWords, EachQuantityInEitherSystem) {
    struct Case {
        std::string words, expected;
    };
    // Expected values are rounded. For example, 700 kg/(m2 s) is about 0.9956 lb/in²·s, which
    // shows as 1.00, and 0.0139 m is 0.5472 in, which shows as 0.547.
    const Case cases[] = {
        {length_words(0.0139, 1, si), "13.9 mm"},
        {length_words(0.0139, 1, imperial), "0.547 in"},
        {length_words(0.25275, 0, imperial), "9.95 in"},
        {pressure_words(4012750, 2, si), "4.01 MPa"},
        {pressure_words(4012750, 2, imperial), "582 psi"},
        {pressure_words(1e7, 1, imperial), "1450 psi"},
        {flux_words(700, 0, si), "700 kg/(m2 s)"},
        {flux_words(700, 0, imperial), "1.00 lb/in²·s"},
        {mass_words(0.27, 0, si), "270 g"},
        {mass_words(0.27, 0, imperial), "0.5952 lb"},
        {temperature_span_words(20, 25, si), "20 to 25 °C"},
        {temperature_span_words(20, 25, imperial), "68 to 77 °F"},
        // A taper of 0.901 in against 0.900 in overhangs by half a thousandth.
        {fine_length_words(0.0000127, 1, si), "0.013 mm"},
        {fine_length_words(0.0000127, 1, imperial), "0.00050 in"},
        {fine_length_words(0.00234, 1, si), "2.3 mm"},
        {fine_length_words(0.00234, 1, imperial), "0.092 in"},
        {fine_length_words(0.0254, 1, imperial), "1.000 in"},
        {fine_length_words(0.0, 1, si), "0.0 mm"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.words, c.expected);
}

TEST(UnitWords, ADrillSetKeepsTheUnitItsStepIsIn) {
    struct Case {
        double step_m;
        UnitSystem page, drills;
    };
    const Case cases[] = {
        {0.0001, imperial, si},          // 0.1 mm steps: metric drills
        {0.0005, imperial, si},          // 0.5 mm
        {0.0254 / 64, si, imperial},     // sixty-fourths of an inch
        {0.0000254, si, imperial},       // thousandths of an inch
        {0.00635, si, si},               // 1/4 in is also 6.35 mm: the page decides
        {0.00635, imperial, imperial},
        {0.000123456, imperial, imperial},  // neither
        {0.0, si, si},
        {NAN, imperial, imperial},
    };
    // The rows have no names, so the step is printed on failure to tell them apart.
    for (const auto& c : cases) EXPECT_EQ(drill_unit_system(c.step_m, c.page), c.drills) << c.step_m;
}

}  // namespace
}  // namespace ketterly
