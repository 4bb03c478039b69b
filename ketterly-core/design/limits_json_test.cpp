/*
 * Covers the limits record from three sides: which members may be left out and what they then
 * hold, which inputs are refused and with what message, and what the writer leaves out. The
 * expected defaults are spelled out as numbers, so a changed initial value in Limits shows up
 * here.
 */
#include "design/limits_json.hpp"

#include <gtest/gtest.h>

#include "design/testdata/reader_cases.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using testing::parse;

TEST(LimitsReader, BoundsOnlyTakeTheDefaults) {
    auto l = read_limits(parse(R"({"max_mass_flux":700,"max_pressure":7000000})"));
    ASSERT_TRUE(l.ok()) << l.error();
    EXPECT_EQ(l->max_mass_flux, 700.0);
    EXPECT_EQ(l->max_pressure, 7e6);
    EXPECT_EQ(l->min_port_throat, 1.0);
    EXPECT_EQ(l->ambient_pressure, 101325.0);
    EXPECT_EQ(l->resolution, Resolution::normal);
    EXPECT_FALSE(l->max_stack_length.has_value());

    // An array may stop after the two required places; the other four take the same defaults as in
    // the object.
    auto a = read_limits(parse("[700,7000000]"));
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(*a, *l);

    // Mixes the lenient cases: zero pressure is a value and not an absence, a null stack length
    // reads as absent, the object form names a resolution, and "Resolution" is an unknown member
    // whose odd value is never looked at.
    auto vacuum = read_limits(parse(R"({"max_mass_flux":1,"max_pressure":2,"ambient_pressure":0,
        "max_stack_length":null,"resolution":{"fine":null},"Resolution":"x","max_pressure":3})"));
    ASSERT_TRUE(vacuum.ok()) << vacuum.error();
    EXPECT_EQ(vacuum->ambient_pressure, 0.0);
    EXPECT_EQ(vacuum->resolution, Resolution::fine);
    EXPECT_EQ(vacuum->max_pressure, 3.0);  // a repeated key counts with its last value
    EXPECT_FALSE(vacuum->max_stack_length.has_value());
}

TEST(LimitsReader, Refusals) {
    // The third text lacks both bounds, yet the wrong type is reported, because missing members
    // are looked for only after the present ones are read. In the fourth, max_pressure sorts
    // before resolution, so its fault comes first. A default stands in for an absent member only:
    // null is refused for resolution and min_port_throat, but not for the optional
    // max_stack_length.
    testing::expect_refusals(read_limits, {
        {"{}", "missing field `max_mass_flux`"},
        {R"({"max_mass_flux":1})", "missing field `max_pressure`"},
        {R"({"ambient_pressure":"high"})", "invalid type: string \"high\", expected f64"},
        {R"({"max_mass_flux":1,"max_pressure":"x","resolution":"Fine"})", "invalid type: string \"x\", expected f64"},
        {R"({"max_mass_flux":1,"max_pressure":2,"resolution":"Fine"})",
         "unknown variant `Fine`, expected one of `draft`, `normal`, `fine`"},
        {R"({"max_mass_flux":1,"max_pressure":2,"resolution":null})", "invalid type: null, expected string or map"},
        {R"({"max_mass_flux":1,"max_pressure":2,"resolution":{"fine":1}})", "invalid type: integer `1`, expected unit"},
        {R"({"max_mass_flux":1,"max_pressure":2,"resolution":{"fine":null,"draft":null}})",
         "invalid value: map, expected map with a single key"},
        {R"({"max_mass_flux":1,"max_pressure":2,"min_port_throat":null})", "invalid type: null, expected f64"},
        {R"({"max_mass_flux":1,"max_pressure":2,"max_stack_length":"1"})", "invalid type: string \"1\", expected f64"},
        {"[1]", "invalid length 1, expected struct Limits with 6 elements"},
        {R"([1,2,1,101325,"normal",null,0])", "invalid length 7, expected fewer elements in array"},
        {"null", "invalid type: null, expected struct Limits"},
    });
}

TEST(LimitsWriter, OmitsAnAbsentStackLength) {
    // Default limits write five members, since only the stack length has no value.
    Limits l;
    EXPECT_EQ(to_compact(write_limits(l)),
              R"({"max_mass_flux":703.0695796391593,"max_pressure":6894757.293168,"min_port_throat":1.0,)"
              R"("ambient_pressure":101325.0,"resolution":"normal"})");
    // With the length set and a resolution other than the default, the round trip would show
    // either one being lost.
    l.max_stack_length = 0.5;
    l.resolution = Resolution::draft;
    auto back = read_limits(to_value(write_limits(l)));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, l);
}

}  // namespace
}  // namespace ketterly
