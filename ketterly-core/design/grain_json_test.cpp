/*
 * Pins down what the grain readers accept, the exact text of their refusals and the exact text the
 * writer gives. The refusal tests feed one small JSON text per case to read_section or read_grain
 * and compare the message. The other tests compare the object and positional forms with each
 * other, and a written grain with the one read back from it. Changing a member's name, its place
 * in a record or its default breaks at least one of them.
 */
#include "design/grain_json.hpp"

#include <gtest/gtest.h>

#include "design/testdata/reader_cases.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using testing::parse;

// Members are checked in sorted key order, not in the order of the text, so count comes before
// kind, length and start. Each text therefore has one fault only, or its expected message depends
// on that order.
TEST(GrainReader, RefusesWithTheFirstFaultInKeyOrder) {
    // The count cases separate type from range: 6.0 is the wrong type although it is a whole
    // number, while -1 and 4294967296, one above the largest uint32_t, are integers out of range.
    // A short array is refused at the first required place it lacks: [0.1,"round",0] ends before
    // start, at index 3, hence "invalid length 3".
    testing::expect_refusals(read_section, {
        { // dims without core_d
         R"({"length":1,"kind":"round","start":{"tip_d":1}})", "missing field `core_d`"},
        { // count written 6.0
         R"({"length":1,"kind":"star","count":6.0,"start":[0.01]})",
         "invalid type: floating point `6.0`, expected u32"},
        { // count -1
         R"({"length":1,"kind":"star","count":-1,"start":[0.01]})",
         "invalid value: integer `-1`, expected u32"},
        { // count too large
         R"({"length":1,"kind":"star","count":4294967296,"start":[0.01]})",
         "invalid value: integer `4294967296`, expected u32"},
        { // kind Star
         R"({"length":1,"kind":"Star","start":[0.01]})",
         "unknown variant `Star`, expected one of `round`, `star`, `finocyl`, `moon`, `d_grain`, `c_slot`, `solid`"},
        { // kind object value 5
         R"({"length":1,"kind":{"star":5},"start":[0.01]})",
         "invalid type: integer `5`, expected unit"},
        { // kind empty object
         R"({"length":1,"kind":{},"start":[0.01]})",
         "invalid value: map, expected map with a single key"},
        { // kind number
         R"({"length":1,"kind":1,"start":[0.01]})", "invalid type: integer `1`, expected string or map"},
        { // kind object of unknown name
         R"({"length":1,"kind":{"Star":null},"start":[0.01]})",
         "unknown variant `Star`, expected one of `round`, `star`, `finocyl`, `moon`, `d_grain`, `c_slot`, `solid`"},
        { // end text
         R"({"length":1,"kind":"round","start":[0.01],"end":"x"})",
         "invalid type: string \"x\", expected struct Dims"},
        { // empty dims array
         R"({"length":1,"kind":"round","start":[]})",
         "invalid length 0, expected struct Dims with 4 elements"},
        { // section array too short
         R"([0.1,"round",0])", "invalid length 3, expected struct Section with 5 elements"},
    });
}

// Wrong values are reported before missing members, so a bad od hides the absent sections. The
// length in an array refusal is the place reached, not the size of the array: [0.1,0.2] fills od
// and length, the two flags take their defaults, and sections is missing at index 4, hence
// "invalid length 4".
TEST(GrainReader, GrainRefusals) {
    testing::expect_refusals(read_grain, {
        { // inhibit_top null
         R"({"od":0.1,"length":0.1,"inhibit_top":null,"sections":[]})",
         "invalid type: null, expected a boolean"},
        { // inhibit_top 1
         R"({"od":0.1,"length":0.1,"inhibit_top":1,"sections":[]})",
         "invalid type: integer `1`, expected a boolean"},
        { // od true
         R"({"od":true,"length":0.1,"sections":[]})", "invalid type: boolean `true`, expected f64"},
        { // od text, sections missing
         R"({"od":"big","length":0.1})", "invalid type: string \"big\", expected f64"},
        { // length and od wrong: length sorts first
         R"({"od":"a","length":"b","sections":[]})",
         "invalid type: string \"b\", expected f64"},
        { // sections missing
         R"({"od":0.1,"length":0.1})", "missing field `sections`"},
        { // section element 5
         R"({"od":0.1,"length":0.1,"sections":[5]})",
         "invalid type: integer `5`, expected struct Section"},
        { // array of od and length
         R"([0.1,0.2])", "invalid length 4, expected struct Grain with 5 elements"},
        { // array of six
         R"([0.1,0.2,false,false,[],1])", "invalid length 6, expected fewer elements in array"},
        { // text
         R"("grain")", "invalid type: string \"grain\", expected struct Grain"},
        { // OD in capitals is skipped
         R"({"OD":0.1,"length":0.1,"sections":[]})", "missing field `od`"},
    });
    // A single grain object is not taken as a list of one.
    auto list = read_grains(parse(R"({"od":1})"));
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.error(), "invalid type: map, expected a sequence");
}

