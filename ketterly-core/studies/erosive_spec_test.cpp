/*
 * Tests the reader for a study's erosive model choice, from JSON text to the parsed struct. One
 * test runs refused inputs and compares the exact error text, and the other checks accepted
 * inputs, in both the object form and the positional array form. Together they pin down how null,
 * empty and absent members differ.
 */
#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "studies/erosive_spec.hpp"

namespace ketterly {
namespace {

// Text that does not parse is recorded as a test failure, and null is read in its place so that no
// absent value is dereferenced.
Result<std::optional<ErosiveSpec>> read(const std::string& text) {
    auto v = parse_json(text);
    EXPECT_TRUE(v) << text;
    return read_erosive_spec_arg(v ? *v : Json());
}

// Where several members are wrong, the expected text shows which one is reported first. In the
// array form members go by position, so a fourth entry is refused as too many.
TEST(ErosiveSpecReader, Refusals) {
    struct Case { const char* json; const char* error; };
    const Case cases[] = {
        {"{}", "missing field `method`"},
        {R"({"params":{}})", "missing field `method`"},
        {R"({"method":null})", "invalid type: null, expected a string"},
        {R"({"method":"M-TL","params":[]})", "invalid type: sequence, expected a map"},
        {R"({"method":"M-TL","params":"k=1"})", "invalid type: string \"k=1\", expected a map"},
        {R"({"method":"M-TL","run":5})", "invalid type: integer `5`, expected struct RunIn"},
        // "method" sorts before "params", "params" before "run".
        {R"({"run":5,"params":1,"method":2})", "invalid type: integer `2`, expected a string"},
        {R"({"run":5,"params":1,"method":"M-TL"})", "invalid type: integer `1`, expected a map"},
        {"[]", "invalid length 0, expected struct ErosiveSpec with 3 elements"},
        {R"(["M-TL",null,null,1])", "invalid length 4, expected fewer elements in array"},
        {R"(["M-TL",[]])", "invalid type: sequence, expected a map"},
        {R"("M-TL")", "invalid type: string \"M-TL\", expected struct ErosiveSpec"},
        {"true", "invalid type: boolean `true`, expected struct ErosiveSpec"},
    };
    for (const auto& c : cases) {
        auto r = read(c.json);
        // Stops the test if the input was accepted, since there would be no error text to compare.
        ASSERT_FALSE(r) << c.json;
        EXPECT_EQ(r.error(), c.error) << c.json;
    }
}

TEST(ErosiveSpecReader, Reads) {
    // Success and absence are separate layers: the outer result holds, and the optional inside it
    // is empty.
    auto none = read("null");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    auto bare = read(R"({"method":"M-TL"})");
    ASSERT_TRUE(bare && *bare);
    EXPECT_EQ(**bare, (ErosiveSpec{"M-TL", std::nullopt, std::nullopt}));

    // An empty parameter map is not none; the empty text is a method.
    auto empty = read(R"({"method":"","params":{},"run":null})");
    ASSERT_TRUE(empty && *empty);
    EXPECT_EQ((*empty)->method, "");
    ASSERT_TRUE((*empty)->params);
    EXPECT_TRUE((*empty)->params->is_object() && (*empty)->params->empty());
    EXPECT_FALSE((*empty)->run);

    // Parameter values of any kind are kept unchanged, ordered by key.
    auto params = read(R"({"method":"M-MA","params":{"z":{"k":[1,2]},"b":"x","a":3,"f":2.0}})");
    ASSERT_TRUE(params && *params);
    EXPECT_EQ(to_compact(*(*params)->params), R"({"a":3,"b":"x","f":2.0,"z":{"k":[1,2]}})");

    // An empty object gives a run with default inputs, whereas a null run, as above, gives none.
    auto run = read(R"({"method":"M-TL","run":{}})");
    ASSERT_TRUE(run && *run);
    ASSERT_TRUE((*run)->run);
    EXPECT_EQ(*(*run)->run, RunIn{});

    // The null holds the place of params so that run can come third; the integer 290 is read as
    // 290.0.
    auto array = read(R"(["M-TL",null,{"t_initial":290}])");
    ASSERT_TRUE(array && *array) << (array ? "" : array.error());
    EXPECT_FALSE((*array)->params);
    ASSERT_TRUE((*array)->run);
    EXPECT_EQ((*array)->run->t_initial, 290.0);

    // Trailing entries may be left out as long as the method is there; the empty array is among
    // the refusals.
    auto alone = read(R"(["M-TL"])");
    ASSERT_TRUE(alone && *alone);
    EXPECT_EQ(**alone, (ErosiveSpec{"M-TL", std::nullopt, std::nullopt}));

    // Unknown keys are skipped whatever they hold.
    auto unknown = read(R"({"method":"M-KG","Method":5,"extra":{"x":null}})");
    ASSERT_TRUE(unknown && *unknown);
    EXPECT_EQ((*unknown)->method, "M-KG");
}

}  // namespace
}  // namespace ketterly
