/*
 * Builds fits by hand, judges them against the search ranges of M-LR and M-TL, and compares the
 * findings and whole sentences word for word. Two builders supply the fits, and tables of named
 * cases run each one through `undetermined_calibration_refusal`, for the wording of the send in
 * SI, or `fit_determinacy`, for the page's wording in a chosen unit system. Expected texts are put
 * together from shared pieces, so a change of wording in the code under test has to be made here
 * as well. The last test follows a finding into the JSON the page receives.
 */
#include "fitting/fit_determinacy.hpp"

#include <gtest/gtest.h>

#include "json/write.hpp"

namespace ketterly {
namespace {

// The ranges a calibration searches M-LR's and M-TL's constants over.
const std::vector<FitParam> lr_search{fit_param_for("beta", std::nullopt)};
// The order here shows in a refusal: the constants a method fits are listed as the search gives
// them, "G_th and k_G", while the comparison with the fit's own names is made on a sorted copy.
// The cases below treat 10 and 5000 as the ends for G_th and 1e-7 and 0.01 as those for k_G.
const std::vector<FitParam> tl_search{fit_param_for("G_th", std::nullopt), fit_param_for("k_G", std::nullopt)};

// With a residual of 0.004 the tolerance is 0.004 too, being coarser than the floor of 0.001, so a
// `peak_eps` up to about 1.004 reads as no erosion and a larger one lets beta be judged by its
// range. The unit "-" leaves beta's value without a unit text.
Fit blowing_fit(double beta, double peak_eps) {
    Fit fit;
    fit.method = "M-LR";
    fit.params = {{"beta", beta}};
    fit.units = {{"beta", "-"}};
    fit.rms_rel = 0.004;
    fit.valid_g = {0.0, 950.0};
    fit.peak_eps = peak_eps;
    return fit;
}

// The unit texts have to match the fit's own spelling exactly. "kg/(m2 s)" is what marks G_th as a
// mass flux to compare with `flux_reached`, and both texts select the conversion for the page. The
// slope k_G is never compared with the flux.
Fit threshold_fit(double g_th, double k_g, double flux_reached, double peak_eps) {
    Fit fit;
    fit.method = "M-TL";
    fit.params = {{"G_th", g_th}, {"k_G", k_g}};
    fit.units = {{"G_th", "kg/(m2 s)"}, {"k_G", "m2 s/kg"}};
    fit.rms_rel = 0.004;
    fit.valid_g = {0.0, flux_reached};
    fit.peak_eps = peak_eps;
    return fit;
}

// A fit, the ranges its method searches, and what sending it is refused with.
struct Case {
    const char* what;
    Fit fit;
    // A reference, so the vector has to outlive the case: the two shared searches stand at
    // namespace scope, and a local one must be declared before the table that uses it.
    const std::vector<FitParam>& searched;
    // None means the fit may be sent.
    std::optional<std::string> refusal;
};

// Begins with a space and ends with "; " so that it fits between the last finding and the advice.
const std::string kTail = " A constant the firings do not determine is no calibration for Ombrant to keep; ";
// Carries the full stop that closes a refusal. Where this advice is followed by another, the stop
// belongs after the last one instead.
const std::string kHigherFlux = "fit again with firings that reach a higher mass flux.";

// `at_bound` is the fit's own account of its edges. Each label here disagrees with the values or
// is missing, and the expected refusals follow from the values alone.
TEST(FitDeterminacy, EachConstantIsCheckedAgainstItsMethodsRangeWhateverTheFitSaysOfItself) {
    // The fit's own labels are dropped, misspelt or wrong; the values decide.
    Fit unlabelled = blowing_fit(500.0, 1.02);
    // Short of 500 by about 1.7e-13, as a search may leave a value it drove to its limit. It has
    // to count as on the edge, and five significant digits write it as "500", so the sentence is
    // the same as for 500 exactly.
    Fit misspelt = blowing_fit(499.99999999999983, 1.02);
    misspelt.at_bound = {{"beta", "uper"}};
    Fit mislabelled = threshold_fit(10.0, 2e-4, 625.73, 1.12);
    // The label names k_G, whose 2e-4 is well inside its range, while G_th at 10 is the constant
    // on an edge. The refusal must speak of G_th and leave k_G out.
    mislabelled.at_bound = {{"k_G", "lower"}};
    Fit labelled_inside = threshold_fit(300.0, 2e-4, 625.73, 1.065);
    // 300 lies between 10 and 5000 and below the 625.73 reached, so the label must not cause a
    // refusal.
    labelled_inside.at_bound = {{"G_th", "upper"}};

    const std::string beta_upper =
        "beta ended at 500, the upper end of the range it was searched over: the firings show less erosion than "
        "M-LR gives anywhere in that range, so they do not determine it." + kTail + kHigherFlux;
    const Case cases[] = {
        {"on its upper edge, unlabelled", unlabelled, lr_search, beta_upper},
        {"a hair inside its upper edge, misspelt", misspelt, lr_search, beta_upper},
        {"a threshold on its lower edge, the slope labelled instead", mislabelled, tl_search,
         "G_th ended at 10 kg/(m2 s), the lower end of the range it was searched over: the firings erode from the "
         "lowest mass flux they reach, so the threshold lies at or below it and they do not determine it." +
             kTail + "fit again with firings that include a lower mass flux, below where the erosion begins."},
        {"inside its range and below the flux reached, labelled an edge", labelled_inside, tl_search, std::nullopt},
        {"inside its range", blowing_fit(118.7, 1.3), lr_search, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(undetermined_calibration_refusal(c.fit, c.searched), c.refusal) << c.what;
}

// The same edge means opposite things for different constants: a large beta gives less erosion, a
// large k_G gives more. A swapped pair in the table of meanings would send the user after the
// wrong remedy, and these cases would show it.
TEST(FitDeterminacy, EachEdgeSaysWhatItMeansOfTheFirings) {
    // A peak ratio these constants cannot give (a threshold above every flux,
    // or the gentlest slope, leaves the ratio at 1): the constants are judged
    // on their own all the same.
    const Fit threshold_above = threshold_fit(1057.4, 2e-4, 625.73, 1.2);
    const std::string motor = "check that the design on screen is the motor that was fired.";
    // Peak ratios stay above 1.004 throughout, the closest being 1.0087, because a ratio within
    // the tolerance would replace the edge sentences with the one about no erosion. G_th at 5000
    // is paired with a flux of 6200, so its edge is the sole reason it is open. Two constants with
    // different remedies get both, joined by "and". Values past either end, 600 and -5 for beta,
    // count as outside rather than as on an edge.
    const Case cases[] = {
        {"beta at its lower edge", blowing_fit(5.0, 2.4), lr_search,
         "beta ended at 5, the lower end of the range it was searched over: the firings show more erosion than M-LR "
         "gives anywhere in that range, so they do not determine it." + kTail + motor},
        {"G_th at its upper edge", threshold_fit(5000.0, 2e-4, 6200.0, 1.24), tl_search,
         "G_th ended at 5000 kg/(m2 s), the upper end of the range it was searched over: the firings show no erosion "
         "below it, so the threshold lies at or above it and they do not determine it." + kTail + kHigherFlux},
        {"k_G at its lower edge", threshold_fit(300.0, 1e-7, 9000.0, 1.0087), tl_search,
         "k_G ended at 1e-07 m2 s/kg, the lower end of the range it was searched over: the firings show less erosion "
         "than M-TL gives anywhere in that range, so they do not determine it." + kTail + kHigherFlux},
        {"both on edges, each with its own advice", threshold_fit(10.0, 0.01, 625.73, 7.157), tl_search,
         "G_th ended at 10 kg/(m2 s), the lower end of the range it was searched over: the firings erode from the "
         "lowest mass flux they reach, so the threshold lies at or below it and they do not determine it. k_G ended "
         "at 0.01 m2 s/kg, the upper end of the range it was searched over: the firings show more erosion than M-TL "
         "gives anywhere in that range, so they do not determine it." + kTail +
             "fit again with firings that include a lower mass flux, below where the erosion begins and " + motor},
        {"a threshold above the flux reached", threshold_above, tl_search,
         "G_th is 1057.4 kg/(m2 s), above the 625.73 kg/(m2 s) the firings reached, so they do not determine it." +
             kTail + kHigherFlux},
        {"beyond its range", blowing_fit(600.0, 1.01), lr_search,
         "beta is 600, outside the range M-LR is searched over, so no fit of these firings ended there." + kTail +
             "run the calibration again."},
        {"not above zero", blowing_fit(-5.0, 1.5), lr_search,
         "beta is -5, outside the range M-LR is searched over, so no fit of these firings ended there." + kTail +
             "run the calibration again."},
    };
    for (const Case& c : cases) EXPECT_EQ(undetermined_calibration_refusal(c.fit, c.searched), c.refusal) << c.what;
}

// The peak ratio is tested before any range. When it is 1 within the tolerance, constants that sit
// comfortably inside their ranges are open all the same.
TEST(FitDeterminacy, FiringsWithoutErosionDetermineNoConstant) {
    // Two firings fired without erosion: M-TL ends inside both ranges, its
    // threshold below the highest flux, and erodes by 0.015% there.
    const Fit flat = threshold_fit(533.0, 1.6e-6, 627.3, 1.00015);
    Fit noiseless = flat;
    // The tolerance becomes max(2e-6, 0.001) = 0.001, and the erosion of 0.00015 is still below
    // it. Without the floor, 0.00015 would exceed the residual and the fit would pass.
    noiseless.rms_rel = 2e-6;  // finer than any trace: a thousandth still counts as none
    Fit just_eroding = flat;
    // An erosion of 0.0041 just exceeds the tolerance of 0.004. The constants are then judged one
    // by one, and 533 is below the flux of 627.3, so nothing is refused.
    just_eroding.peak_eps = 1.0041;
    const std::string none =
        "These firings show no erosion up to their highest mass flux, 627.3 kg/(m2 s): at the constants fitted to "
        "them M-TL burns the propellant at most 1.00015 times its own rate, which is 1 within the fit's tolerance, so "
        "they determine neither G_th nor k_G." + kTail + kHigherFlux;
    const Case cases[] = {
        {"within the residual", flat, tl_search, none},
        {"within a thousandth", noiseless, tl_search, none},
        {"beyond the residual", just_eroding, tl_search, std::nullopt},
        {"one constant", blowing_fit(230.0, 1.0002), lr_search,
         "These firings show no erosion up to their highest mass flux, 950 kg/(m2 s): at the constants fitted to them "
         "M-LR burns the propellant at most 1.00020 times its own rate, which is 1 within the fit's tolerance, so they "
         "do not determine beta." + kTail + kHigherFlux},
    };
    for (const Case& c : cases) {
        // The two answers can be equated because lack of erosion is the sole ground for refusal in
        // this table. A case refused for an edge would need its own expectation.
        EXPECT_EQ(shows_no_erosion(c.fit), c.refusal.has_value()) << c.what;
        EXPECT_EQ(undetermined_calibration_refusal(c.fit, c.searched), c.refusal) << c.what;
    }
}

// These refusals come ahead of the findings on single constants: first whether the names match the
// method's, then whether a peak ratio is given. Neither carries the closing remark about Ombrant
// or any advice on new firings.
TEST(FitDeterminacy, AFitThatIsNoCalibrationOfItsMethodIsRefused) {
    Fit unsaid = threshold_fit(300.0, 2e-4, 625.73, 1.065);
    // Both constants would pass on their values, which leaves the absent ratio as the one reason
    // to refuse. An absent ratio is not read as no erosion.
    unsaid.peak_eps.reset();
    Fit foreign = threshold_fit(300.0, 2e-4, 625.73, 1.065);
    foreign.params = {{"a", 0.02}};
    Fit half = threshold_fit(300.0, 2e-4, 625.73, 1.065);
    // What remains, G_th, is a valid constant with a determined value. The refusal comes from
    // comparing whole sets of names, so a fit short of one constant fails like one with a strange
    // constant.
    half.params.erase("k_G");
    Fit validated = blowing_fit(118.7, 1.3);
    validated.method = "M-MP";
    // An empty search is answered before the names are compared, so the beta that the fit carries
    // is not mentioned in the sentence.
    const std::vector<FitParam> nothing;
    const Case cases[] = {
        {"no peak erosive ratio", unsaid, tl_search,
         "This calibration does not say how much erosion its constants predict in the firings, so it cannot be sent. "
         "Run it again."},
        {"another method's constant", foreign, tl_search,
         "This calibration of M-TL carries a, and a calibration of M-TL fits G_th and k_G, so it cannot be sent. Run "
         "it again."},
        {"one of two constants", half, tl_search,
         "This calibration of M-TL carries G_th, and a calibration of M-TL fits G_th and k_G, so it cannot be sent. "
         "Run it again."},
        {"a method with nothing to fit", validated, nothing,
         "Ketterly fits no constants of M-MP, so this is no calibration to send."},
    };
    for (const Case& c : cases) EXPECT_EQ(undetermined_calibration_refusal(c.fit, c.searched), c.refusal) << c.what;
}

// What the page is told of a fit: each constant's finding and the sentences,
// with their numbers as the page writes them in the units it chose.
struct Told {
    const char* what;
    Fit fit;
    const std::vector<FitParam>& searched;
    UnitSystem units;
    // Holds an entry for each constant that is both in the fit and searched, including the
    // determined ones.
    std::map<std::string, ConstantFinding> constants;
    // Covers constants on an edge or outside their range; a threshold above the flux reached goes
    // to `above_flux`, so one fit can fill both.
    std::optional<std::string> bound;
    std::optional<std::string> above_flux;
    std::optional<std::string> prediction;
    // The same refusal as the send gives, except that its numbers are in the page's units and
    // figures.
    std::optional<std::string> refusal;
};

using F = ConstantFinding;
constexpr UnitSystem si = UnitSystem::si;
constexpr UnitSystem imperial = UnitSystem::imperial;

std::string open_one(const std::string& name) {
    return "The firings did not determine " + name +
           ", so a prediction with it shows what that value does, not what the firings say.";
}

// The order of the arguments matters: constants open because of their range come first, then
// thresholds above the flux, whatever their order in the fit.
std::string open_two(const std::string& first, const std::string& second) {
    return "The firings did not determine " + first + " or " + second +
           ", so a prediction with them shows what those values do, not what the firings say.";
}

// The page writes constants to five significant figures, so 5 becomes "5.0000", 10 becomes
// "10.000" and 1e-7 becomes "1.0000e-7", where the refusal for the send has "5", "10" and "1e-07".
TEST(FitDeterminacy, ThePageIsToldWhatEachConstantIsAndWhyWithItsNumbersInTheChosenUnits) {
    const std::string beta_upper =
        "beta ended at 500.00, the upper end of the range it was searched over: the firings show less erosion than "
        "M-LR gives anywhere in that range, so they do not determine it.";
    // Starts at the comma because the value and unit before it change with the case and the unit
    // system.
    const std::string at_or_above =
        ", the upper end of the range it was searched over: the firings show no erosion below it, so the threshold "
        "lies at or above it and they do not determine it.";
    const std::string at_or_below =
        ", the lower end of the range it was searched over: the firings erode from the lowest mass flux they reach, "
        "so the threshold lies at or below it and they do not determine it.";
    const std::string k_g_lower =
        "k_G ended at 1.0000e-7 m²·s/kg, the lower end of the range it was searched over: the firings show less "
        "erosion than M-TL gives anywhere in that range, so they do not determine it.";
    const std::string lower_flux = "fit again with firings that include a lower mass flux, below where the erosion begins.";
    const std::string motor = "check that the design on screen is the motor that was fired.";
    const std::string beta_lower =
        "beta ended at 5.0000, the lower end of the range it was searched over: the firings show more erosion than "
        "M-LR gives anywhere in that range, so they do not determine it.";
    // An edge is tested before the flux reached. G_th at 5000 is also far above the 950 of this
    // fit, yet it is reported once, as on its upper edge. Both constants call for a higher flux,
    // and the refusal gives that advice a single time.
    const std::string both = "G_th ended at 5000.0 kg/m²·s" + at_or_above + " " + k_g_lower;
    const std::string k_g_upper =
        "k_G ended at 7.0307 in²·s/lb, the upper end of the range it was searched over: the firings show more "
        "erosion than M-TL gives anywhere in that range, so they do not determine it.";
    // G_th of 1.504 lb/in²·s over firings that reached 0.89 lb/in²·s.
    const Fit above = threshold_fit(1057.4166, 2e-4, 625.7319, 1.2);
    // The two numbers are rounded by different rules: the fitted 1057.4166 to five figures,
    // "1057.4", and the flux 625.7319 to a whole number in SI, "626". In imperial they become
    // "1.5040" and "0.89".
    const std::string above_si = "G_th is 1057.4 kg/m²·s, above the 626 kg/m²·s the firings reached, so they do not "
                                 "determine it.";
    // The inverse unit converts the opposite way: 5000 kg/m²·s shrinks to 7.1117 lb/in²·s, while a
    // slope of 0.01 m²·s/kg grows to 7.0307 in²·s/lb. In the case with a slope on its edge and a
    // threshold above the flux, k_G is named before G_th, since findings about ranges lead.
    const Told cases[] = {
        {"beta on its upper edge", blowing_fit(500.0, 1.02), lr_search, si, {{"beta", F::upper_edge}}, beta_upper,
         std::nullopt, open_one("beta"), beta_upper + kTail + kHigherFlux},
        {"beta on its lower edge", blowing_fit(5.0, 2.4), lr_search, si, {{"beta", F::lower_edge}},
         beta_lower, std::nullopt, open_one("beta"), beta_lower + kTail + motor},
        {"both on edges", threshold_fit(5000.0, 1e-7, 950.0, 1.2), tl_search, si,
         {{"G_th", F::upper_edge}, {"k_G", F::lower_edge}}, both, std::nullopt, open_two("G_th", "k_G"),
         both + kTail + kHigherFlux},
        {"a threshold on its upper edge, in inches", threshold_fit(5000.0, 2e-4, 6200.0, 1.24), tl_search, imperial,
         {{"G_th", F::upper_edge}, {"k_G", F::determined}}, "G_th ended at 7.1117 lb/in²·s" + at_or_above,
         std::nullopt, open_one("G_th"), "G_th ended at 7.1117 lb/in²·s" + at_or_above + kTail + kHigherFlux},
        {"a slope on its upper edge, in inches", threshold_fit(300.0, 0.01, 9000.0, 3.1), tl_search, imperial,
         {{"G_th", F::determined}, {"k_G", F::upper_edge}},
         k_g_upper, std::nullopt, open_one("k_G"), k_g_upper + kTail + motor},
        {"a threshold on its lower edge", threshold_fit(10.0, 2e-4, 625.73, 1.12), tl_search, si,
         {{"G_th", F::lower_edge}, {"k_G", F::determined}}, "G_th ended at 10.000 kg/m²·s" + at_or_below,
         std::nullopt, open_one("G_th"), "G_th ended at 10.000 kg/m²·s" + at_or_below + kTail + lower_flux},
        {"a threshold on its lower edge, in inches", threshold_fit(10.0, 2e-4, 625.73, 1.12), tl_search, imperial,
         {{"G_th", F::lower_edge}, {"k_G", F::determined}}, "G_th ended at 0.014223 lb/in²·s" + at_or_below,
         std::nullopt, open_one("G_th"), "G_th ended at 0.014223 lb/in²·s" + at_or_below + kTail + lower_flux},
        {"a threshold above the flux reached, in inches", above, tl_search, imperial,
         {{"G_th", F::above_flux}, {"k_G", F::determined}}, std::nullopt,
         "G_th is 1.5040 lb/in²·s, above the 0.89 lb/in²·s the firings reached, so they do not determine it.",
         open_one("G_th"),
         "G_th is 1.5040 lb/in²·s, above the 0.89 lb/in²·s the firings reached, so they do not determine it." + kTail +
             kHigherFlux},
        {"a slope on its edge and a threshold above the flux reached", threshold_fit(1057.4166, 1e-7, 625.7319, 1.2),
         tl_search, si, {{"G_th", F::above_flux}, {"k_G", F::lower_edge}}, k_g_lower, above_si,
         open_two("k_G", "G_th"), k_g_lower + " " + above_si + kTail + kHigherFlux},
        {"every constant determined", blowing_fit(118.7, 1.3), lr_search, si, {{"beta", F::determined}},
         std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Told& c : cases) {
        const FitDeterminacy found = fit_determinacy(c.fit, c.searched, c.units);
        EXPECT_EQ(found.units, c.units) << c.what;
        EXPECT_EQ(found.constants, c.constants) << c.what;
        // Holds for the whole table because its lowest peak ratio, 1.02, is well beyond the
        // tolerance of 0.004. A case nearer to 1 would take the other branch and lose its
        // sentences on single constants.
        EXPECT_FALSE(found.no_erosion) << c.what;
        EXPECT_EQ(found.no_erosion_text, std::nullopt) << c.what;
        EXPECT_EQ(found.bound_text, c.bound) << c.what;
        EXPECT_EQ(found.above_flux_text, c.above_flux) << c.what;
        EXPECT_EQ(found.prediction_text, c.prediction) << c.what;
        EXPECT_EQ(found.refusal, c.refusal) << c.what;
    }
}

TEST(FitDeterminacy, ThePageIsToldThatFiringsWithoutErosionLeaveEveryConstantOpen) {
    const Fit flat = threshold_fit(533.0, 1.6e-6, 627.3, 1.00015);
    // 627.3 kg/m²·s is shown without decimals in SI and as 0.89 after conversion to imperial. The
    // peak ratio has no unit, so its text is the same in both.
    for (const auto& [units, flux] : {std::pair{si, std::string("627 kg/m²·s")},
                                      std::pair{imperial, std::string("0.89 lb/in²·s")}}) {
        const FitDeterminacy found = fit_determinacy(flat, tl_search, units);
        const std::string none = "These firings show no erosion up to their highest mass flux, " + flux +
                                 ": at the constants fitted to them M-TL burns the propellant at most 1.00015 times "
                                 "its own rate, which is 1 within the fit's tolerance, so they determine neither G_th "
                                 "nor k_G.";
        EXPECT_TRUE(found.no_erosion) << flux;
        // Judged alone, 533 and 1.6e-6 would both count as determined; the finding for the fit as
        // a whole overrides that for each constant.
        EXPECT_EQ(found.constants, (std::map<std::string, ConstantFinding>{{"G_th", F::no_erosion}, {"k_G", F::no_erosion}}));
        EXPECT_EQ(found.no_erosion_text, none);
        // Stays empty because the ranges are not looked at once the firings show no erosion, so
        // the refusal does not give two explanations for one fit.
        EXPECT_EQ(found.bound_text, std::nullopt);
        EXPECT_EQ(found.above_flux_text, std::nullopt);
        EXPECT_EQ(found.prediction_text, open_two("G_th", "k_G"));
        EXPECT_EQ(found.refusal, none + kTail + kHigherFlux);
    }
}

TEST(FitDeterminacy, WhatThePageIsToldFollowsTheValuesNotTheFitsOwnLabels) {
    Fit labelled_inside = threshold_fit(300.0, 2e-4, 625.73, 1.065);
    labelled_inside.at_bound = {{"G_th", "upper"}, {"k_G", "lower"}};
    Fit unlabelled = blowing_fit(500.0, 1.02);
    Fit foreign = threshold_fit(300.0, 2e-4, 625.73, 1.065);
    // Added beside G_th and k_G rather than in their place, so the fit has both constants it needs
    // and one that M-TL does not search.
    foreign.params["a"] = 0.02;
    Fit unsaid = threshold_fit(300.0, 2e-4, 625.73, 1.065);
    unsaid.peak_eps.reset();
    const FitDeterminacy inside = fit_determinacy(labelled_inside, tl_search, si);
    EXPECT_EQ(inside.constants,
              (std::map<std::string, ConstantFinding>{{"G_th", F::determined}, {"k_G", F::determined}}));
    EXPECT_EQ(inside.bound_text, std::nullopt);
    EXPECT_EQ(inside.refusal, std::nullopt);
    EXPECT_EQ(fit_determinacy(unlabelled, lr_search, si).constants,
              (std::map<std::string, ConstantFinding>{{"beta", F::upper_edge}}));
    // What the send refuses is held back on the page as well, in the same words.
    const FitDeterminacy other = fit_determinacy(foreign, tl_search, si);
    // "a" gets no finding, since there is no range to check it against. It still causes the
    // refusal.
    EXPECT_EQ(other.constants, (std::map<std::string, ConstantFinding>{{"G_th", F::determined}, {"k_G", F::determined}}));
    // The two texts can be compared directly because this refusal quotes no numbers. One that did
    // would differ between the page's figures and the send's.
    EXPECT_EQ(other.refusal, undetermined_calibration_refusal(foreign, tl_search));
    EXPECT_EQ(fit_determinacy(unsaid, tl_search, si).refusal, undetermined_calibration_refusal(unsaid, tl_search));
    // Keeps the comparison of `other` with the send from passing merely because both sides were
    // empty.
    EXPECT_TRUE(other.refusal.has_value());
}

TEST(FitDeterminacy, WrittenForThePageWithEveryMemberInItsPlace) {
    // Written out and parsed again, so the comparison is made on the text the page would read.
    // Members with nothing to say must appear as null rather than be left out. Beta has no unit,
    // so its value reads "500.00" in imperial too.
    const Json open = Json::parse(write_fit_determinacy(fit_determinacy(blowing_fit(500.0, 1.02), lr_search, imperial)).dump());
    EXPECT_EQ(open, Json::parse(R"({"units":"imperial","constants":{"beta":"upper_edge"},"no_erosion":false,)"
                                R"("no_erosion_text":null,"bound_text":"beta ended at 500.00, the upper end of the )"
                                R"(range it was searched over: the firings show less erosion than M-LR gives anywhere )"
                                R"(in that range, so they do not determine it.","above_flux_text":null,)"
                                R"("prediction_text":"The firings did not determine beta, so a prediction with it )"
                                R"(shows what that value does, not what the firings say.","refusal":"beta ended at )"
                                R"(500.00, the upper end of the range it was searched over: the firings show less )"
                                R"(erosion than M-LR gives anywhere in that range, so they do not determine it. A )"
                                R"(constant the firings do not determine is no calibration for Ombrant to keep; fit )"
                                R"(again with firings that reach a higher mass flux."})"));
    // Kept as `OrderedJson` so that the order of the members can be read off directly.
    const OrderedJson flat = write_fit_determinacy(fit_determinacy(threshold_fit(533.0, 1.6e-6, 627.3, 1.00015), tl_search, si));
    std::vector<std::string> keys;
    for (const auto& [key, value] : flat.items()) keys.push_back(key);
    // `bound_text` and `above_flux_text` are null for this fit but keep their places in the list.
    EXPECT_EQ(keys, (std::vector<std::string>{"units", "constants", "no_erosion", "no_erosion_text", "bound_text",
                                              "above_flux_text", "prediction_text", "refusal"}));
    EXPECT_EQ(flat["constants"], OrderedJson::parse(R"({"G_th":"no_erosion","k_G":"no_erosion"})"));
    EXPECT_EQ(flat["no_erosion"], true);
}

}  // namespace
}  // namespace ketterly
