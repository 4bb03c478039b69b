/*
 * Checks the validation of an erosive burning model from its smallest parts up to the finished
 * report: the error of one trace against a predicted curve, the early window, the cautions and
 * refusals, and then whole runs of validate_erosive_model. The small tests use flat traces and
 * flat predictions, so the expected errors are exact. The whole runs use firings that the model
 * itself predicted, so a correct validation finds no error in them. The last tests watch how soon
 * a stop takes effect and hold whole reports by length and hash.
 */
#include "fitting/validation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

#include "firings/validation_report_json.hpp"
#include "fitting/fitting_fixtures.hpp"
#include "support/bit_hash_test_support.hpp"

namespace ketterly {
namespace {

using fitting_fixtures::erosive_motor;
using fitting_fixtures::knsb_inputs;
using fitting_fixtures::predicted_firing;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A flat trace sampled each millisecond. Since each sample has the same pressure, the measured
// peak does not depend on which samples a window takes in.
SelectedFiring measured_at(double p, size_t samples = 30) {
    SelectedFiring f;
    f.id = "T1";
    f.dt = 0.001;
    f.p_amb = 0.0;
    f.p_head.assign(samples, p);
    return f;
}

// Gives steps of 1 ms with only their length and pressure filled in, so 5 of them describe a burn
// that ends at 0.005 s.
std::vector<PredictionStep> steps_at(double p, int count) {
    std::vector<PredictionStep> steps(static_cast<size_t>(count));
    for (auto& s : steps) {
        s.dt = 0.001;
        s.pressure = p;
    }
    return steps;
}

TEST(Validation, PeakErrorAgainstTheTolerance) {
    const SelectedFiring f = measured_at(100e3);
    const auto steps = steps_at(110e3, 40);
    // The 40 steps reach 0.040 s while the last sample lies at 0.029 s, so the ambient pressure
    // given here never enters the comparison.
    const PredictedCurve curve(steps, 101325.0);
    const TraceWindow window{0, 29};
    struct Case {
        double tolerance;
        bool pass;
    };
    // 110 kPa predicted against 100 kPa measured is an error of exactly 10 %. A tolerance of 10.0
    // passes it and 9.99 does not, so the limit itself counts as a pass.
    for (const Case c : {Case{10.0, true}, Case{9.99, false}}) {
        const TestValidation row = compare_with_trace(f, window, curve, c.tolerance);
        EXPECT_EQ(row.peak_error_pc, 10.0);
        EXPECT_EQ(row.pass, c.pass) << c.tolerance;
        EXPECT_EQ(row.samples, 30u);
        // Both ends of the window are samples in it: indices 0 to 29 are 30 samples but 29
        // intervals, which puts the end at 0.029 s.
        EXPECT_EQ(row.window_s, (NumberPair{0.0, 29 * 0.001}));
    }
    // A measured peak of 0 is no error.
    const TestValidation zero = compare_with_trace(measured_at(0.0), window, curve, 10.0);
    // The prediction still peaks at 110 kPa here. A percentage of a zero peak would be a division
    // by zero, so the row has to give 0 instead of an infinity, which could not pass.
    EXPECT_EQ(zero.peak_error_pc, 0.0);
    EXPECT_TRUE(zero.pass);
}

TEST(Validation, PastThePredictedBurnTheMotorsAmbientStands) {
    const auto steps = steps_at(2e6, 5);
    const PredictedCurve curve(steps, 90000.0);
    EXPECT_EQ(curve.at(0.0), 2e6);
    // The moment at which the last step ends, 5 times 0.001 s, still belongs to the burn. Just
    // after it, and before time 0, the curve answers with the ambient pressure it was given.
    EXPECT_EQ(curve.at(0.005), 2e6);
    EXPECT_EQ(curve.at(0.0051), 90000.0);
    EXPECT_EQ(curve.at(-0.001), 90000.0);
    const std::vector<PredictionStep> none;
    // With no steps there is no burn at all, so even time 0 gives the ambient pressure and nothing
    // is read from the empty list.
    EXPECT_EQ(PredictedCurve(none, 5.0).at(0.0), 5.0);
}

TEST(Validation, TheEarlyWindowHoldsAtLeastTwentyOneSamples) {
    struct Case {
        TraceWindow burn;
        size_t samples;
        double t_end;
        TraceWindow expected;
    };
    // The first sample stays where the burn starts and the last one moves. An end at 0.002 s is 2
    // samples on, which the minimum raises to 20, so 10 becomes 30. The burn's last sample and the
    // trace's last index cap the result: a trace of 25 samples stops it at 24, even though that
    // leaves fewer than 21.
    const Case cases[] = {
        {{10, 200}, 300, 0.002, {10, 30}},    // ends early: still 21 samples
        {{10, 200}, 25, 0.002, {10, 24}},     // the trace ends first
        {{10, 200}, 300, 0.05, {10, 60}},     // ceil(0.05 / 0.001) samples on
        {{10, 40}, 300, 0.05, {10, 40}},      // no later than the burn
        {{10, 200}, 300, nan, {10, 30}},      // not a number counts as 0
        {{10, 200}, 300, 1e300, {10, 200}},   // held at the largest count
    };
    for (const Case& c : cases) {
        const TraceWindow w = early_window(c.burn, c.samples, c.t_end, 0.001);
        EXPECT_EQ(w.first, c.expected.first);
        EXPECT_EQ(w.last, c.expected.last) << c.t_end;
    }
}

TEST(Validation, OneWindowIsSaidForTheWholeReport) {
    const auto rows_ending = [](std::vector<double> ends) {
        std::vector<TestValidation> rows;
        for (double end : ends) rows.push_back(TestValidation{.window_s = {0.0, end}});
        return rows;
    };
    const std::string where =
        "where the predicted port-to-throat ratio passes 3 or 40% of the web is burned (21 samples at least)";
    const std::string later = ". Later in the burn every model agrees, so including it would make any model look validated.";
    struct Case {
        std::vector<double> ends;
        std::string caution;
    };
    // Ends are compared as they are printed, with three decimals: 0.1321 and 0.1324 both read
    // 0.132, so the sentence names one end. Ends that print differently give the smallest and the
    // largest, whatever order the rows come in.
    const Case cases[] = {
        {{0.132}, "Compared over the early, erosive window only: from ignition to 0.132 s, " + where + later},
        {{0.1321, 0.1324}, "Compared over the early, erosive window only: from ignition to 0.132 s, " + where + later},
        {{0.132, 0.020, 0.05},
         "Compared over the early, erosive window only: from ignition to " + where +
             ", which is 0.020 s to 0.132 s depending on the firing" + later},
    };
    for (const Case& c : cases) EXPECT_EQ(compared_window_caution(rows_ending(c.ends)), c.caution);
}

TEST(Validation, ToleranceFallsBackToTen) {
    // Zero, a negative number, NaN and no value at all are treated alike, so a tolerance that
    // nothing could sensibly meet does not reach the comparison.
    for (std::optional<double> given : {std::optional<double>{0.0}, std::optional<double>{-5.0},
                                        std::optional<double>{nan}, std::optional<double>{}})
        EXPECT_EQ(validation_tolerance(given), 10.0);
    EXPECT_EQ(validation_tolerance(12.5), 12.5);
}

TEST(Validation, SampleIntervalAndRateAreCheckedFirst) {
    SelectedFiring slow = measured_at(1e6);
    slow.dt = 0.002;
    SelectedFiring at_990 = measured_at(1e6);
    at_990.dt = 1.0 / 990.0;
    struct Case {
        double dt;
        std::optional<std::string> refusal;
    };
    const std::string slow_text =
        "T1 was recorded at 500 samples a second per channel, and a validation needs at least 1000: the early erosive "
        "part of a small motor's burn lasts a few tenths of a second, which leaves too few samples to compare. Record "
        "erosive firings on a faster logger.";
    // The check leaves some slack under the 1000 samples a second its sentence names: 990 a second
    // is accepted, while 0.002 s, which is 500 a second, is refused. Zero, negative and NaN
    // intervals get their own sentence, since no rate can be worked out from them.
    const Case cases[] = {{0.002, slow_text},
                          {1.0 / 990.0, std::nullopt},
                          {0.0, "T1: the trace has no sample interval."},
                          {-0.001, "T1: the trace has no sample interval."},
                          {nan, "T1: the trace has no sample interval."}};
    for (const Case& c : cases) {
        SelectedFiring f = measured_at(1e6);
        f.dt = c.dt;
        EXPECT_EQ(check_validation_sample_rate({f}), c.refusal) << c.dt;
        // For the refused intervals the whole validation has to return the same sentence as the
        // check, unchanged.
        if (c.refusal) {
            auto report = validate_erosive_model(mukunda_paul_model(), false, knsb_inputs(), {f}, 10.0);
            ASSERT_FALSE(report.ok());
            EXPECT_EQ(report.error(), *c.refusal);
        }
    }
}

TEST(Validation, MethodRefusalsAndNoFirings) {
    const SelectedFiring f = measured_at(1e6);
    auto king = validate_erosive_model(king_model(), false, knsb_inputs(), {f}, 10.0);
    ASSERT_FALSE(king.ok());
    EXPECT_TRUE(king.error().starts_with("M-KG computes nothing in Ketterly, so there is no prediction to compare. "));
    // The sentence ends in the summary of the model's own descriptor, so a reworded summary
    // carries through to the refusal.
    EXPECT_TRUE(king.error().ends_with(std::string(king_descriptor().summary)));
    auto lr = validate_erosive_model(lenoir_robillard_model(), true, knsb_inputs(), {f}, 10.0);
    ASSERT_FALSE(lr.ok());
    EXPECT_TRUE(lr.error().starts_with("M-LR is calibrated, not validated:"));
    // An empty list is refused, as a report without rows would have nothing in it that could fail.
    auto none = validate_erosive_model(mukunda_paul_model(), false, knsb_inputs(), {}, 10.0);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "A validation needs at least one erosive firing to compare against.");
}

TEST(Validation, AReportOfTwoFiringsThatReadsBack) {
    const ErosiveModel& mp = mukunda_paul_model();
    SelectedFiring a = predicted_firing(erosive_motor(0.0115), mp, {}, "A");
    SelectedFiring b = predicted_firing(erosive_motor(0.0135), mp, {}, "B");
    a.provenance = ProvenanceKind::measured;
    auto report = validate_erosive_model(mp, false, knsb_inputs(), {a, b}, 10.0);
    ASSERT_TRUE(report.ok()) << report.error();
    ASSERT_EQ(report->per_test.size(), 2u);
    // The firings were made by the method itself, so the peaks agree.
    for (const auto& row : report->per_test) {
        EXPECT_NEAR(row.peak_error_pc, 0.0, 1e-9);
        EXPECT_TRUE(row.pass);
        EXPECT_GE(row.samples, 21u);
    }
    EXPECT_TRUE(report->validated);
    // Marking A as measured is not enough to make the report measured while B keeps the provenance
    // its fixture gave it.
    EXPECT_EQ(report->provenance, ProvenanceKind::synthetic);
    EXPECT_EQ(report->window, "early_erosive");
    EXPECT_EQ(report->params_used.at("g_th"), 35.0);
    // The cautions are counted and not just looked for, because one added per firing would show up
    // here as 2.
    size_t synthetic = 0, windows = 0;
    for (const auto& c : report->cautions) {
        synthetic += c.starts_with("The firings are synthetic") ? 1 : 0;
        windows += c.starts_with("Compared over the early, erosive window only") ? 1 : 0;
    }
    EXPECT_EQ(synthetic, 1u);
    // The two motors' windows end apart, and the report still names one window.
    EXPECT_EQ(windows, 1u);
    EXPECT_EQ(report->cautions.front(), compared_window_caution(report->per_test));
    // The report goes through text and back, so the equality below also requires that each number
    // survives being printed and parsed.
    auto back = read_validation_report(Json::parse(write_validation_report(*report).dump()));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, *report);
}

