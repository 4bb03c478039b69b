/*
 * Checks the summary's JSON reader and writer: the object and array forms, the defaults for absent
 * members, the written text and the exact refusal messages.
 */
#include "design/saved_json.hpp"

#include <gtest/gtest.h>

#include "design/testdata/reader_cases.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using testing::parse;

TEST(SavedReader, FormsAndRefusals) {
    for (const char* empty : {"{}", "[]"}) {
        auto s = read_saved(parse(empty));
        ASSERT_TRUE(s.ok()) << empty;
        EXPECT_EQ(*s, Saved{});
    }
    // A short array fills members from the front; the four figures after burn_time stay empty.
    auto a = read_saved(parse(R"(["H128",640,2.5])"));
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(*a, (Saved{"H128", 640.0, 2.5, {}, {}, {}, {}}));
    // The unknown member is ignored, and a null burn_time reads the same as an absent one.
    auto o = read_saved(parse(R"({"total_impulse":640,"burn_time":null,"extra":1,"throat_d":0.01})"));
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(*o, (Saved{"", 640.0, {}, {}, {}, {}, 0.01}));
    // The integer 640 comes back as 640.0 because the member is a double, and the ignored "extra"
    // is not written.
    EXPECT_EQ(to_compact(write_saved(*o)),
              R"({"designation":"","total_impulse":640.0,"burn_time":null,"avg_thrust":null,"peak_pressure":null,"peak_flux":null,"throat_d":0.01})");

    testing::expect_refusals(read_saved, {
        {R"({"total_impulse":null})", "invalid type: null, expected f64"},
        {R"({"designation":5})", "invalid type: integer `5`, expected a string"},
        {R"(["a",1,2,3,4,5,6,7])", "invalid length 8, expected fewer elements in array"},
        {"3", "invalid type: integer `3`, expected struct Saved"},
    });
}

}  // namespace
}  // namespace ketterly
