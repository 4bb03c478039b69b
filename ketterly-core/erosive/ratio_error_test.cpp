#include <gtest/gtest.h>

#include "erosive/ratio_error.hpp"

namespace ketterly {
namespace {

TEST(RatioError, ShownAsText) {
    EXPECT_EQ(ratio_error_text(RatioMissing{{"G_th", "k_G"}}), "not recorded: G_th, k_G");
    EXPECT_EQ(ratio_error_text(RatioMissing{{"rho_p"}}), "not recorded: rho_p");
    EXPECT_EQ(ratio_error_text(RatioInvalid{"the mass flux is not a usable number"}),
              "the mass flux is not a usable number");
    EXPECT_EQ(ratio_error_text(RatioNotSettled{"the burn rate did not settle"}), "the burn rate did not settle");
}

}  // namespace
}  // namespace ketterly