// A stop asked for while a firing is being predicted ends that firing's march
// within its first step, and no firing is compared after it.
TEST(Validation, AStopDuringAFiringEndsItsMarchAndComparesNoFurtherFiring) {
    const ErosiveModel& mp = mukunda_paul_model();
    const std::vector<SelectedFiring> firings{predicted_firing(erosive_motor(0.0115), mp, {}, "A"),
                                              predicted_firing(erosive_motor(0.0135), mp, {}, "B")};
    CancelToken stop;
    // This model is handed the stop token, and the one named alone further down is not. Both count
    // their calls in ratios, which makes the two marches comparable.
    fitting_fixtures::CountingModel stopping(mp, &stop);
    int compared = 0;
    auto report = validate_erosive_model(stopping, false, knsb_inputs(), firings, 10.0, &stop, [&] { ++compared; });
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.error(), kValidationStoppedText);
    EXPECT_EQ(compared, 0);

    // The stations of the first step of the first firing's march, and no more.
    fitting_fixtures::CountingModel alone(mp);
    auto map = motor_burn_map(firings[0].motor);
    ASSERT_TRUE(map.ok()) << map.error();
    auto whole = march_erosive_burn(firings[0].motor, **map, alone, prediction_settings_for_fit("M-MP", {}, knsb_inputs()));
    ASSERT_TRUE(whole.ok()) << whole.error();
    ASSERT_GT(whole->steps.size(), 10u);
    // An upper bound for the first step: one evaluation per slice for each of its passes, and one
    // round more. With 3 passes and 50 slices that is 4 times 50, or 200.
    const auto first_step = static_cast<int>((whole->steps[0].passes + 1) * (*map)->slices.size());
    // A count above zero shows that the stop came during the march and not before it began.
    EXPECT_GT(stopping.ratios.load(), 0);
    EXPECT_LE(stopping.ratios.load(), first_step);
    // A full march costs more than ten times the bound, so staying under the bound cannot be
    // mistaken for a march that ran to its end.
    EXPECT_LT(first_step * 10, alone.ratios.load());
}

