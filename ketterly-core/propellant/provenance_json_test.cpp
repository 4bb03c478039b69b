/*
 * Runs JSON texts through a reader and the matching writer and compares the compact text that
 * comes out, or the reader's refusal, with an expected string. Each test is a table of such pairs
 * for one record kind, and both outcomes share the `out` column because `rewritten` returns either
 * one as a plain string. Refusals are matched word for word, so rewording an error message breaks
 * these tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/write.hpp"
#include "propellant/provenance_json.hpp"
#include "propellant/record_test_support.hpp"

namespace ketterly {
namespace {

using test_support::json_of;
using test_support::rewritten;

// A text that names no kind is not refused but becomes `unknown`, so a difference in case loses
// the kind: "Measured" comes back as "unknown". The object form is turned into the plain text on
// writing.
TEST(ProvenanceKindRecord, ReadAndRewritten) {
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {R"("measured")", R"("measured")"},   {R"("fictitious")", R"("fictitious")"},
        {R"("Measured")", R"("unknown")"},    {R"("MEASURED")", R"("unknown")"},
        {R"("unknown")", R"("unknown")"},     {R"("")", R"("unknown")"},
        {R"({"fitted":null})", R"("fitted")"},
        {R"({"fitted":1})", "invalid type: integer `1`, expected unit"},
        {R"({})", "invalid value: map, expected map with a single key"},
        {R"({"fitted":null,"measured":null})", "invalid value: map, expected map with a single key"},
        {"null", "invalid type: null, expected string or map"},
        {"true", "invalid type: boolean `true`, expected string or map"},
        {"3", "invalid type: integer `3`, expected string or map"},
        {"[]", "invalid type: sequence, expected string or map"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewritten(read_provenance_kind, write_provenance_kind, c.in), c.out) << c.in;
}

// Keys and positions are treated differently: the unknown key `x` is dropped, yet a fourth array
// element is refused. A short array leaves the rest empty, so ["test"] gains an empty `ref`, while
// an empty `note` is left out on writing.
TEST(SourceRecord, ReadAndRewritten) {
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {R"({"kind":"test","ref":"Burn Rate page","note":"n","x":1})", R"({"kind":"test","ref":"Burn Rate page","note":"n"})"},
        {R"({"note":""})", R"({"kind":"","ref":""})"},
        {R"(["test"])", R"({"kind":"test","ref":""})"},
        {R"(["a","b","c","d"])", "invalid length 4, expected fewer elements in array"},
        {R"([null])", "invalid type: null, expected a string"},
        {"null", "invalid type: null, expected struct Source"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewritten(read_source, write_source, c.in), c.out) << c.in;
}

// Three topics are written even when empty; the others appear when they were given. Null counts as
// not given for `composition`, but an empty text there is kept, and null for `burn_law` is
// refused.
TEST(ProvenanceBlock, ReadAndRewritten) {
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {R"({"floor":"estimated"})", R"({"burn_law":"","thermochemistry":"","gas":"","floor":"estimated"})"},
        {R"({"burn_law":"fit","composition":null,"x":1})", R"({"burn_law":"fit","thermochemistry":"","gas":""})"},
        {R"({"composition":""})", R"({"burn_law":"","thermochemistry":"","gas":"","composition":""})"},
        {"[]", R"({"burn_law":"","thermochemistry":"","gas":""})"},
        {R"(["a","b","c",null,"e","f"])",
         R"({"burn_law":"a","thermochemistry":"b","gas":"c","ingredient_data":"e","floor":"f"})"},
        {R"(["a","b","c",null,"e","f","g"])", "invalid length 7, expected fewer elements in array"},
        {R"({"burn_law":null})", "invalid type: null, expected a string"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewritten(read_provenance, write_provenance, c.in), c.out) << c.in;
}

// Members come out in a fixed order whatever order they were read in, with unrecognised keys last.
// An integer `value` is held as a double, so 800 returns as 800.0. A missing `provenance` or
// `source` gets a default, but null for either is refused.
TEST(QuantityRecord, ReadAndRewritten) {
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {R"({"value":1.8,"unit":"g/cm3","extra_key":true})",
         R"({"value":1.8,"unit":"g/cm3","provenance":"unknown","source":{"kind":"","ref":""},"extra_key":true})"},
        {R"({"unit":"K","value":800,"provenance":{"fitted":null},"updated":"","computed":null,"source":["test"]})",
         R"({"value":800.0,"unit":"K","provenance":"fitted","source":{"kind":"test","ref":""}})"},
        {R"({"unit":"K","value":800,"computed":799.5,"updated":"t"})",
         R"({"value":800.0,"unit":"K","provenance":"unknown","source":{"kind":"","ref":""},"updated":"t","computed":799.5})"},
        {R"({})", "missing field `value`"},
        {R"({"value":1})", "missing field `unit`"},
        {R"({"value":null,"unit":"K"})", "invalid type: null, expected f64"},
        {R"({"value":1,"unit":"K","provenance":null})", "invalid type: null, expected string or map"},
        {R"({"value":1,"unit":"K","source":null})", "invalid type: null, expected struct Source"},
        {R"({"value":1,"unit":"K","updated":null})", "invalid type: null, expected a string"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewritten(read_quantity, write_quantity, c.in), c.out) << c.in;
}

}  // namespace
}  // namespace ketterly
