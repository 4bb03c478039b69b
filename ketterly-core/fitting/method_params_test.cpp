/*
 * Checks how resolve_method_params turns a descriptor's parameters and a caller's numbers and
 * texts into the values a method runs with. Three descriptors cover a text choice tied to a
 * number, a parameter with no default, and a plain list of numeric defaults.
 */
#include "fitting/method_params.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ketterly {
namespace {

TEST(MethodParams, LenoirRobillardAsTabulated) {
    const auto params = lenoir_robillard_descriptor().params;
    struct Case {
        std::map<std::string, double> numbers;
        std::map<std::string, std::string> texts;
        ResolvedParams expected;
    };
    // Each row holds the numbers given, the texts given and the whole result expected. A usable
    // alpha alone switches alpha_mode to specified, but in the third row an explicit computed wins
    // and the 0.002 is left out.
    const Case cases[] = {
        {{}, {}, {{{"beta", 53.0}}, {{"alpha_mode", "computed"}}}},
        {{{"alpha", 0.002}}, {}, {{{"alpha", 0.002}, {"beta", 53.0}}, {{"alpha_mode", "specified"}}}},
        {{{"alpha", 0.002}}, {{"alpha_mode", "computed"}}, {{{"beta", 53.0}}, {{"alpha_mode", "computed"}}}},
        // A number that is not finite selects nothing and is not taken; names of no parameter are dropped.
        {{{"alpha", std::numeric_limits<double>::quiet_NaN()}, {"stray", 1.0}, {"beta", 80.0}},
         {{"other", "x"}},
         {{{"beta", 80.0}}, {{"alpha_mode", "computed"}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_method_params(params, c.numbers, c.texts), c.expected);
}

TEST(MethodParams, ThresholdLinearWithoutDefaults) {
    const auto params = threshold_linear_descriptor().params;
    // With no default to fall back on, G_th is absent from the result instead of being zero, and
    // an infinite value counts as not given.
    EXPECT_EQ(resolve_method_params(params, {}, {}), ResolvedParams{});
    EXPECT_EQ(resolve_method_params(params, {{"G_th", std::numeric_limits<double>::infinity()}}, {}), ResolvedParams{});
    EXPECT_EQ(resolve_method_params(params, {{"G_th", 300.0}}, {}).numbers, (std::map<std::string, double>{{"G_th", 300.0}}));
}

TEST(MethodParams, MukundaPaulDefaults) {
    const ResolvedParams r = resolve_method_params(mukunda_paul_descriptor().params, {}, {});
    EXPECT_EQ(r.numbers, (std::map<std::string, double>{
                             {"coef", 0.023}, {"exp", 0.8}, {"g_th", 35.0}, {"re_exp", -0.125}, {"re_ref", 1000.0}}));
    EXPECT_TRUE(r.texts.empty());
}

}  // namespace
}  // namespace ketterly