// Reports held by length and hash, for motors with fixed and sized throats:
// work on how a validation runs its motors must leave every byte of the
// report as it was. A deliberate change of results updates these figures.
TEST(Validation, ReportsAnswerAsBefore) {
    const ErosiveModel& mp = mukunda_paul_model();
    Motor sized = erosive_motor(0.0);
    sized.nozzle.sizing = ThroatSizing{ThroatSizingMode::peak_kn, 350.0};
    const SelectedFiring a = predicted_firing(erosive_motor(0.0115), mp, {}, "A");
    const SelectedFiring b = predicted_firing(erosive_motor(0.0135), mp, {}, "B");
    // Fired at a lower burn rate than the method predicts: the peaks differ.
    Motor slower = sized;
    slower.propellant.tabs[0].a *= 0.9;
    SelectedFiring s = predicted_firing(slower, mp, {}, "S");
    // The firing was made with the slower propellant, but the validation predicts from the motor
    // it carries. Putting the nominal motor back after the prediction is what makes the two curves
    // differ.
    s.motor = sized;
    struct Case {
        const char* name;
        std::vector<SelectedFiring> firings;
        size_t size;
        uint64_t hash;
    };
    const Case cases[] = {
        {"fixed throats", {a, b}, 1388, 12950223101426868187ull},
        {"sized throat", {a, s}, 1438, 5625803059310164769ull},
    };
    for (const Case& c : cases) {
        auto report = validate_erosive_model(mp, false, knsb_inputs(), c.firings, 10.0);
        // A refusal becomes the text under test, so it fails on length and hash and does not read
        // a report that is not there.
        const std::string text = report ? write_validation_report(*report).dump() : "refused: " + report.error();
        BitHash hash;
        hash.add(std::string_view(text));
        EXPECT_EQ(text.size(), c.size) << c.name;
        // On failure the message prints the length and hash in the form the table above uses.
        EXPECT_EQ(hash.value, c.hash) << c.name << ": {" << text.size() << ", " << hash.value << "ull}";
    }
}

}  // namespace
}  // namespace ketterly
