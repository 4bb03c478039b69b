/*
 * Pins the reading half of the request record: which JSON shapes read_live accepts, and what its
 * errors say when it refuses one.
 */
#include "prediction/prediction_request.hpp"

#include <gtest/gtest.h>

namespace ketterly {
namespace {

TEST(PredictionRequest, ReadsAsObjectOrArray) {
    const auto from_array = read_live(Json::parse(R"(["M-LR"])"));
    ASSERT_TRUE(from_array) << from_array.error();
    EXPECT_EQ(from_array->method, "M-LR");
    EXPECT_FALSE(from_array->overrides);
    EXPECT_FALSE(from_array->run);

    // The unknown key `other` comes first and must be passed over without an error, and the
    // integer 290 must arrive as the double 290.0.
    const auto from_object =
        read_live(Json::parse(R"({"other":1,"method":"M-MA","overrides":{"k_G":2},"run":{"t_initial":290}})"));
    ASSERT_TRUE(from_object) << from_object.error();
    EXPECT_EQ(from_object->overrides, Json::parse(R"({"k_G":2})"));
    ASSERT_TRUE(from_object->run);
    EXPECT_EQ(from_object->run->t_initial, 290.0);

    // Explicit nulls must read like the missing elements above, not as a JSON null held inside
    // `overrides`.
    const auto nulls = read_live(Json::parse(R"(["M-TL", null, null])"));
    ASSERT_TRUE(nulls) << nulls.error();
    EXPECT_EQ(nulls->method, "M-TL");
    EXPECT_FALSE(nulls->overrides);
    EXPECT_FALSE(nulls->run);
}

TEST(PredictionRequest, RefusalsNameWhatIsWrong) {
    // The two refused arrays sit on either side of the allowed length: zero elements lack the
    // required method, four exceed the three fields.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"overrides":{}})", "missing field `method`"},
        {R"({"method":5})", "expected a string"},
        {R"({"method":"M-LR","overrides":[1]})", "expected a map"},
        {"[]", "invalid length 0, expected struct Live with 3 elements"},
        {R"(["M-LR",null,null,1])", "invalid length 4, expected fewer elements in array"},
        {"\"M-LR\"", "expected struct Live"},
    };
    for (const auto& [text, expected] : cases) {
        const auto r = read_live(Json::parse(text));
        ASSERT_FALSE(r) << text;
        EXPECT_NE(r.error().find(expected), std::string::npos) << text << ": " << r.error();
    }
}

}  // namespace
}  // namespace ketterly
