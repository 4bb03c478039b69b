/*
 * Checks which curve an export carries and which erosive request it is made from. The
 * `CurveForExport` tests run real simulations and predictions on a test motor and compare the
 * exported numbers or the refusal text exactly, apart from one mass tolerance. The
 * `FlightErosiveMethod` tests run no simulation: they put a saved run, a page request and a sent
 * copy side by side in tables and compare the chosen request whole. Distinct values in the
 * competing sources show which one was used.
 */
#include "flight_export/export_curve.hpp"

#include <gtest/gtest.h>

#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"
#include "prediction/run_prediction.hpp"

namespace ketterly {
namespace {

// Serves both as the page's run and as the design's own inputs. Because it differs from an empty
// `RunIn` option, a test can tell whether inputs were passed on or left out.
RunIn warm_run() {
    RunIn run;
    run.t_initial = 305.0;
    run.t_initial_measured = true;
    return run;
}

// A valid "M-TL" request is supplied with every choice, so a comparison that ignored case, trimmed
// the space of "erosive " or searched for the word inside "standard_then_erosive" would yield a
// method label and fail here.
TEST(CurveForExport, OnlyTheExactWordErosiveAsksForThePrediction) {
    const Motor motor = test_motors::tl_bates_motor();
    const SimResult standard = *standard_result(motor);
    const std::optional<Live> live = Live{"M-TL", std::nullopt, std::nullopt};
    for (const char* choice : {"Erosive", "standard_then_erosive", "", "standard", "erosive "}) {
        auto curve = curve_for_export(motor, choice, live);
        ASSERT_TRUE(curve.ok()) << choice << ": " << curve.error();
        EXPECT_FALSE(curve->method_label) << choice;
        EXPECT_FALSE(curve->params) << choice;
        EXPECT_EQ(curve->curve.summary.total_impulse, standard.summary.total_impulse) << choice;
        EXPECT_EQ(curve->curve.steps.size(), standard.steps.size()) << choice;
        ASSERT_TRUE(curve->mass_history) << choice;
        // The standard history has one point more than the curve has steps, so code that walks
        // both must not assume equal lengths.
        EXPECT_EQ(curve->mass_history->size(), standard.steps.size() + 1) << choice;
    }
}

TEST(CurveForExport, TheErosiveCurveIsThePagesPrediction) {
    const Motor motor = test_motors::tl_bates_motor();
    const Json overrides = Json::parse(R"({"k_G":0.0004})");
    // The expected values come from a direct call with the same method, overrides and inputs. The
    // comparisons below are exact, so the conversion to a `SimResult` must carry these numbers
    // over without rounding or resampling.
    const auto prediction = run_erosive_prediction(motor, "M-TL", overrides, warm_run());
    ASSERT_TRUE(prediction.ok()) << prediction.error();

    auto curve = curve_for_export(motor, "erosive", Live{"M-TL", overrides, warm_run()});
    ASSERT_TRUE(curve.ok()) << curve.error();
    EXPECT_EQ(curve->method_label, "M-TL v1");
    EXPECT_EQ(curve->params, overrides);
    EXPECT_EQ(curve->curve.summary.total_impulse, prediction->summary.total_impulse);
    EXPECT_EQ(curve->curve.summary.peak_pressure, prediction->summary.peak_pressure);
    EXPECT_EQ(curve->curve.summary.designation, prediction->summary.designation);
    ASSERT_EQ(curve->curve.steps.size(), prediction->steps.size());
    for (size_t i = 0; i < prediction->steps.size(); ++i) {
        EXPECT_EQ(curve->curve.steps[i].t, prediction->steps[i].t);
        EXPECT_EQ(curve->curve.steps[i].thrust, prediction->steps[i].thrust);
    }
    // The propellant through the erosive burn, from full at ignition.
    ASSERT_TRUE(curve->mass_history);
    ASSERT_GE(curve->mass_history->size(), 2u);
    EXPECT_EQ(curve->mass_history->front().t, 0.0);
    // One percent is allowed because the two masses are reached differently: the first point is
    // computed from the prediction's snapshots and the burn map, the other is the baseline's own
    // figure.
    EXPECT_NEAR(curve->mass_history->front().mass, prediction->baseline.propellant_mass,
                0.01 * prediction->baseline.propellant_mass);
    EXPECT_LT(curve->mass_history->back().mass, curve->mass_history->front().mass);

    // The overrides and the run reach the prediction: without them it differs.
    auto plain = curve_for_export(motor, "erosive", Live{"M-TL", std::nullopt, std::nullopt});
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_NE(plain->curve.summary.peak_pressure, curve->curve.summary.peak_pressure);
    EXPECT_FALSE(plain->params);
}

TEST(CurveForExport, RefusalsOfTheErosiveCurve) {
    const Motor motor = test_motors::tl_bates_motor();
    Motor invalid = motor;
    // Without grains the burn map already fails, so the expected message is the bare validation
    // sentence, without the "could not be run" prefix that a failing prediction gets.
    invalid.grains.clear();
    Motor noticed = motor;
    // The blanks at both ends are deliberate: they come back inside the parentheses of the
    // expected message, which pins that the notice is quoted untrimmed.
    noticed.propellant.notice = "  Sample KNSB, numbers invented for the manual ";

    struct Case {
        const char* what;
        // A reference, so the motors declared above must outlive the table. `noticed` and
        // `invalid` are copies, which keeps their changes out of `motor`.
        const Motor& motor;
        std::optional<Live> live;
        std::string message;
    } cases[] = {
        {"no request and no saved run", motor, std::nullopt, kNoErosivePredictionToSend},
        {"a request whose method is blank", motor, Live{" \t", std::nullopt, std::nullopt},
         kNoErosivePredictionToSend},
        {"a method the program does not know", motor, Live{"m-tl", std::nullopt, std::nullopt},
         "The erosive prediction (m-tl) could not be run: Ketterly has no method m-tl. The ones it can compute are in "
         "Help, Erosive Burning."},
        {"a propellant with a notice", noticed, Live{"M-TL", std::nullopt, std::nullopt},
         "The erosive prediction uses made-up test data (  Sample KNSB, numbers invented for the manual ), so Ketterly "
         "does not export it for flight simulation. Choose Without erosive burning, or predict with measured data."},
        {"a design that does not validate", invalid, Live{"M-TL", std::nullopt, std::nullopt}, "Add at least one grain."},
    };
    for (const Case& c : cases) {
        auto curve = curve_for_export(c.motor, "erosive", c.live);
        ASSERT_FALSE(curve.ok()) << c.what;
        EXPECT_EQ(curve.error(), c.message) << c.what;
    }
}

// The design's inputs are `warm_run()` in every case. Where the page's "M-LR" request wins without
// a run, the expected inputs are therefore empty: the design's must not fill the gap.
TEST(FlightErosiveMethod, TheRequestThenTheSavedRun) {
    ErosiveRun saved_tl;
    saved_tl.method = "M-TL";
    saved_tl.params = Json::parse(R"({"k_G":0.0003})");
    ErosiveRun saved_base;
    saved_base.method = "M-SRV";
    ErosiveRun saved_blank;
    // Spaces only, to show that a blank method counts as no saved run, just as a blank page
    // request does.
    saved_blank.method = "   ";

    struct Case {
        const char* what;
        std::optional<ErosiveRun> saved;
        std::optional<Live> live;
        std::optional<ErosiveRequest> chosen;
    } cases[] = {
        {"nothing at all", std::nullopt, std::nullopt, std::nullopt},
        {"only a base-law run", saved_base, std::nullopt, std::nullopt},
        {"only a blank saved method", saved_blank, std::nullopt, std::nullopt},
        {"the saved run, with the design's inputs", saved_tl, std::nullopt,
         ErosiveRequest{"M-TL", saved_tl.params, warm_run()}},
        {"the request wins over the saved run", saved_tl, Live{"M-LR", Json::parse(R"({"beta":53})"), std::nullopt},
         ErosiveRequest{"M-LR", Json::parse(R"({"beta":53})"), std::nullopt}},
        {"empty overrides are none", std::nullopt, Live{"M-LR", Json::object(), warm_run()},
         ErosiveRequest{"M-LR", std::nullopt, warm_run()}},
        {"a blank request leaves the saved run", saved_tl, Live{"  ", std::nullopt, std::nullopt},
         ErosiveRequest{"M-TL", saved_tl.params, warm_run()}},
    };
    for (const Case& c : cases) {
        // A fresh motor for each case, so that no saved run carries over to the next one.
        Motor motor = test_motors::bates_motor();
        motor.erosive_run = c.saved;
        motor.erosive_inputs = warm_run();
        // Equality covers method, params and inputs together, and an empty object is not equal to
        // absent params. That is what makes the "empty overrides are none" case meaningful.
        EXPECT_EQ(flight_erosive_method(motor, c.live), c.chosen) << c.what;
    }
}

// A copy already handed to the flight program with an erosive curve keeps
// its method through every save: a request for another method is not taken.
TEST(FlightErosiveMethod, ThePreviouslySentMethodStays) {
    // Three values of `k_G` mark the source of the params: 0.0003 is the saved run's, 0.0005 the
    // sent file's and 0.0001 the page's. A wrong order of preference shows up as the wrong number.
    ErosiveRun saved_tl;
    saved_tl.method = "M-TL";
    saved_tl.params = Json::parse(R"({"k_G":0.0003})");
    // Sets only the three fields the choice reads; the rest of the copy keeps its defaults.
    const auto sent = [](std::string curve, std::optional<std::string> method, std::optional<Json> params) {
        WrittenFlightMotor w;
        w.curve = std::move(curve);
        w.method = std::move(method);
        w.params = std::move(params);
        return w;
    };
    const Json written_params = Json::parse(R"({"k_G":0.0005})");
    // Neither page request has a run. Expected inputs are thus empty where the page wins and
    // `warm_run()` where the sent method is kept, since that branch takes the design's inputs.
    const Live live_tl{"M-TL", Json::parse(R"({"k_G":0.0001})"), std::nullopt};
    const Live live_lr{"M-LR", Json::parse(R"({"beta":53})"), std::nullopt};

    // `written` joins the saved run and the request here. For example, "M-LR" sent without params
    // beside a saved "M-TL" run gives "M-LR" with no params: 0.0003 belongs to the other method
    // and must not be borrowed.
    struct Case {
        const char* what;
        std::optional<ErosiveRun> saved;
        std::optional<Live> live;
        std::optional<WrittenFlightMotor> written;
        std::optional<ErosiveRequest> chosen;
    } cases[] = {
        {"another method asked: the sent one, with the file's params", saved_tl, live_lr,
         sent("erosive", "M-TL", written_params), ErosiveRequest{"M-TL", written_params, warm_run()}},
        {"the same method asked: the request", saved_tl, live_tl, sent("erosive", "M-TL", written_params),
         ErosiveRequest{"M-TL", live_tl.overrides, std::nullopt}},
        {"an empty object the file kept is the file's", std::nullopt, std::nullopt,
         sent("erosive", "M-TL", Json::object()), ErosiveRequest{"M-TL", Json::object(), warm_run()}},
        {"no params in the file: the saved run's of the same method", saved_tl, std::nullopt,
         sent("erosive", "M-TL", std::nullopt), ErosiveRequest{"M-TL", saved_tl.params, warm_run()}},
        {"no params in the file and a saved run of another method", saved_tl, std::nullopt,
         sent("erosive", "M-LR", std::nullopt), ErosiveRequest{"M-LR", std::nullopt, warm_run()}},
        {"a standard copy names no method", saved_tl, live_lr, sent("standard", std::nullopt, std::nullopt),
         ErosiveRequest{"M-LR", live_lr.overrides, std::nullopt}},
        {"an erosive copy without a method", std::nullopt, std::nullopt, sent("erosive", std::nullopt, std::nullopt),
         std::nullopt},
    };
    // The sent copy is passed explicitly; the table before this one leaves that argument at its
    // default, which means no copy was sent.
    for (const Case& c : cases) {
        Motor motor = test_motors::bates_motor();
        motor.erosive_run = c.saved;
        motor.erosive_inputs = warm_run();
        EXPECT_EQ(flight_erosive_method(motor, c.live, c.written), c.chosen) << c.what;
    }
}

}  // namespace
}  // namespace ketterly
