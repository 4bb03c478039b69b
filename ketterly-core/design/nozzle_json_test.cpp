/*
 * Pins the accepted JSON forms of the nozzle, its throat sizing and its throat erosion, along with
 * the exact text of each refusal. Accepted forms stand in tables of text, mode and number that a
 * loop reads one by one, and refused forms go to a shared helper as pairs of text and message. The
 * last test compares written text literally and then reads a written nozzle back.
 */
#include "design/nozzle_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "design/testdata/reader_cases.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using testing::parse;

TEST(NozzleReader, Refusals) {
    // Several cases fix which error wins. {} reports throat_d because it is declared first. A
    // wrong type is reported before a missing member: the case with "x" and "y" lacks both
    // diameters, yet the message is about "y". Names are case-sensitive, so Throat_d counts as an
    // unknown member and throat_d as missing.
    testing::expect_refusals(read_nozzle, {
        {R"(null)", "invalid type: null, expected struct Nozzle"},
        {R"({"exit_d":0.05})", "missing field `throat_d`"},
        {R"({"throat_d":0.02})", "missing field `exit_d`"},
        {R"({})", "missing field `throat_d`"},
        {R"({"Throat_d":0.02,"exit_d":0.05})", "missing field `throat_d`"},
        {R"({"efficiency":null,"throat_d":0.02,"exit_d":0.05})", "invalid type: null, expected f64"},
        // div_half_angle sorts before efficiency.
        {R"({"efficiency":"x","div_half_angle":"y"})", "invalid type: string \"y\", expected f64"},
        {R"({"sizing":null,"throat_d":0.02,"exit_d":0.05})",
         "invalid type: null, expected adjacently tagged enum ThroatSizing"},
        {R"({"erosion":null,"throat_d":0.02,"exit_d":0.05})",
         "invalid type: null, expected internally tagged enum ThroatErosion"},
        {R"([0.02])", "invalid length 1, expected struct Nozzle with 6 elements"},
        {R"([0.02,0.05,0.95,0,{"mode":"fixed"},{"mode":"none"},1])",
         "invalid length 7, expected fewer elements in array"},
    });
}

TEST(NozzleReader, DefaultsAndArrayForm) {
    // A throat of zero is accepted, since reading checks types and not whether the sizes make
    // sense. The integers 0 and 1 are taken as floating point numbers.
    auto n = read_nozzle(parse(R"({"throat_d":0,"exit_d":1})"));
    ASSERT_TRUE(n.ok()) << n.error();
    EXPECT_EQ(n->throat_d, 0.0);
    EXPECT_EQ(n->exit_d, 1.0);
    EXPECT_EQ(n->efficiency, 0.95);
    EXPECT_EQ(n->div_half_angle, 0.0);
    EXPECT_EQ(n->sizing.mode, ThroatSizingMode::fixed);
    EXPECT_EQ(n->erosion.mode, ThroatErosionMode::none);

    // The array may stop after the two required members. The other four then take the same
    // defaults as in the object form.
    auto a = read_nozzle(parse(R"([0,1])"));
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(*a, *n);
}

TEST(ThroatSizingReader, Forms) {
    // Fixed always ends with the number 0.0, whether `value` is missing or null. The tag may also
    // be a map with one key whose content is null, and an unknown member such as zzz is ignored.
    const struct {
        const char* json;
        ThroatSizingMode mode;
        double value;
    } good[] = {
        {R"({"mode":"fixed"})", ThroatSizingMode::fixed, 0.0},
        {R"({"mode":"fixed","value":null})", ThroatSizingMode::fixed, 0.0},
        {R"({"mode":"peak_kn","value":300,"zzz":1})", ThroatSizingMode::peak_kn, 300.0},
        {R"({"mode":{"peak_pressure":null},"value":5e6})", ThroatSizingMode::peak_pressure, 5e6},
        {R"(["peak_kn",300])", ThroatSizingMode::peak_kn, 300.0},
        {R"(["fixed",null])", ThroatSizingMode::fixed, 0.0},
    };
    for (const auto& c : good) {
        auto r = read_throat_sizing(parse(c.json));
        // The JSON text is added to each message because all cases share these lines. Without it a
        // failure would not show which form broke.
        ASSERT_TRUE(r.ok()) << c.json << ": " << r.error();
        EXPECT_EQ(r->mode, c.mode) << c.json;
        EXPECT_EQ(r->value, c.value) << c.json;
    }
    // The number belongs in `value` and not inside the tag, so {"mode":{"peak_kn":1}} is refused.
    // The words are case-sensitive: Fixed is unknown while fixed is accepted.
    testing::expect_refusals(read_throat_sizing, {
        {R"({"mode":"fixed","value":0})", "invalid type: integer `0`, expected unit variant ThroatSizing::Fixed"},
        {R"({"mode":"Fixed"})",
         "unknown variant `Fixed`, expected one of `fixed`, `initial_kn`, `peak_kn`, `peak_pressure`"},
        {R"({"mode":"initial_kn"})", "missing field `value`"},
        {R"({"value":3})", "missing field `mode`"},
        {R"({"mode":5})", "invalid type: integer `5`, expected string or map"},
        {R"({"mode":{}})", "invalid value: map, expected map with a single key"},
        {R"({"mode":{"peak_kn":1}})", "invalid type: integer `1`, expected unit"},
        {R"({"mode":"peak_kn","value":"300"})", "invalid type: string \"300\", expected f64"},
        {R"("fixed")", "invalid type: string \"fixed\", expected adjacently tagged enum ThroatSizing"},
        {R"([])", "invalid length 0, expected adjacently tagged enum ThroatSizing"},
        {R"(["peak_kn"])", "invalid length 1, expected adjacently tagged enum ThroatSizing"},
        {R"([5,300])", "invalid type: integer `5`, expected variant identifier"},
        {R"(["peak_kn",300,1])", "invalid length 3, expected fewer elements in array"},
    });
}

