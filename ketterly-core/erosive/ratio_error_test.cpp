/*
 * Pins the exact wording of ratio failures, both with raw keys and with the names a method's
 * descriptor supplies, so rewording a descriptor's variable can fail these tests too.
 */
#include <gtest/gtest.h>

#include "erosive/ratio_error.hpp"

namespace ketterly {
namespace {

TEST(RatioError, ShownAsText) {
    // The separator goes before each key but the first, so order is kept and nothing trails.
    EXPECT_EQ(ratio_error_text(RatioMissing{{"G_th", "k_G"}}), "not recorded: G_th, k_G");
    EXPECT_EQ(ratio_error_text(RatioMissing{{"rho_p"}}), "not recorded: rho_p");
    EXPECT_EQ(ratio_error_text(RatioInvalid{"the mass flux is not a usable number"}),
              "the mass flux is not a usable number");
    EXPECT_EQ(ratio_error_text(RatioNotSettled{"the burn rate did not settle"}), "the burn rate did not settle");
}

TEST(RatioError, MissingInputsByTheNamesTheMethodGivesThem) {
    struct Case {
        RatioError error;
        // Held by reference, so the descriptor must outlive the table.
        const MethodDescriptor& method;
        std::string words;
    };
    // One key takes "is", three take "are"; no_such_key matches no symbol and stays bare, without
    // parentheses.
    const Case cases[] = {
        {RatioMissing{{"G_th", "k_G"}}, threshold_linear_descriptor(),
         "its threshold mass flux (G_th) and slope above the threshold (k_G) are not recorded"},
        {RatioMissing{{"rho_p"}}, ma2020_descriptor(), "its propellant density as cast (rho_p) is not recorded"},
        {RatioMissing{{"Pr", "rho_p", "no_such_key"}}, ma2020_descriptor(),
         "its gas Prandtl number (Pr), propellant density as cast (rho_p) and no_such_key are not recorded"},
        {RatioInvalid{"the mass flux is not a usable number"}, ma2020_descriptor(),
         "the mass flux is not a usable number"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch.
    for (const auto& c : cases) EXPECT_EQ(ratio_error_words(c.error, c.method), c.words);
}

}  // namespace
}  // namespace ketterly
