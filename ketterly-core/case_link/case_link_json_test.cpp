/*
 * Checks the readers and writers of a case reference and of case limits: the forms they take, the
 * exact words of each refusal, and what becomes of members they do not know.
 */
#include <gtest/gtest.h>

#include "design/case_limits_json.hpp"
#include "design/case_ref_json.hpp"
#include "design/testdata/reader_cases.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using testing::parse;

TEST(CaseRefReader, FormsAndRefusals) {
    // The unknown member is dropped here, where case limits would keep it, and the missing name
    // becomes empty.
    auto r = read_case_ref(parse(R"({"id":"C1","revision":3,"case_id":"dropped"})"));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r, (CaseRef{"C1", 3, ""}));
    // The list form goes by position, and its third element, the name, may be left off.
    auto a = read_case_ref(parse(R"(["C1",3])"));
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(*a, *r);
    auto max = read_case_ref(parse(R"({"id":"C1","revision":4294967295})"));
    ASSERT_TRUE(max.ok());
    EXPECT_EQ(max->revision, 4294967295u);

    // One fault is reported even where there are two: a name of the wrong kind comes before the
    // missing id, and an empty object is told of the id, not the revision.
    testing::expect_refusals(read_case_ref, {
        {R"({"id":"C1"})", "missing field `revision`"},
        {R"({})", "missing field `id`"},
        {R"({"name":7,"revision":2})", "invalid type: integer `7`, expected a string"},
        {R"({"id":"C1","revision":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"id":"C1","revision":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"id":"C1","revision":3.0})", "invalid type: floating point `3.0`, expected u32"},
        {R"({"id":"C1","revision":"3"})", "invalid type: string \"3\", expected u32"},
        {R"(["C1"])", "invalid length 1, expected struct CaseRef with 3 elements"},
        {R"([])", "invalid length 0, expected struct CaseRef with 3 elements"},
        {R"(["C1",3,"Case",9])", "invalid length 4, expected fewer elements in array"},
        {R"([3])", "invalid type: integer `3`, expected a string"},
        {R"(true)", "invalid type: boolean `true`, expected struct CaseRef"},
    });
    EXPECT_EQ(to_compact(write_case_ref(CaseRef{"wcc_1", 2, "Tube"})), R"({"id":"wcc_1","revision":2,"name":"Tube"})");
}

TEST(CaseLimitsReader, KeepsUnknownMembersAndWritesThemBackSorted) {
    auto r = read_case_limits(parse(R"({"case_id":"wcc_x","zeta":1,"own_max_pressure":5e6,"alpha":[true],"n":null})"));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->case_id, "wcc_x");
    EXPECT_EQ(r->own_max_pressure, 5e6);
    // The kind of number is kept as well, so zeta is written back as 1 and not as 1.0.
    EXPECT_TRUE(r->extra["zeta"].is_number_unsigned());
    EXPECT_TRUE(r->extra["n"].is_null());
    EXPECT_EQ(to_compact(write_case_limits(*r)),
              R"({"case_id":"wcc_x","own_max_pressure":5000000.0,"alpha":[true],"n":null,"zeta":1})");

    // No member is required: a missing case_id reads as empty text and is still written.
    auto empty = read_case_limits(parse("{}"));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->case_id, "");
    EXPECT_FALSE(empty->own_max_pressure.has_value());
    EXPECT_TRUE(empty->extra.empty());
    EXPECT_EQ(to_compact(write_case_limits(*empty)), R"({"case_id":""})");

    // Case limits have no list form, and a null case_id is refused although a missing one is not.
    testing::expect_refusals(read_case_limits, {
        {"[]", "invalid type: sequence, expected struct CaseLimits"},
        {R"({"case_id":null})", "invalid type: null, expected a string"},
        {R"({"case_id":5,"own_max_pressure":"x"})", "invalid type: integer `5`, expected a string"},
        {R"({"own_max_pressure":"x"})", "invalid type: string \"x\", expected f64"},
    });
}

}  // namespace
}  // namespace ketterly
