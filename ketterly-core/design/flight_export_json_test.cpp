/*
 * Reads flight-export settings from JSON text, writes them back and reads the result again,
 * comparing values and compact text at each step, then matches malformed inputs to their exact
 * refusals.
 */
#include "design/flight_export_json.hpp"

#include <gtest/gtest.h>

#include "design/testdata/reader_cases.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using testing::parse;

TEST(FlightExportReader, FormsAndKeptMembers) {
    auto empty = read_flight_export(parse("{}"));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, FlightExport{});
    EXPECT_EQ(to_compact(write_flight_export(*empty)), "{}");

    // Spaces and a negative mass pass unchanged. "Curve" is not "curve", so it is kept as an
    // unnamed member while the null one reads as absent.
    auto r = read_flight_export(parse(
        R"({"designation":"H128W","delays":" 6-8 ","diameter":2,"loaded_mass":-1,"curve":null,"Curve":"erosive","note":"n"})"));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->delays, " 6-8 ");
    EXPECT_EQ(r->diameter, 2.0);
    EXPECT_EQ(r->loaded_mass, -1.0);
    EXPECT_FALSE(r->curve.has_value());
    // The integers 2 and -1 were read into doubles and come back as 2.0 and -1.0.
    EXPECT_EQ(to_compact(write_flight_export(*r)),
              R"({"designation":"H128W","delays":" 6-8 ","diameter":2.0,"loaded_mass":-1.0,"Curve":"erosive","note":"n"})");
    auto back = read_flight_export(to_value(write_flight_export(*r)));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, *r);

    testing::expect_refusals(read_flight_export, {
        {"[]", "invalid type: sequence, expected struct Saved"},
        {R"("x")", "invalid type: string \"x\", expected struct Saved"},
        {R"({"designation":null})", "invalid type: null, expected a string"},
        {R"({"diameter":"2"})", "invalid type: string \"2\", expected f64"},
        {R"({"curve":1,"length":true})", "invalid type: integer `1`, expected a string"},
    });
}

}  // namespace
}  // namespace ketterly
