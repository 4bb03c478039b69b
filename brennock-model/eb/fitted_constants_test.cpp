/*
 * Pins the search space each method code yields. A method with nothing to fit and a code that
 * matches none, such as lower-case "m-tl", give the same empty list.
 */
#include "eb/fitted_constants.hpp"

#include <gtest/gtest.h>

namespace ketterly {
namespace {

TEST(FittedConstants, EachMethodsSearchSpaceFromTheRegistry) {
    struct Case {
        const char* code;
        std::vector<FitParam> constants;
    };
    const Case cases[] = {
        {"M-TL", {{"G_th", 800, 10, 5000}, {"k_G", 2e-4, 1e-7, 0.01}}},
        {"M-LR", {{"beta", 53, 5, 500}}},
        {"M-MP", {}},
        {"M-MA", {}},
        {"M-KG", {}},
        {"M-SRV", {}},
        {"M-XX", {}},
        {"m-tl", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(method_fitted_constants(c.code), c.constants) << c.code;
}

}  // namespace
}  // namespace ketterly
