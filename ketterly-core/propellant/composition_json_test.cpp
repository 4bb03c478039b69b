/*
 * Checks that a composition record read from JSON and written again gives an exact text, or that a
 * faulty one gives an exact error message. One table drives the read and write functions together
 * through a shared rewriting helper, so a successful case covers both directions at once. The
 * other tests compare a read composition with altered copies of it, and match the enumeration
 * texts directly. Because whole strings are compared, the order of written members and the wording
 * of messages are part of what is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "propellant/composition_json.hpp"
#include "propellant/record_test_support.hpp"

namespace ketterly {
namespace {

// Parses and reads in one step for a test that needs the record itself instead of its rewritten
// text. The prefix on a parse error tells a mistyped literal in the test from a record that the
// reader refused.
Result<Composition> read_text_composition(const std::string& text) {
    auto json = parse_json(text);
    if (!json) return fail("not JSON: " + json.error());
    return read_composition(*json);
}


// A bare member without comma or braces, so a case supplies the comma on whichever side it splices
// this in. `bonding_agent` is required, so a case meant to succeed would otherwise end in the
// missing field message.
const std::string agent = R"("bonding_agent":{"status":"none"})";

// Array forms are filled by position, and the length error for a short array gives the position of
// the first required member left unfilled. `["b"]` fills `basis`, lets `ingredients` and `binder`
// default at positions 1 and 2, then stops at `bonding_agent` with length 3, although one element
// was given.
TEST(CompositionRecord, ReadAndRewritten) {
    // `out` holds either the rewritten record or the error message; the text alone tells which of
    // the two a case expects.
    struct Case { std::string in; std::string out; };
    // Whole numbers given for floating-point members come back with a decimal point, so 70 turns
    // into 70.0. `omb_id` stays an integer: 4294967295 (2^32 - 1) passes, 4294967296 is refused,
    // and so is 7.0 although it is whole. Null counts as absent for `binder`, `microns` and
    // `grades_complete`, but is a type error for `custom`, `confirmed` and `ingredients`.
    const Case cases[] = {
        // Required members, reported in declaration order after the walk.
        {R"({"basis":"mass_percent"})", "missing field `bonding_agent`"},
        {R"({"ingredients":[]})", "missing field `basis`"},
        {R"({"basis":"mass_percent","bonding_agent":null})", "invalid type: null, expected struct BondingAgent"},
        {R"({"basis":"mass_percent","ingredients":null,)" + agent + "}", "invalid type: null, expected a sequence"},
        // Defaults written back; a null binder is absent.
        {R"({"basis":"mass_percent","binder":null,)" + agent + "}",
         R"({"basis":"mass_percent","ingredients":[],"bonding_agent":{"status":"none"}})"},
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"percent":70,"name":"AP","note":"x"}]})",
         R"({"basis":"b","ingredients":[{"name":"AP","percent":70.0,"role":"","custom":false}],"bonding_agent":{"status":"none"}})"},
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"AP","percent":1,"custom":null}]})",
         "invalid type: null, expected a boolean"},
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"AP","percent":1,"grades":[],"grades_complete":null}]})",
         R"({"basis":"b","ingredients":[{"name":"AP","percent":1.0,"role":"","custom":false}],"bonding_agent":{"status":"none"}})"},
        // omb_id bounds and kinds.
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"A","percent":1,"omb_id":0},{"name":"B","percent":1,"omb_id":4294967295}]})",
         R"({"basis":"b","ingredients":[{"name":"A","percent":1.0,"role":"","omb_id":0,"custom":false},)"
         R"({"name":"B","percent":1.0,"role":"","omb_id":4294967295,"custom":false}],"bonding_agent":{"status":"none"}})"},
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"A","percent":1,"omb_id":-1}]})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"A","percent":1,"omb_id":4294967296}]})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"A","percent":1,"omb_id":7.0}]})",
         "invalid type: floating point `7.0`, expected u32"},
        // A member in another letter case is unknown.
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"A","Percent":1}]})", "missing field `percent`"},
        // Grades: microns optional, size basis required and matched exactly.
        {R"({"basis":"b",)" + agent +
             R"(,"ingredients":[{"name":"AP","percent":70,"grades":[{"label":"200u","percent":100,"microns":null,"size_basis":"User","id":3},)"
             R"({"label":"f","percent":0,"microns":20,"size_basis":{"nominal":null}}],"grades_complete":true}]})",
         R"({"basis":"b","ingredients":[{"name":"AP","percent":70.0,"role":"","custom":false,"grades":[)"
         R"({"label":"200u","percent":100.0,"size_basis":"unknown"},{"label":"f","percent":0.0,"microns":20.0,"size_basis":"nominal"}],)"
         R"("grades_complete":true}],"bonding_agent":{"status":"none"}})"},
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"AP","percent":70,"grades":[{"label":"g","percent":100}]}]})",
         "missing field `size_basis`"},
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"AP","percent":70,"grades":[["g",100,null]]}]})",
         "invalid length 3, expected struct GradeFraction with 4 elements"},
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"AP","percent":70,"grades":[["g",100,null,{"nominal":1}]]}]})",
         "invalid type: integer `1`, expected unit"},
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"AP","percent":70,"grades":[["g",100,null,{}]]}]})",
         "invalid value: map, expected map with a single key"},
        {R"({"basis":"b",)" + agent + R"(,"ingredients":[{"name":"AP","percent":70,"grades":[["g",100,null,5]]}]})",
         "invalid type: integer `5`, expected string or map"},
        // Binder and bonding agent, object and array forms.
        {R"({"basis":"b","binder":["HTPB"],"bonding_agent":["present"]})",
         R"({"basis":"b","ingredients":[],"binder":{"ingredient":"HTPB","confirmed":false},"bonding_agent":{"status":"present"}})"},
        {R"({"basis":"b","binder":{"confirmed":true},)" + agent + "}", "missing field `ingredient`"},
        {R"({"basis":"b","binder":{"ingredient":"H","confirmed":null},)" + agent + "}",
         "invalid type: null, expected a boolean"},
        {R"({"basis":"b","binder":[],)" + agent + "}", "invalid length 0, expected struct Binder with 2 elements"},
        {R"({"basis":"b","bonding_agent":{"status":"Present","ingredient":"MAPO"}})",
         R"({"basis":"b","ingredients":[],"bonding_agent":{"status":"unknown","ingredient":"MAPO"}})"},
        {R"({"basis":"b","bonding_agent":[]})", "invalid length 0, expected struct BondingAgent with 2 elements"},
        // The array form of the composition itself.
        {R"(["b",[],null,["unrecorded"]])", R"({"basis":"b","ingredients":[],"bonding_agent":{"status":"unrecorded"}})"},
        {R"(["b"])", "invalid length 3, expected struct Composition with 4 elements"},
        {R"([])", "invalid length 0, expected struct Composition with 4 elements"},
        {R"(["b",[],null,["none"],5])", "invalid length 5, expected fewer elements in array"},
        {R"("mass_percent")", "invalid type: string \"mass_percent\", expected struct Composition"},
    };
    // Streaming the input identifies the failing case, since all of them fail at this same source
    // line.
    for (const auto& c : cases) EXPECT_EQ(test_support::rewritten(read_composition, write_composition, c.in), c.out) << c.in;
}

TEST(CompositionRecord, EqualityCoversEveryMember) {
    // The ingredient carries a grade so that the comparison has to reach two lists deep.
    auto a = read_text_composition(
        R"({"basis":"mass_percent","ingredients":[{"name":"AP","percent":70,"grades":[{"label":"g","percent":100,"size_basis":"user"}]}],)" +
        agent + "}");
    // Stops the test here on a failed read, because the lines below dereference the result.
    ASSERT_TRUE(a) << a.error();
    // An independent copy: if it shared its lists with `*a`, the change below would alter both
    // sides and the inequality would fail.
    Composition b = *a;
    EXPECT_EQ(*a, b);
    b.ingredients[0].grades[0].size_basis = SizeBasis::nominal;
    EXPECT_NE(*a, b);
    // Restores equality first, so that `custom` is the single difference the last comparison can
    // see.
    b = *a;
    b.ingredients[0].custom = true;
    EXPECT_NE(*a, b);
}

// Matching is exact and does not fail: an empty text or another letter case falls to `unknown`.
// `unrecorded` is a value with a text of its own, separate from that fallback.
TEST(CompositionRecord, EnumerationTexts) {
    EXPECT_EQ(match_size_basis("inferred"), SizeBasis::inferred);
    EXPECT_EQ(match_size_basis(""), SizeBasis::unknown);
    EXPECT_EQ(match_bonding_status("none"), BondingStatus::none);
    EXPECT_EQ(match_bonding_status("NONE"), BondingStatus::unknown);
    EXPECT_EQ(size_basis_text(SizeBasis::unrecorded), "unrecorded");
    EXPECT_EQ(bonding_status_text(BondingStatus::present), "present");
}

}  // namespace
}  // namespace ketterly
