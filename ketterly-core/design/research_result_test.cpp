/*
 * Pins down the exact error sentences, defaults, written text and content tests of research
 * results and their review and along-core blocks. Reader tests pass JSON text through the parser
 * and then a reader; writer tests compare compact text character by character, so a change of
 * member order or number form shows up. Content tests start from a full sample and spoil one part
 * at a time. Tables of cases put the input or its name into the assertion message, which tells
 * which row failed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "json/parse.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "design/research_result.hpp"
#include "design/testdata/research_samples.hpp"

namespace ketterly {
namespace {

// EXPECT is used because gtest's ASSERT macros need a function returning void. After a parse
// failure the caller carries on with a default Json, and the test is already marked as failed.
Json parsed(const std::string& text) {
    auto v = parse_json(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : Json();
}

Result<ResearchResult> read(const std::string& text) { return read_research_result(parsed(text)); }

// Returns a new value on each call, so a test can edit its copy without touching the next case.
ResearchResult full_result() { return testing::full_research_result(); }

TEST(ResearchResultReader, Refusals) {
    struct Case { const char* json; const char* error; };
    // A kind may be a string or a map with one key whose value is null, hence the separate errors
    // for {"measured":1}, {} and 3. In the array form, too few elements and too many give
    // different sentences: ["a"] stops at position 1, where the required kind should be, while a
    // fifteenth element is one more than the record has members.
    const Case cases[] = {
        {"{}", "missing field `label`"},
        {R"({"label":"a"})", "missing field `kind`"},
        // Member values are tested before missing members.
        {R"({"kind":"other"})", "unknown variant `other`, expected `modeled` or `measured`"},
        {R"({"label":"a","kind":"Modeled"})", "unknown variant `Modeled`, expected `modeled` or `measured`"},
        {R"({"label":"a","kind":{"measured":1}})", "invalid type: integer `1`, expected unit"},
        {R"({"label":"a","kind":{"other":1}})", "unknown variant `other`, expected `modeled` or `measured`"},
        {R"({"label":"a","kind":{}})", "invalid value: map, expected map with a single key"},
        {R"({"label":"a","kind":3})", "invalid type: integer `3`, expected string or map"},
        {R"({"label":5,"kind":"modeled"})", "invalid type: integer `5`, expected a string"},
        {R"({"label":"a","kind":"modeled","demonstration":null})", "invalid type: null, expected a boolean"},
        {R"({"label":"a","kind":"modeled","propellant":null})", "invalid type: null, expected struct ResultPropellant"},
        {R"({"label":"a","kind":"modeled","pressure":null})", "invalid type: null, expected a sequence"},
        {R"({"label":"a","kind":"modeled","pressure":[[0]]})", "invalid length 1, expected an array of length 2"},
        {R"({"label":"a","kind":"modeled","thrust":[[0,1,2]]})", "invalid length 3, expected fewer elements in array"},
        {R"({"label":"a","kind":"modeled","thrust":[5]})", "invalid type: integer `5`, expected an array of length 2"},
        {R"({"label":"a","kind":"modeled","thrust":[[0,"1"]]})", "invalid type: string \"1\", expected f64"},
        {R"({"label":"a","kind":"modeled","assumptions":[1]})", "invalid type: integer `1`, expected a string"},
        {R"({"label":"a","kind":"modeled","propellant":{"revision":-1}})", "invalid value: integer `-1`, expected u32"},
        {R"({"label":"a","kind":"modeled","propellant":{"revision":2.0}})", "invalid type: floating point `2.0`, expected u32"},
        {R"({"label":"a","kind":"modeled","propellant":["x",1,"n",4]})", "invalid length 4, expected fewer elements in array"},
        {R"({"label":"a","kind":"modeled","validation":5})", "invalid type: integer `5`, expected struct Validation"},
        {R"({"label":"a","kind":"modeled","along_core":true})", "invalid type: boolean `true`, expected struct AlongCore"},
        // Of two faulty members the one whose key sorts first is reported.
        {R"({"label":"a","kind":"modeled","pressure":1,"demonstration":1})", "invalid type: integer `1`, expected a boolean"},
        {"[]", "invalid length 0, expected struct ResearchResult with 14 elements"},
        {R"(["a"])", "invalid length 1, expected struct ResearchResult with 14 elements"},
        {R"(["a","modeled",null,false,{},"","","",[],"",null,[],[],null,1])", "invalid length 15, expected fewer elements in array"},
        {"5", "invalid type: integer `5`, expected struct ResearchResult"},
    };
    for (const auto& c : cases) {
        auto r = read(c.json);
        // Has to stop the test if the input was accepted, since error() on the next line is meant
        // for a refused result.
        ASSERT_FALSE(r) << c.json;
        EXPECT_EQ(r.error(), c.error) << c.json;
    }
}

TEST(ResearchResultReader, DefaultsAndForms) {
    auto minimal = read(R"({"label":"a","kind":"modeled"})");
    ASSERT_TRUE(minimal) << minimal.error();
    ResearchResult expected;
    expected.label = "a";
    // Only the label was set on the expected value, because a new ResearchResult already has kind
    // modeled. Comparing whole structs checks the default of every other member at once.
    EXPECT_EQ(*minimal, expected);
    EXPECT_FALSE(minimal->propellant.id);
    EXPECT_FALSE(minimal->propellant.revision);

    // Nulls in optional members read as none; unknown keys are skipped.
    auto nulls = read(R"({"label":"a","kind":{"measured":null},"model":null,"validation":null,
                          "along_core":null,"comment":{"deep":[1,2]}})");
    ASSERT_TRUE(nulls) << nulls.error();
    // Changing only the kind shows that the three nulls left their members empty and that the
    // `comment` key left no trace.
    expected.kind = ResultKind::measured;
    EXPECT_EQ(*nulls, expected);

    // Elements are matched by position, and the twelve missing at the end take their defaults,
    // giving the same value as the object form above.
    auto array = read(R"(["a","measured"])");
    ASSERT_TRUE(array) << array.error();
    EXPECT_EQ(*array, expected);

    // The thrust times run backwards, 1 then 0, to show that reading does not sort a curve.
    // 4294967295 is the largest value a uint32_t holds, so it is the upper edge of a valid
    // revision.
    auto curves = read(R"({"label":"a","kind":"modeled","pressure":[[0,1],[2.5,3]],"thrust":[[1,-2],[0,5]],
                           "propellant":{"revision":4294967295,"id":"x"}})");
    ASSERT_TRUE(curves) << curves.error();
    EXPECT_EQ(curves->pressure, (std::vector<TimeValue>{{0.0, 1.0}, {2.5, 3.0}}));
    EXPECT_EQ(curves->thrust, (std::vector<TimeValue>{{1.0, -2.0}, {0.0, 5.0}}));  // file order kept
    EXPECT_EQ(curves->propellant, (ResultPropellant{"x", 4294967295u, ""}));

    // Content is not judged: a blank label and a revision of 0 read as they stand.
    auto blank = read(R"({"label":"  ","kind":"modeled","propellant":[null,0]})");
    ASSERT_TRUE(blank) << blank.error();
    // An empty optional does not compare equal to 0u, so this also proves that a revision of 0 is
    // kept as a value and not taken for an absent one.
    EXPECT_EQ(blank->propellant.revision, 0u);
}

TEST(ResearchResultReader, ReviewBlock) {
    struct Case { const char* validation; const char* error; };
    // Members with a default may be left out, yet their null is refused, unlike the bounds in
    // `applicability`. In the row with two faults, `applicability` is reported because its key
    // sorts before `reviewed_by`. An evidence entry needs its description in both forms, so {} and
    // [] are refused there, and a bare string is not taken as a short form of it.
    const Case refused[] = {
        {R"({"applicability":null})", "invalid type: null, expected struct Applicability"},
        {R"({"evidence":null})", "invalid type: null, expected a sequence"},
        {R"({"reviewed_by":3,"applicability":1})", "invalid type: integer `1`, expected struct Applicability"},
        {R"({"evidence":{}})", "invalid type: map, expected a sequence"},
        {R"({"evidence":[{}]})", "missing field `description`"},
        {R"({"evidence":[{"description":"d","reference":null}]})", "invalid type: null, expected a string"},
        {R"({"evidence":[[]]})", "invalid length 0, expected struct Evidence with 2 elements"},
        {R"({"evidence":["d"]})", "invalid type: string \"d\", expected struct Evidence"},
        {R"({"applicability":{"notes":null}})", "invalid type: null, expected a string"},
        {R"({"applicability":{"min_pressure":true}})", "invalid type: boolean `true`, expected f64"},
        {R"({"applicability":{"max_mass_flux":"5"}})", "invalid type: string \"5\", expected f64"},
        {R"({"applicability":[1,2,3,"n",5]})", "invalid length 5, expected fewer elements in array"},
        {R"([[],{},"","",0])", "invalid length 5, expected fewer elements in array"},
    };
    for (const auto& c : refused) {
        // Wrapping the reader in optional_of lets null stand for no block, the way an optional
        // member of a result behaves. Other input goes to read_validation, whose error comes
        // through unchanged.
        auto r = optional_of(read_validation)(parsed(c.validation));
        ASSERT_FALSE(r) << c.validation;
        EXPECT_EQ(r.error(), c.error) << c.validation;
    }

    // No member of the block is required, so an object without keys and an array without elements
    // both give a block that is present and holds defaults.
    for (const char* empty : {"{}", "[]"}) {
        auto v = optional_of(read_validation)(parsed(empty));
        // Two separate questions: whether reading succeeded, then whether the optional it gave
        // holds a block. Both must be true before the double dereference below.
        ASSERT_TRUE(v && *v) << empty;
        EXPECT_EQ(**v, Validation{});
    }
    // Null is a success without a block, which differs from both a refusal and the empty block
    // tested above.
    auto none = optional_of(read_validation)(Json(nullptr));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    // Positions are minimum pressure, maximum pressure, mass flux, notes. The null in the middle
    // leaves only the maximum pressure open, and the missing fourth element gives empty notes.
    auto a = read_applicability(parsed("[1,null,2]"));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, (Applicability{1.0, std::nullopt, 2.0, ""}));
    a = read_applicability(parsed(R"({"min_pressure":null,"max_pressure":7})"));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, (Applicability{std::nullopt, 7.0, std::nullopt, ""}));
    // A minimum above the maximum is not judged here.
    a = read_applicability(parsed(R"({"min_pressure":9e6,"max_pressure":1e6})"));
    ASSERT_TRUE(a) << a.error();

    // Mixes a full array, an object and a one-element array in one list. The reference is filled
    // with empty text wherever it is left out.
    auto e = list_of(read_evidence)(parsed(R"([["d","r"],{"description":"only"},["x"]])"));
    ASSERT_TRUE(e) << e.error();
    EXPECT_EQ(*e, (std::vector<Evidence>{{"d", "r"}, {"only", ""}, {"x", ""}}));
}

TEST(ResearchResultReader, AlongCore) {
    struct Case { const char* along; const char* error; };
    // The length in an array error is the first position that could not be filled, not the number
    // of elements given. ["q"] reports 2 because `unit` at position 1 has a default and `frames`
    // at position 2 is the first required one missing; [] reports 0. Key matching minds case, so
    // "Quantity" is skipped as unknown and `quantity` is then missing. A frame with a text time
    // and no `z` reports the time, as values are tested before missing members.
    const Case refused[] = {
        {"{}", "missing field `quantity`"},
        {R"({"quantity":"q"})", "missing field `frames`"},
        {R"({"unit":5})", "invalid type: integer `5`, expected a string"},
        {R"({"frames":1,"quantity":2})", "invalid type: integer `1`, expected a sequence"},
        {R"({"Quantity":"q","frames":[]})", "missing field `quantity`"},
        {"[]", "invalid length 0, expected struct AlongCore with 3 elements"},
        {R"(["q"])", "invalid length 2, expected struct AlongCore with 3 elements"},
        {R"(["q","u"])", "invalid length 2, expected struct AlongCore with 3 elements"},
        {R"(["q",[]])", "invalid type: sequence, expected a string"},
        {R"(["q","u",[],1])", "invalid length 4, expected fewer elements in array"},
        {R"({"quantity":"q","frames":[{}]})", "missing field `t`"},
        {R"({"quantity":"q","frames":[{"t":0,"z":[]}]})", "missing field `values`"},
        {R"({"quantity":"q","frames":[{"t":0,"z":null,"values":[]}]})", "invalid type: null, expected a sequence"},
        {R"({"quantity":"q","frames":[{"t":0,"z":[1],"values":[null]}]})", "invalid type: null, expected f64"},
        {R"({"quantity":"q","frames":[{"t":"x","values":[]}]})", "invalid type: string \"x\", expected f64"},
        {R"({"quantity":"q","frames":[[0]]})", "invalid length 1, expected struct AlongFrame with 5 elements"},
        {R"({"quantity":"q","frames":[[0,[],[],null,null,1]]})", "invalid length 6, expected fewer elements in array"},
        {R"({"quantity":"q","frames":[5]})", "invalid type: integer `5`, expected struct AlongFrame"},
    };
    for (const auto& c : refused) {
        auto r = optional_of(read_along_core)(parsed(c.along));
        ASSERT_FALSE(r) << c.along;
        EXPECT_EQ(r.error(), c.error) << c.along;
    }

    // The object leaves `unit` out and the array gives it as empty text; both must read as the
    // same block. A block without frames is accepted.
    for (const char* empty : {R"({"quantity":"q","frames":[]})", R"(["q","",[]])"}) {
        auto a = optional_of(read_along_core)(parsed(empty));
        ASSERT_TRUE(a && *a) << empty;
        EXPECT_EQ(**a, (AlongCore{"q", "", {}}));
    }
    auto frames = list_of(read_along_frame)(parsed(R"([[0,[1,2],[3,4]],{"t":1,"z":[1,2],"values":[3],"low":null}])"));
    ASSERT_TRUE(frames) << frames.error();
    // Stops here on a wrong count, since the lines below index both frames.
    ASSERT_EQ(frames->size(), 2u);
    EXPECT_EQ((*frames)[0], (AlongFrame{0.0, {1.0, 2.0}, {3.0, 4.0}, std::nullopt, std::nullopt}));
    // Lists of differing lengths read here; only the result file judges them.
    EXPECT_EQ((*frames)[1].values.size(), 1u);
    // A null band reads as no band, the same as the bands the first frame leaves out.
    EXPECT_FALSE((*frames)[1].low);
}

TEST(ResearchResultReader, ResearchList) {
    auto empty = read_research_list(parsed("[]"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // Entries of one list may use different forms; the second is an array, and its label shows
    // that it was read by position.
    auto two = read_research_list(parsed(R"([{"label":"a","kind":"modeled"},["b","measured"]])"));
    ASSERT_TRUE(two) << two.error();
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[1].label, "b");

    // The first entry is good, but the list is still refused. The error is the entry's own
    // sentence, without its place in the list.
    auto second_bad = read_research_list(parsed(R"([{"label":"a","kind":"modeled"},{"kind":"modeled"}])"));
    ASSERT_FALSE(second_bad);
    EXPECT_EQ(second_bad.error(), "missing field `label`");

    // A single result is not taken as a list of one.
    auto not_list = read_research_list(parsed(R"({"label":"a","kind":"modeled"})"));
    ASSERT_FALSE(not_list);
    EXPECT_EQ(not_list.error(), "invalid type: map, expected a sequence");
}

TEST(ResearchResultWriter, MembersOrderAndNulls) {
    ResearchResult minimal;
    minimal.label = "a";
    // The propellant was not set, yet it is written as an object with its own nulls, because it is
    // a plain member and not an optional one.
    EXPECT_EQ(to_compact(write_research_result(minimal)),
              R"({"label":"a","kind":"modeled","model":null,"demonstration":false,)"
              R"("propellant":{"id":null,"revision":null,"name":""},"produced_by":"","produced_on":"",)"
              R"("source":"","assumptions":[],"uncertainty":"","validation":null,"thrust":[],"pressure":[],)"
              R"("along_core":null})");

    // Two kinds of absence meet here. An open bound such as `max_mass_flux` is written as null,
    // while the first frame, which has no bands, has no `low` or `high` key. Whole numbers keep a
    // decimal point, so 120 prints as 120.0.
    EXPECT_EQ(to_compact(write_research_result(full_result())),
              R"({"label":"Run 7","kind":"measured","model":"bl-les","demonstration":true,)"
              R"("propellant":{"id":"bkp_0123456789abcdef01234567","revision":3,"name":"KNSB"},)"
              R"("produced_by":"Lab","produced_on":"2025-04-01","source":"paper",)"
              R"("assumptions":["steady flow","no slag"],"uncertainty":"5 %",)"
              R"("validation":{"evidence":[{"description":"Firing 12","reference":"doi:10/x"},)"
              R"({"description":"Firing 13","reference":""}],)"
              R"("applicability":{"min_pressure":2000000.0,"max_pressure":7000000.0,"max_mass_flux":null,"notes":"dry grains"},)"
              R"("reviewed_by":"JK","reviewed_on":"2025-05-02"},)"
              R"("thrust":[[0.0,10.5],[0.25,120.0]],"pressure":[[0.0,101325.0],[0.25,3500000.0]],)"
              R"("along_core":{"quantity":"erosive ratio","unit":"","frames":[)"
              R"({"t":0.5,"z":[0.0,0.1],"values":[1.2,1.05]},)"
              R"({"t":1.0,"z":[0.0,0.1],"values":[1.1,1.0],"low":[1.0,0.9],"high":[1.3,1.1]}]}})");

    // As an in-memory value the members sort by key.
    std::string sorted = to_compact(to_value(write_research_result(minimal)));
    const char* keys[] = {"along_core", "assumptions", "demonstration", "kind", "label", "model", "pressure",
                          "produced_by", "produced_on", "propellant", "source", "thrust", "uncertainty", "validation"};
    // Each search starts where the last key was found, so a key that came out earlier than its
    // neighbour in the list is not found and the test fails. The quotes and colon in the search
    // text keep `model` from matching the value "modeled".
    size_t at = 0;
    for (const char* k : keys) {
        auto found = sorted.find(std::string("\"") + k + "\":", at);
        ASSERT_NE(found, std::string::npos) << k;
        at = found;
    }

    // Even a block with nothing filled in writes its full set of members, with the three bounds as
    // null.
    Validation unbounded;
    EXPECT_EQ(to_compact(write_validation(unbounded)),
              R"({"evidence":[],"applicability":{"min_pressure":null,"max_pressure":null,"max_mass_flux":null,"notes":""},)"
              R"("reviewed_by":"","reviewed_on":""})");
}

TEST(ResearchResultWriter, WorkedExampleAndBands) {
    // The propellant has a revision but no id: each is written from its own optional, so one may
    // be null without the other.
    EXPECT_EQ(to_compact(write_research_result(testing::bench_a_result())),
              R"({"label":"Bench A","kind":"measured","model":null,"demonstration":false,)"
              R"("propellant":{"id":null,"revision":3,"name":"P-1"},"produced_by":"","produced_on":"","source":"",)"
              R"("assumptions":[],"uncertainty":"","validation":null,"thrust":[[0.0,10.5]],"pressure":[],)"
              R"("along_core":null})");

    // A frame with only an upper band writes `high` and no `low`.
    AlongCore a{"q", "-", {{0.5, {0.0}, {1.0}, std::nullopt, std::vector<double>{1.5}}}};
    EXPECT_EQ(to_compact(write_along_core(a)),
              R"({"quantity":"q","unit":"-","frames":[{"t":0.5,"z":[0.0],"values":[1.0],"high":[1.5]}]})");
}

TEST(ResearchResultWriter, CompactTextNumberForms) {
    // The rows sit on both sides of the points where the form changes: 0.00001 is still written
    // out while 0.000001 becomes 1e-6, and 1e15 is written out while 1e16 is not. Negative numbers
    // and zero are covered too.
    struct Case {
        double value;
        const char* written;
    } cases[] = {
        {1.0, "1.0"}, {0.00001, "0.00001"}, {0.000001, "1e-6"}, {1e15, "1000000000000000.0"},
        {1e16, "1e16"}, {2.5e20, "2.5e20"}, {-1.5e-7, "-1.5e-7"}, {0.0, "0.0"},
    };
    for (const auto& c : cases) {
        ResearchResult r = testing::bench_a_result();
        r.thrust = {{0.0, c.value}};
        const std::string text = research_result_compact_text(r);
        // The closing brackets are part of the search text, so the number must end there; without
        // them "1.0" would also match the start of 1.05.
        EXPECT_NE(text.find(std::string(R"("thrust":[[0.0,)") + c.written + "]]"), std::string::npos)
            << c.written << ": " << text;
    }
    // The worked example, unchanged by the number form.
    EXPECT_EQ(research_result_compact_text(testing::bench_a_result()),
              to_compact(write_research_result(testing::bench_a_result())));
}

TEST(ResearchResultWriter, NonFiniteNumbersPrintAsNull) {
    ResearchResult r;
    r.label = "a";
    r.thrust = {{0.0, std::nan("")}, {1.0, 2.0}};
    std::string text = to_compact(write_research_result(r));
    // Only the bad number turns into null; its time and the next point are unaffected, so the
    // curve keeps its length.
    EXPECT_NE(text.find(R"("thrust":[[0.0,null],[1.0,2.0]])"), std::string::npos) << text;
    // Kept as a float, so a file writer can see it and refuse.
    EXPECT_FALSE(all_numbers_finite(write_research_result(r)));
}

TEST(ResearchResultWriter, WrittenResultsReadBackEqual) {
    // Pairs a result that has all its blocks with one that is almost empty, so both present and
    // absent members make the trip.
    std::vector<ResearchResult> list{full_result(), ResearchResult{}};
    list[1].label = "b";
    // A block that is present but empty must not come back as no block. It is written as an
    // object, not as null, which is what keeps the two apart.
    list[1].validation = Validation{};
    OrderedJson written = write_research_list(list);
    // The same list goes back in three ways: as an in-memory value with sorted keys, as indented
    // text and as compact text. Equal results show that reading depends on neither key order nor
    // spacing.
    for (const Json& value : {to_value(written), parsed(to_pretty(written)), parsed(to_compact(written))}) {
        auto back = read_research_list(value);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, list);
    }
    // A producer's own key is not kept.
    auto extra = read(R"({"label":"a","kind":"modeled","producer_note":"x"})");
    ASSERT_TRUE(extra);
    // The key is lost at reading, since the struct has no member to hold it, so writing has
    // nothing to put back.
    EXPECT_EQ(to_compact(write_research_result(*extra)).find("producer_note"), std::string::npos);
}

TEST(ResearchResultContent, FirstFailingTestIsReported) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char* name; std::function<void(ResearchResult&)> edit; const char* error; };
    // Each edit relies on the sample's layout: two thrust points, and two frames of two positions,
    // of which only the second has bands. That is why the `low` and `high` cases edit frames[1]
    // and expect "frame 2". The first label holds a space, a tab and U+3000, so blankness covers
    // Unicode spaces as well. The "empty positions" case clears both lists, leaving equal counts
    // of 0, and must still fail.
    const Case cases[] = {
        {"spaces-only label", [](ResearchResult& r) { r.label = " \t\u3000"; }, "The result has no label."},
        {"blank label wins", [&](ResearchResult& r) { r.label = ""; r.thrust[0][1] = nan; }, "The result has no label."},
        {"thrust value", [&](ResearchResult& r) { r.thrust[1][1] = inf; },
         "The result's thrust or pressure has a value that is not a number."},
        {"pressure time", [&](ResearchResult& r) { r.pressure[0][0] = nan; },
         "The result's thrust or pressure has a value that is not a number."},
        {"empty positions", [](ResearchResult& r) { r.along_core->frames[0].z.clear(); r.along_core->frames[0].values.clear(); },
         "Along-the-core frame 1 needs as many values as positions."},
        {"short low", [](ResearchResult& r) { r.along_core->frames[1].low->pop_back(); },
         "Along-the-core frame 2 needs as many values as positions."},
        {"long high", [](ResearchResult& r) { r.along_core->frames[1].high->push_back(2.0); },
         "Along-the-core frame 2 needs as many values as positions."},
        // Counts are tested before numbers within a frame.
        {"counts first", [&](ResearchResult& r) { r.along_core->frames[0].t = nan; r.along_core->frames[0].values.pop_back(); },
         "Along-the-core frame 1 needs as many values as positions."},
        {"frame time", [&](ResearchResult& r) { r.along_core->frames[1].t = inf; },
         "Along-the-core frame 2 has a value that is not a number."},
        {"frame value", [&](ResearchResult& r) { r.along_core->frames[0].values[1] = nan; },
         "Along-the-core frame 1 has a value that is not a number."},
    };
    for (const auto& c : cases) {
        // Starts each case from an unspoiled sample; a shared one would carry the first fault into
        // the later cases and hide theirs.
        ResearchResult r = full_result();
        c.edit(r);
        auto st = validate_research_result(r);
        ASSERT_FALSE(st) << c.name;
        EXPECT_EQ(st.error(), c.error) << c.name;
    }

    // What passes: a label with spaces around a letter, frames without bounds,
    // bounds that are not finite, no along-core block, an along-core block
    // without frames.
    ResearchResult r = full_result();
    r.label = " a ";
    // Changes a number but not the length of `low`, and the length is all that the content test
    // asks of a band.
    r.along_core->frames[1].low->at(0) = nan;
    EXPECT_TRUE(validate_research_result(r));
    // The edits build on one another: this drops the frames but keeps the block, and the last step
    // removes the block itself.
    r.along_core->frames.clear();
    EXPECT_TRUE(validate_research_result(r));
    r.along_core.reset();
    EXPECT_TRUE(validate_research_result(r));
}

}  // namespace
}  // namespace ketterly