TEST(GrainReader, DefaultsAndForms) {
    // The integer 1 is accepted for a double. The unknown member is dropped, since Grain has no
    // place to keep it.
    auto g = read_grain(parse(R"({"od":1,"length":0.2,"note":"kept nowhere","sections":[
        {"length":0.1,"kind":"round","start":{"core_d":0.02}},
        {"length":0.1,"kind":{"star":null},"count":6,"start":[0.02,0.04],"end":null}]})"));
    ASSERT_TRUE(g.ok()) << g.error();
    EXPECT_EQ(g->od, 1.0);
    EXPECT_FALSE(g->inhibit_top);
    EXPECT_FALSE(g->inhibit_bottom);
    ASSERT_EQ(g->sections.size(), 2u);
    EXPECT_EQ(g->sections[0].start, (Dims{0.02, 0.0, 0.0, 0.0}));
    EXPECT_EQ(g->sections[0].count, 0u);
    EXPECT_FALSE(g->sections[0].end.has_value());
    EXPECT_EQ(g->sections[1].kind, CoreShape::star);
    EXPECT_EQ(g->sections[1].count, 6u);
    // The positional dims [0.02,0.04] fill core_d and tip_d, and the rest stay 0.
    EXPECT_EQ(g->sections[1].start, (Dims{0.02, 0.04, 0.0, 0.0}));
    EXPECT_FALSE(g->sections[1].end.has_value());

    // The positional grain reads like the object with the same members.
    auto positional = read_grain(parse(R"([1,0.2,false,false,[[0.1,"round",0,[0.02]],[0.1,"star",6,[0.02,0.04],null]]])"));
    ASSERT_TRUE(positional.ok()) << positional.error();
    // The first positional section stops after start, which is allowed because only the optional
    // end follows; the second gives end as null. Both read as a straight section.
    EXPECT_EQ(*positional, *g);

    auto empty = read_grains(parse("[]"));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
}

TEST(GrainWriter, WritesEveryMemberAndNullForAStraightEnd) {
    // One straight and one tapered section, so that both written forms of end appear in the same
    // text.
    Grain g{0.05, 0.1, true, false,
            {Section{0.06, CoreShape::finocyl, 4, {0.02, 0.04, 0.003, 0.0}, std::nullopt},
             Section{0.04, CoreShape::round, 0, {0.02, 0, 0, 0}, Dims{0.03, 0, 0, 0}}}};
    EXPECT_EQ(to_compact(write_grain(g)),
              R"({"od":0.05,"length":0.1,"inhibit_top":true,"inhibit_bottom":false,"sections":[)"
              R"({"length":0.06,"kind":"finocyl","count":4,"start":{"core_d":0.02,"tip_d":0.04,"width":0.003,"offset":0.0},"end":null},)"
              R"({"length":0.04,"kind":"round","count":0,"start":{"core_d":0.02,"tip_d":0.0,"width":0.0,"offset":0.0},"end":{"core_d":0.03,"tip_d":0.0,"width":0.0,"offset":0.0}}]})");
    // The writer yields ordered JSON and the reader takes plain Json, so to_value converts between
    // them.
    auto back = read_grain(to_value(write_grain(g)));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, g);
    // An empty stack stays on one line even in the pretty form.
    EXPECT_EQ(to_pretty(write_grains({})), "[]");
}

}  // namespace
}  // namespace ketterly
