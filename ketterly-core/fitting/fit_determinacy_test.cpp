#include "fitting/fit_determinacy.hpp"

#include <gtest/gtest.h>

namespace ketterly {
namespace {

Fit threshold_fit(double g_th, double k_g, double flux_reached) {
    Fit fit;
    fit.method = "M-TL";
    fit.params = {{"G_th", g_th}, {"k_G", k_g}};
    fit.units = {{"G_th", "kg/(m2 s)"}, {"k_G", "m2 s/kg"}};
    fit.valid_g = {0.0, flux_reached};
    return fit;
}

TEST(FitDeterminacy, EdgesAndThresholdsAboveTheFluxReachedAreNotDetermined) {
    Fit edge;
    edge.method = "M-LR";
    edge.params = {{"beta", 500.0}};
    edge.units = {{"beta", "-"}};
    edge.valid_g = {0.0, 950.0};
    edge.at_bound = {{"beta", "upper"}};
    // 1.504 lb/in²·s above the 0.89 lb/in²·s the firings reached.
    const Fit above = threshold_fit(1057.4, 2e-4, 625.73);
    Fit both = threshold_fit(1057.4, 1e-7, 625.73);
    both.at_bound = {{"k_G", "lower"}};
    Fit threshold_at_edge = threshold_fit(5000.0, 2e-4, 625.73);
    threshold_at_edge.at_bound = {{"G_th", "upper"}};
    Fit named_elsewhere = threshold_fit(300.0, 2e-4, 625.73);
    named_elsewhere.at_bound = {{"beta", "upper"}, {"k_G", "middle"}};

    struct Case {
        const char* what;
        Fit fit;
        std::optional<std::string> refusal;
    };
    const std::string tail =
        ". A constant the firings do not determine is no calibration for Ombrant to keep; fit again with firings "
        "that reach a higher mass flux.";
    const Case cases[] = {
        {"at its upper edge", edge,
         "beta ended at 500, the upper end of the range it was searched over, so the firings did not determine it" +
             tail},
        {"above the flux reached", above,
         "G_th is 1057.4 kg/(m2 s), above the 625.73 kg/(m2 s) the firings reached, so the firings did not "
         "determine it" + tail},
        {"edges first, then thresholds", both,
         "k_G ended at 1e-07 m2 s/kg, the lower end of the range it was searched over, and G_th is 1057.4 kg/(m2 s), "
         "above the 625.73 kg/(m2 s) the firings reached, so the firings did not determine them" + tail},
        {"named once", threshold_at_edge,
         "G_th ended at 5000 kg/(m2 s), the upper end of the range it was searched over, so the firings did not "
         "determine it" + tail},
        {"inside its range and below the flux reached", threshold_fit(300.0, 2e-4, 625.73), std::nullopt},
        {"edges of constants not fitted, or no edge", named_elsewhere, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(undetermined_calibration_refusal(c.fit), c.refusal) << c.what;
}

}  // namespace
}  // namespace ketterly