TEST(ThroatErosionReader, Forms) {
    // The first two cases carry a member of another mode. It has to be ignored: none keeps 0.0
    // despite the rate, and rate takes -2e-5, not the coefficient 9.
    const struct {
        const char* json;
        ThroatErosionMode mode;
        double value;
    } good[] = {
        {R"({"mode":"none","rate":1})", ThroatErosionMode::none, 0.0},
        {R"({"coefficient":9,"mode":"rate","rate":-2e-5})", ThroatErosionMode::rate, -2e-5},
        {R"({"mode":"pressure","coefficient":1e-12})", ThroatErosionMode::pressure, 1e-12},
        {R"({"mode":"measured","end_d":0.021})", ThroatErosionMode::measured, 0.021},
        {R"(["rate",3e-5])", ThroatErosionMode::rate, 3e-5},
        {R"(["none"])", ThroatErosionMode::none, 0.0},
    };
    for (const auto& c : good) {
        auto r = read_throat_erosion(parse(c.json));
        ASSERT_TRUE(r.ok()) << c.json << ": " << r.error();
        EXPECT_EQ(r->mode, c.mode) << c.json;
        EXPECT_EQ(r->value, c.value) << c.json;
    }
    // Lengths count only what follows the tag, so ["rate",1,2] is refused with length 2, whereas
    // the sizing counts the whole array and reports 3 for ["peak_kn",300,1]. An empty array is a
    // missing `mode` here but a length error there.
    testing::expect_refusals(read_throat_erosion, {
        {R"("none")", "invalid type: string \"none\", expected internally tagged enum ThroatErosion"},
        {R"({"rate":1})", "missing field `mode`"},
        {R"([])", "missing field `mode`"},
        {R"({"mode":"measured"})", "missing field `end_d`"},
        {R"({"mode":"rate","rate":null})", "invalid type: null, expected f64"},
        {R"({"mode":{"rate":null}})", "invalid type: map, expected variant identifier"},
        {R"({"mode":"Rate"})", "unknown variant `Rate`, expected one of `none`, `rate`, `pressure`, `measured`"},
        {R"(["none",1,2])", "invalid length 2, expected 0 elements in sequence"},
        {R"(["rate"])", "invalid length 0, expected struct variant ThroatErosion::Rate with 1 element"},
        {R"(["pressure"])", "invalid length 0, expected struct variant ThroatErosion::Pressure with 1 element"},
        {R"(["measured"])", "invalid length 0, expected struct variant ThroatErosion::Measured with 1 element"},
        {R"(["rate",1,2])", "invalid length 2, expected 1 element in sequence"},
        {R"([1])", "invalid type: integer `1`, expected variant identifier"},
    });
}

TEST(NozzleWriter, OmitsNoneErosionAndFixedValue) {
    Nozzle n;
    n.throat_d = 0.02;
    n.exit_d = 0.05;
    // Efficiency, angle and sizing are written even at their defaults. Only the erosion of mode
    // none and the value of a fixed sizing are left out.
    EXPECT_EQ(to_compact(write_nozzle(n)),
              R"({"throat_d":0.02,"exit_d":0.05,"efficiency":0.95,"div_half_angle":0.0,"sizing":{"mode":"fixed"}})");
    n.sizing = {ThroatSizingMode::peak_pressure, 5e6};
    n.erosion = {ThroatErosionMode::measured, 0.021};
    // NaN has no JSON form, so the angle is expected as null in the text below.
    n.div_half_angle = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(to_compact(write_nozzle(n)),
              R"({"throat_d":0.02,"exit_d":0.05,"efficiency":0.95,"div_half_angle":null,)"
              R"("sizing":{"mode":"peak_pressure","value":5000000.0},"erosion":{"mode":"measured","end_d":0.021}})");
    // The NaN has to go before the round trip: the reader refuses null for a number, and a NaN
    // never compares equal to itself.
    n.div_half_angle = 15;
    // The writer returns an OrderedJson and the reader takes a Json, so the value is converted in
    // between.
    auto back = read_nozzle(to_value(write_nozzle(n)));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, n);
    // Written on its own, an erosion of mode none still gives its tag. Leaving it out is the
    // nozzle's rule, not the erosion writer's.
    EXPECT_EQ(to_compact(write_throat_erosion(ThroatErosion{})), R"({"mode":"none"})");
}

}  // namespace
}  // namespace ketterly
