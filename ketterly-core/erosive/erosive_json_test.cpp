/*
 * Checks the JSON readers and writers of an erosive run and of a run's inputs. Each test reads
 * accepted forms, compares the written text, then runs a table of refusals whose messages must
 * match exactly.
 */
#include <gtest/gtest.h>

#include "design/erosive_run_json.hpp"
#include "design/run_in_json.hpp"
#include "design/testdata/reader_cases.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using testing::parse;

TEST(ErosiveRunReader, MembersKeptKeysAndWrittenForm) {
    // The revision is 2^32 - 1, the largest a u32 holds. "Method" differs from "method" in case
    // alone and so counts as an unknown key.
    auto r = read_erosive_run(parse(
        R"({"method":"M-TL","params":{"k":3,"b":2.5},"revision":4294967295,"peak_pressure":7,"Method":"x","note":null})"));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->method, "M-TL");
    EXPECT_EQ(r->revision, 4294967295u);
    EXPECT_EQ(r->peak_pressure, 7.0);
    EXPECT_FALSE(r->key.has_value());
    // Unknown keys survive the round trip with their values, null included. The params come out
    // sorted by name, b before k, and numbers held as doubles gain a decimal point.
    EXPECT_EQ(to_compact(write_erosive_run(*r)),
              R"({"method":"M-TL","params":{"b":2.5,"k":3},"revision":4294967295,"peak_pressure":7.0,"Method":"x","note":null})");

    // An empty method is accepted, and absent members are left out of the text rather than written
    // as null.
    auto only = read_erosive_run(parse(R"({"method":""})"));
    ASSERT_TRUE(only.ok());
    EXPECT_EQ(to_compact(write_erosive_run(*only)), R"({"method":""})");
    // An empty params map stays distinct from an absent one.
    auto empty_params = read_erosive_run(parse(R"({"method":"M-MA","params":{}})"));
    ASSERT_TRUE(empty_params.ok());
    ASSERT_TRUE(empty_params->params.has_value());
    EXPECT_TRUE(empty_params->params->empty());

    // The designation case also lacks `method`, yet the type error is what gets reported. 3.0 is
    // refused as a revision although its value is whole.
    testing::expect_refusals(read_erosive_run, {
        {"{}", "missing field `method`"},
        {R"({"Method":"M-TL"})", "missing field `method`"},
        {R"({"method":null})", "invalid type: null, expected a string"},
        {R"({"designation":5})", "invalid type: integer `5`, expected a string"},
        {R"({"method":"M","revision":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"method":"M","revision":3.0})", "invalid type: floating point `3.0`, expected u32"},
        {R"({"method":"M","peak_thrust":"1200"})", "invalid type: string \"1200\", expected f64"},
        {R"({"method":"M","params":[]})", "invalid type: sequence, expected a map"},
        {R"(["M-TL"])", "invalid type: sequence, expected struct ErosiveRun"},
    });
}

TEST(ErosiveInputsReader, FormsAndRefusals) {
    auto empty = read_run_in(parse("{}"));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, RunIn{});
    auto arr = read_run_in(parse("[]"));
    ASSERT_TRUE(arr.ok());
    EXPECT_EQ(*arr, RunIn{});
    // Null holds the place of t_initial in the array form so that the second member can be given.
    auto measured = read_run_in(parse("[null,true]"));
    ASSERT_TRUE(measured.ok());
    EXPECT_FALSE(measured->t_initial.has_value());
    EXPECT_TRUE(measured->t_initial_measured);

    // Mixes both forms of an override in one list. "tInitial" is not an alias: t_initial keeps
    // 293.
    auto full = read_run_in(parse(
        R"({"t_initial":293,"overrides":[{"key":"k1","value":2,"extra":1},["k2",3.5,"measured","from test"]],"tInitial":1})"));
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(full->t_initial, 293.0);
    ASSERT_EQ(full->overrides.size(), 2u);
    EXPECT_EQ(full->overrides[0], (OverrideIn{"k1", 2.0, "", std::nullopt}));
    EXPECT_EQ(full->overrides[1], (OverrideIn{"k2", 3.5, "measured", "from test"}));
    // Both overrides are written as objects, whatever form they were read from.
    EXPECT_EQ(to_compact(write_run_in(*full)),
              R"({"t_initial":293.0,"t_initial_measured":false,"overrides":[)"
              R"({"key":"k1","value":2.0,"provenance":"","note":null},)"
              R"({"key":"k2","value":3.5,"provenance":"measured","note":"from test"}]})");
    EXPECT_EQ(to_compact(write_run_in(RunIn{})), R"({"t_initial":null,"t_initial_measured":false,"overrides":[]})");

    // An override array of one element is too short, since key and value are both required, and
    // five elements are too many. The number 1 does not pass for true.
    testing::expect_refusals(read_run_in, {
        {R"({"t_initial":"293"})", "invalid type: string \"293\", expected f64"},
        {R"({"t_initial_measured":null})", "invalid type: null, expected a boolean"},
        {R"({"overrides":null})", "invalid type: null, expected a sequence"},
        {R"({"overrides":{}})", "invalid type: map, expected a sequence"},
        {R"([300,false,[],0])", "invalid length 4, expected fewer elements in array"},
        {R"([300,1])", "invalid type: integer `1`, expected a boolean"},
        {R"("none")", "invalid type: string \"none\", expected struct RunIn"},
        {"null", "invalid type: null, expected struct RunIn"},
        {R"({"overrides":[{"value":1}]})", "missing field `key`"},
        {R"({"overrides":[{"key":"k"}]})", "missing field `value`"},
        {R"({"overrides":[["k"]]})", "invalid length 1, expected struct OverrideIn with 4 elements"},
        {R"({"overrides":[["k",1,"",null,5]]})", "invalid length 5, expected fewer elements in array"},
        {R"({"overrides":[5]})", "invalid type: integer `5`, expected struct OverrideIn"},
    });
}

}  // namespace
}  // namespace ketterly
