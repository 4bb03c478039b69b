/*
 * Checks the JSON form of the propellant record by reading small texts and comparing the record,
 * the written text or the refusal message. Most inputs are the required members in base plus one
 * member under test, joined by with() and read through read_text_propellant. Refusals are compared
 * word for word, so the order in which the reader finds errors is part of what is pinned, as is
 * the order of written members. Round trips cover the compact, the indented and the in-memory
 * form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "propellant/propellant_json.hpp"

namespace ketterly {
namespace {

// The six required members without braces, so that more can be appended. The repeated-key test
// cuts off the first 11 bytes, so the name must stay first and its value one character long.
const std::string base = R"("name":"X","density":900,"tabs":[],"gamma":1.2,"molar_mass":25,"chamber_t":800)";

// Broken syntax gets a prefix of its own, so a slip in a test's JSON cannot pass for a refusal by
// the record reader.
Result<Propellant> read_text_propellant(const std::string& text) {
    auto json = parse_json(text);
    if (!json) return fail("not JSON: " + json.error());
    return read_propellant(*json);
}

// The base record with one more member, given as raw JSON text.
std::string with(const std::string& member) { return "{" + base + "," + member + "}"; }

// Accepted text yields a marker instead of an error, so a case that should have been refused shows
// up as an ordinary mismatch in the table.
std::string refusal_of(const std::string& text) {
    auto r = read_text_propellant(text);
    return r ? std::string("(read)") : r.error();
}

TEST(PropellantRecord, MinimalRecordWritesEveryAlwaysMember) {
    auto p = read_text_propellant("{" + base + "}");
    ASSERT_TRUE(p) << p.error();
    // Integers in the input come back as floating point, 900 as 900.0. Of the absent members,
    // cstar appears as null and the four with defaults appear with their values.
    const std::string compact =
        R"({"name":"X","density":900.0,"tabs":[],"gamma":1.2,"molar_mass":25.0,"chamber_t":800.0,)"
        R"("cstar":null,"cstar_efficiency":1.0,"tests":[],"notes":"","source":""})";
    EXPECT_EQ(write_propellant_compact(*p), compact);
    // The written text reads back to the same record, from the compact, the
    // indented and the in-memory forms alike.
    auto again = read_text_propellant(compact);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *p);
    auto pretty = read_text_propellant(write_propellant_pretty(*p));
    ASSERT_TRUE(pretty) << pretty.error();
    EXPECT_EQ(*pretty, *p);
    // Here the keys arrive sorted and not in declaration order, so equality also shows that
    // reading does not depend on key order.
    auto from_value = read_propellant(propellant_summary_to_value(*p));
    ASSERT_TRUE(from_value) << from_value.error();
    EXPECT_EQ(*from_value, *p);
}

// An array form may leave out trailing members that have defaults or are optional, but the message
// for a short one names the full count: [0.05] lacks n, yet the text speaks of 4 elements. Too
// many elements give a different message. Propellant, Quantity and BurnRateLaw take no array at
// all.
TEST(PropellantRecord, Refusals) {
    struct Case { std::string text; std::string message; };
    // Where several things are wrong, order decides. A bad value is reported before a missing
    // field: {"density":"x"} also lacks name, but the message is about the string. Among missing
    // fields the first declared wins, so density is named although chamber_t is absent too. Among
    // bad values the key that sorts first wins: cp is reported ahead of viscosity, which stands
    // earlier in both the text and the struct. Changing how members are walked would change these
    // messages.
    const Case cases[] = {
        {"{}", "missing field `name`"},
        {R"({"name":"X","gamma":1.2,"molar_mass":25,"tabs":[]})", "missing field `density`"},
        {R"({"name":"X","density":900,"molar_mass":25,"chamber_t":800,"gamma":"hot"})",
         "invalid type: string \"hot\", expected f64"},
        {R"({"density":"x"})", "invalid type: string \"x\", expected f64"},
        {R"({"name":"X","density":900,"gamma":1.2,"molar_mass":25,"chamber_t":800})", "missing field `tabs`"},
        {"[]", "invalid type: sequence, expected struct Propellant"},
        {"null", "invalid type: null, expected struct Propellant"},
        {with(R"("cstar_efficiency":null)"), "invalid type: null, expected f64"},
        {with(R"("notes":null)"), "invalid type: null, expected a string"},
        {with(R"("tests":null)"), "invalid type: null, expected a sequence"},
        {with(R"("properties":null)"), "invalid type: null, expected a map"},
        {with(R"("source":{"kind":"lab"})"), "invalid type: map, expected a string"},
        {with(R"("revision":7.0)"), "invalid type: floating point `7.0`, expected u32"},
        {with(R"("revision":-1)"), "invalid value: integer `-1`, expected u32"},
        {with(R"("revision":4294967296)"), "invalid value: integer `4294967296`, expected u32"},
        {with(R"("tabs":[[0.05]])"), "invalid length 1, expected struct BurnTab with 4 elements"},
        {with(R"("tabs":[[1,2,3,4,5]])"), "invalid length 5, expected fewer elements in array"},
        {with(R"("tabs":[null])"), "invalid type: null, expected struct BurnTab"},
        {with(R"("tests":[[2000000]])"), "invalid length 1, expected struct BurnTest with 3 elements"},
        {with(R"("tests":["x"])"), "invalid type: string \"x\", expected struct BurnTest"},
        {with(R"("properties":{"rho":{"value":1.8}})"), "missing field `unit`"},
        {with(R"("properties":{"rho":{}})"), "missing field `value`"},
        {with(R"("properties":{"rho":[1.8,"g"]})"), "invalid type: sequence, expected struct Quantity"},
        {with(R"("provenance":{"burn_law":null})"), "invalid type: null, expected a string"},
        {with(R"("provenance":5)"), "invalid type: integer `5`, expected struct Provenance"},
        {with(R"("burn_rate_laws":[{"a_mm_s":5,"n":0.3,"p_ref_Pa":1e6,"active":"active"}])"),
         "invalid type: string \"active\", expected a boolean"},
        {with(R"("burn_rate_laws":[{"p_ref_Pa":1e6}])"), "missing field `a_mm_s`"},
        {with(R"("burn_rate_laws":[{"a_mm_s":5,"n":0.3,"p_ref_Pa":1e6,"valid_Pa":[1e6]}])"),
         "invalid length 1, expected an array of length 2"},
        {with(R"("burn_rate_laws":[{"a_mm_s":5,"n":0.3,"p_ref_Pa":1e6,"tests":["T1",2]}])"),
         "invalid type: integer `2`, expected a string"},
        {with(R"("burn_rate_laws":[[5,0.3,1e6]])"), "invalid type: sequence, expected struct BurnRateLaw"},
        {with(R"("erosive_sets":[5])"), "invalid type: integer `5`, expected struct ErosiveSet"},
        {with(R"("gas":{"chamber":{"viscosity":1e-4}})"), "missing field `conductivity`"},
        {with(R"("gas":{"chamber":{"viscosity":"a","cp":"b"}})"), "invalid type: string \"b\", expected f64"},
        {with(R"("gas":{"chamber":{"viscosity":"a"}})"), "invalid type: string \"a\", expected f64"},
        {with(R"("gas":{"chamber":[1,2,3,4,5]})"), "invalid length 5, expected struct GasStation with 6 elements"},
        {with(R"("gas":{"chamber":[1,2,3,4,5,6,7]})"), "invalid length 7, expected fewer elements in array"},
        {with(R"("gas":[null,null,null,null])"), "invalid length 4, expected fewer elements in array"},
        {with(R"("gas":"hot")"), "invalid type: string \"hot\", expected struct Gas"},
        {with(R"("gas":{"chamber":{"viscosity":1,"conductivity":1,"prandtl":1,"cp":"1900","gas_molar_mass":1,"condensed_mass_fraction":0}})"),
         "invalid type: string \"1900\", expected f64"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal_of(c.text), c.message) << c.text;
}

// Null is accepted for the optional members and means absent, unlike for those with defaults,
// where it is refused.
TEST(PropellantRecord, NullableMembersAndOmissions) {
    auto p = read_text_propellant(
        with(R"("cstar":null,"id":null,"notice":null,"gas":null,"composition":null,"provenance":null,"revision":null)"));
    ASSERT_TRUE(p) << p.error();
    EXPECT_FALSE(p->cstar || p->id || p->notice || p->gas || p->composition || p->provenance || p->revision);
    // Equal to the text of the bare record, so an explicit null leaves no trace; cstar reads null
    // in both.
    EXPECT_EQ(write_propellant_compact(*p), write_propellant_compact(*read_text_propellant("{" + base + "}")));

    // Empty texts and zero are present values and are written back.
    auto q = read_text_propellant(with(R"("id":"","notice":"","revision":0,"x":null)"));
    ASSERT_TRUE(q) << q.error();
    // The searched text ends with the closing brace, so nothing may follow x. An unknown member
    // keeps its null, whereas null in a known optional member would be dropped.
    EXPECT_NE(write_propellant_compact(*q).find(R"("source":"","id":"","revision":0,"notice":"","x":null})"),
              std::string::npos)
        << write_propellant_compact(*q);
}

// Positional and keyed rows may be mixed in one list. Rows keep no unknown keys, so label is gone
// from the output, while an unknown key of the record itself would survive.
TEST(PropellantRecord, ArrayFormsAndDroppedKeys) {
    auto p = read_text_propellant(with(
        R"("tabs":[[0.0001,0.35],{"a":0.05,"n":0.4,"label":"x"}],"tests":[[2000000,0.008],{"pressure":5e6,"rate":0.01,"mass_flux":null}])"));
    ASSERT_TRUE(p) << p.error();
    ASSERT_EQ(p->tabs.size(), 2u);
    // The two pressures missing from the short array come from the defaults, 0 and 1e9.
    EXPECT_EQ(p->tabs[0], (BurnTab{0.0001, 0.35, 0.0, 1e9}));
    const std::string text = write_propellant_compact(*p);
    EXPECT_NE(text.find(R"("tabs":[{"a":0.0001,"n":0.35,"min_pressure":0.0,"max_pressure":1000000000.0},)"
                        R"({"a":0.05,"n":0.4,"min_pressure":0.0,"max_pressure":1000000000.0}])"),
              std::string::npos)
        << text;
    // A null mass_flux and one missing from the array are written alike, by leaving the key out.
    EXPECT_NE(text.find(R"("tests":[{"pressure":2000000.0,"rate":0.008},{"pressure":5000000.0,"rate":0.01}])"),
              std::string::npos)
        << text;
}

TEST(PropellantRecord, KeptMembersFollowOwnMembersInByteOrder) {
    // Keys are case-sensitive: Name is an unknown member beside name and must not overwrite it.
    // Byte order puts upper case before lower, so Name and Zeta precede alpha and edited_from,
    // whatever their order in the input.
    auto p = read_text_propellant(with(R"("edited_from":{"id":"P-1","revision":3},"Zeta":1,"alpha":[true],"notice":"n","Name":"kept")"));
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->name, "X");
    const std::string text = write_propellant_compact(*p);
    EXPECT_NE(text.find(R"("notice":"n","Name":"kept","Zeta":1,"alpha":[true],"edited_from":{"id":"P-1","revision":3}})"),
              std::string::npos)
        << text;
}

TEST(PropellantRecord, RichRecordSurvivesEveryWrittenForm) {
    // Fills the nested blocks and mixes the accepted forms: tabs with four and three elements,
    // tests with and without mass flux, a source given as an array, and unknown members with
    // nested values. What the writers dropped or altered would show as a difference after reading
    // back.
    auto p = read_text_propellant(R"j({"name":"Blue","density":1700,"tabs":[[5e-5,0.33,0,7e6],[6e-5,0.3,7e6]],
      "gamma":1.21,"molar_mass":24,"chamber_t":2900,"cstar":1520.5,"cstar_efficiency":0.97,
      "tests":[[3000000,0.009,120],[2e6,0.008]],"notes":"n","source":"s","id":"bkp_0123456789abcdef01234567","revision":4,
      "gas":{"throat":[1,2,3,4,5,0.25]},
      "composition":{"basis":"mass_percent","ingredients":[{"name":"AP","percent":68,"role":"oxidizer","omb_id":12,"custom":true,
        "grades":[{"label":"200u","percent":70,"microns":200,"size_basis":"nominal"}],"grades_complete":false}],
        "binder":{"ingredient":"HTPB","confirmed":true},"bonding_agent":{"status":"present","ingredient":"HX-752"}},
      "provenance":{"burn_law":"measured","thermochemistry":"calculated","gas":"g","composition":"","ingredient_data":"library","floor":"estimated"},
      "properties":{"c_solid":{"value":1250,"unit":"J/(kg K)","provenance":"estimated","source":{"kind":"calculation","ref":"mix","note":"x"},
        "updated":"2024-05-01T10:00:00.000Z","computed":1249.5,"estimate":{"low":1100}}},
      "burn_rate_laws":[{"label":"SR","a_mm_s":5,"n":0.33,"p_ref_Pa":1000000,"valid_Pa":[1e6,7e6],"T_conditioning_K":293,"r2":0.99,
        "tests":["T1"],"provenance":"fitted","source":["test","page"],"active":true,"method_version":"1"}],
      "erosive_sets":[{"method":"M-TL","method_version":"","params":{"k_G":0.0002,"mode":"fast","list":[1,{"a":null}]},
        "provenance":"literature","source":{"kind":"paper"},"fitted_from_tests":["T1"],"updated":"u",
        "calibration":{"test_ids":["T1"],"window":"w","residual":0.5,"date":"d","app_version":"2.1","exhausted":true,"basis":{"law":{"a_mm_s":5}}},
        "validation":[{"test_id":"T1","predicted_peak_Pa":5.1e6,"measured_peak_Pa":5e6,"peak_error_pc":2,"pass":true,"note":"ok"}],"z":-3}],
      "notice":"","edited_from":{"id":"bkp_0123456789abcdef01234567","revision":3,"name":"Blue"}})j");
    ASSERT_TRUE(p) << p.error();
    // The indented text is written for depth 2 on purpose: the extra indentation is mere white
    // space and must not affect reading.
    for (const std::string& text : {write_propellant_compact(*p), write_propellant_pretty(*p, 2)}) {
        auto again = read_text_propellant(text);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(*again, *p) << text;
    }
    auto from_value = read_propellant(propellant_summary_to_value(*p));
    ASSERT_TRUE(from_value) << from_value.error();
    EXPECT_EQ(*from_value, *p);
}

TEST(PropellantRecord, RepeatedKeyKeepsLastValue) {
    // Cutting 11 bytes from base removes "name":"X", with its comma, so the text holds exactly two
    // names, one at each end.
    auto p = read_text_propellant(R"({"name":"first",)" + base.substr(11) + R"(,"name":"second"})");
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->name, "second");
}

TEST(PropellantRecord, PropertiesAndGasWrittenInFixedOrder) {
    // The input order is scrambled on purpose. Gas stations and their members are written in
    // declared order and properties in byte order of their names, so T_surface comes before
    // c_solid. The unknown keys note and extra inside gas are dropped, but estimate inside a
    // property is kept.
    auto p = read_text_propellant(with(
        R"j("properties":{"c_solid":{"unit":"J/(kg K)","value":1250,"estimate":{"k":1},"updated":"2024-01-01T00:00:00.000Z"},)j"
        R"("T_surface":{"value":800,"unit":"K","provenance":"Measured","computed":null,"updated":""}},)"
        R"("gas":{"exit":[1,2,3,4,5,6],"note":"x","chamber":{"cp":1800,"viscosity":1e-4,"conductivity":0.2,"prandtl":0.5,"gas_molar_mass":28,"condensed_mass_fraction":0.3,"extra":1}})"));
    ASSERT_TRUE(p) << p.error();
    const std::string text = write_propellant_compact(*p);
    EXPECT_NE(text.find(R"("gas":{"chamber":{"viscosity":0.0001,"conductivity":0.2,"prandtl":0.5,"cp":1800.0,)"
                        R"("gas_molar_mass":28.0,"condensed_mass_fraction":0.3},)"
                        R"("exit":{"viscosity":1.0,"conductivity":2.0,"prandtl":3.0,"cp":4.0,"gas_molar_mass":5.0,"condensed_mass_fraction":6.0}})"),
              std::string::npos)
        << text;
    // Measured with a capital is no known provenance and is written back as unknown. A missing
    // source is written with empty kind and ref, whereas an empty updated and a null computed are
    // left out.
    EXPECT_NE(text.find(R"("properties":{"T_surface":{"value":800.0,"unit":"K","provenance":"unknown","source":{"kind":"","ref":""}},)"
                        R"j("c_solid":{"value":1250.0,"unit":"J/(kg K)","provenance":"unknown","source":{"kind":"","ref":""},)j"
                        R"("updated":"2024-01-01T00:00:00.000Z","estimate":{"k":1}}})"),
              std::string::npos)
        << text;
}

// An empty block differs from an absent one: it reads as a present gas without stations and must
// be written again, as an object even if it came as an array.
TEST(PropellantRecord, EmptyGasBlockIsPresent) {
    for (const char* gas : {R"("gas":{})", R"("gas":[])"}) {
        auto p = read_text_propellant(with(gas));
        ASSERT_TRUE(p) << p.error();
        ASSERT_TRUE(p->gas);
        EXPECT_NE(write_propellant_compact(*p).find(R"("gas":{})"), std::string::npos);
    }
    // Positions in the array form are chamber, throat and exit, so a single element fills the
    // chamber alone.
    auto one = read_text_propellant(with(R"("gas":[[1,2,3,4,5,6]])"));
    ASSERT_TRUE(one) << one.error();
    EXPECT_TRUE(one->gas->chamber && !one->gas->throat && !one->gas->exit);
}

TEST(PropellantRecord, NonFiniteNumbersWriteAsNullInCompactForm) {
    auto p = read_text_propellant("{" + base + "}");
    ASSERT_TRUE(p);
    // Set directly in the record, since JSON text has no way to spell NaN.
    p->density = std::nan("");
    EXPECT_NE(write_propellant_compact(*p).find(R"("density":null)"), std::string::npos);
    // The check runs on the built members, where the NaN is still a number; in the compact text it
    // is already null and looks like a missing value.
    EXPECT_FALSE(all_numbers_finite(write_propellant(*p)));
}

TEST(PropellantRecord, IndentedLayout) {
    auto p = read_text_propellant(with(R"("tabs":[[0.0001,0.35]])"));
    ASSERT_TRUE(p);
    // The first brace is not indented, as it would follow a key on the same line. At depth 1 the
    // members stand at four blanks and the closing brace at two. An empty list stays on one line.
    EXPECT_EQ(write_propellant_pretty(*p, 1),
              "{\n    \"name\": \"X\",\n    \"density\": 900.0,\n    \"tabs\": [\n      {\n"
              "        \"a\": 0.0001,\n        \"n\": 0.35,\n        \"min_pressure\": 0.0,\n"
              "        \"max_pressure\": 1000000000.0\n      }\n    ],\n    \"gamma\": 1.2,\n"
              "    \"molar_mass\": 25.0,\n    \"chamber_t\": 800.0,\n    \"cstar\": null,\n"
              "    \"cstar_efficiency\": 1.0,\n    \"tests\": [],\n    \"notes\": \"\",\n    \"source\": \"\"\n  }");
}

}  // namespace
}  // namespace ketterly
