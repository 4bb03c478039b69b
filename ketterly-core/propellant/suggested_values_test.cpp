/*
 * Checks the suggested-value reader and writer together by sending JSON text through both and
 * comparing the final string, then checks the provenance fallback on its own. Accepted lists are
 * compared with their exact written form, refused ones with the exact error text.
 */
#include "propellant/suggested_values.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"

namespace ketterly {
namespace {

// The text must be valid JSON, because the parse result is dereferenced without a check; only a
// refusal by the reader comes back as "refused: " and its error.
std::string round_trip(const char* values_json) {
    auto values = read_suggested_values(*parse_json(values_json));
    if (!values) return "refused: " + values.error();
    return write_value_list_field("values", *values);
}

TEST(SuggestedValues, WrittenBackWithKeptMembersInKeyOrder) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Declared members are written first, in declared order, whatever order they arrived in; the
    // kept ones follow, so "zeta" before "alpha" comes back with "alpha" first. The integer
    // 7000000 returns as 7000000.0 because the value is held as a double.
    const Case cases[] = {
        {R"([{"key":"grain_od_m","value":0.098,"unit":"m","provenance":"measured","basis":"liner",
             "source":{"doc":"W-12","page":3}}])",
         R"("values":[{"key":"grain_od_m","value":0.098,"unit":"m","provenance":"measured","basis":"liner",)"
         R"("source":{"doc":"W-12","page":3}}])"},
        {R"([{"zeta":5,"alpha":[true,null],"unit":"Pa","value":7000000,"key":"max_pressure_pa"}])",
         R"("values":[{"key":"max_pressure_pa","value":7000000.0,"unit":"Pa","provenance":null,"basis":null,)"
         R"("alpha":[true,null],"zeta":5}])"},
        {R"([{"key":"k","value":1,"unit":"","provenance":null,"basis":null}])",
         R"("values":[{"key":"k","value":1.0,"unit":"","provenance":null,"basis":null}])"},
        {"[]", R"("values":[])"},
    };
    for (const auto& c : cases) EXPECT_EQ(round_trip(c.in), c.out) << c.in;
}

TEST(SuggestedValues, RefusalsRefuseTheWholeList) {
    struct Case {
        const char* in;
        const char* error;
    };
    // In the first case element "a" is complete, yet the missing unit of "b" leaves no partial
    // list. A null is refused for "key", though "provenance" and "basis" accept it.
    const Case cases[] = {
        {R"([{"key":"a","value":1,"unit":"m"},{"key":"b","value":2}])", "missing field `unit`"},
        {R"({"key":"a"})", "invalid type: map, expected a sequence"},
        {R"([["a",1,"m"]])", "invalid type: sequence, expected struct SuggestedValue"},
        {R"([{"key":"a","value":"1","unit":"m"}])", "invalid type: string \"1\", expected f64"},
        {R"([{"key":null,"value":1,"unit":"m"}])", "invalid type: null, expected a string"},
        {R"([{"key":"a","value":1,"unit":"m","basis":3}])", "invalid type: integer `3`, expected a string"},
    };
    for (const auto& c : cases) EXPECT_EQ(round_trip(c.in), std::string("refused: ") + c.error) << c.in;
}

TEST(OverrideProvenanceKind, SixWordsStandForThemselvesTheRestIsEstimated) {
    EXPECT_EQ(override_provenance_kind("measured"), ProvenanceKind::measured);
    EXPECT_EQ(override_provenance_kind("fictitious"), ProvenanceKind::fictitious);
    EXPECT_EQ(override_provenance_kind("literature"), ProvenanceKind::literature);
    // Matching is case-sensitive, so "Measured" falls back to estimated while "measured" does not.
    for (const char* w : {"", "unknown", "Measured", "estimated", "guess"})
        EXPECT_EQ(override_provenance_kind(w), ProvenanceKind::estimated) << w;
}

}  // namespace
}  // namespace ketterly
