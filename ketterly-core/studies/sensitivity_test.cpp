/*
 * Checks the sensitivity study from request to written answer: the reader, the six changes, then
 * whole runs on draft-resolution designs. Rows are addressed by index, so the tests rely on the
 * fixed case order, in which row 2 is rate_up and row 3 is rate_down. Erosion is mostly stood in
 * for by small runners that count or fail their predictions, which lets each path through the
 * study be forced. The last test uses the erosive prediction itself and pins the written text by
 * length and hash.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string_view>

#include "ballistics/test_motors.hpp"
#include "design/design_id.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "studies/study_fakes.hpp"
#include "studies/sensitivity.hpp"
#include "support/bit_hash_test_support.hpp"

namespace ketterly {
namespace {

using study_fakes::parsed;

// The defaults repeat those of SensitivityRequest, so request_of() is the study a page gets when
// it sends only a motor.
SensitivityRequest request_of(double throat_delta = 0.000127, double rate_delta = 0.05) {
    SensitivityRequest r;
    r.motor = test_motors::bates_motor(2);
    r.motor.limits.resolution = Resolution::draft;
    r.throat_delta = throat_delta;
    r.rate_delta = rate_delta;
    return r;
}

// Comparing the written form covers each member the study answers with, down to the last digit.
std::string text_of(const SensitivityResult& r) { return to_compact(write_sensitivity_result(r)); }

TEST(SensitivityRequestReader, DefaultsAndRefusals) {
    // A request may also come as an array read by position, in the order of the record's shape.
    // Only the motor is given here, so the two deltas take their defaults and erosive stays empty.
    Json only_motor = Json::array({motor_to_value(test_motors::bates_motor(2))});
    auto r = read_sensitivity_request(only_motor);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->throat_delta, 0.000127);
    EXPECT_EQ(r->rate_delta, 0.05);
    EXPECT_FALSE(r->erosive);

    Json object = parsed(R"({"erosive":null,"throat_delta":1})");
    object["motor"] = only_motor[0];
    auto o = read_sensitivity_request(object);
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->throat_delta, 1.0);
    EXPECT_FALSE(o->erosive);

    // Null stands for an absent erosive spec, which is optional, but a defaulted number refuses
    // it: leaving the key out is the way to get the default.
    object["throat_delta"] = nullptr;
    EXPECT_EQ(read_sensitivity_request(object).error(), "invalid type: null, expected f64");
    EXPECT_EQ(read_sensitivity_request(Json::array()).error(),
              "invalid length 0, expected struct SensitivityRequest with 4 elements");
    Json five = Json::array({only_motor[0], 1, 1, nullptr, 1});
    EXPECT_EQ(read_sensitivity_request(five).error(), "invalid length 5, expected fewer elements in array");
}

TEST(SensitivityCases, Changes) {
    Motor base = test_motors::bates_motor(2);
    // With a throat of 0.001 and a delta of -0.002, the magnitude 0.002 gives 0.003 up and -0.001
    // down, which the floor raises to 0.0001. The rate delta of -0.1 likewise gives factors of 1.1
    // and 0.9.
    base.nozzle.throat_d = 0.001;
    const auto cases = sensitivity_cases(-0.002, -0.1);
    ASSERT_EQ(cases.size(), 6u);
    const char* names[] = {"throat_up", "throat_down", "rate_up", "rate_down", "density_down", "cstar_down"};
    std::vector<Motor> changed;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(cases[i].name, names[i]);
        Motor m = base;
        cases[i].change(m);
        changed.push_back(m);
    }
    EXPECT_DOUBLE_EQ(changed[0].nozzle.throat_d, 0.003);
    EXPECT_EQ(changed[1].nozzle.throat_d, 1e-4);
    EXPECT_DOUBLE_EQ(changed[2].propellant.tabs[0].a, base.propellant.tabs[0].a * 1.1);
    EXPECT_DOUBLE_EQ(changed[3].propellant.tabs[0].a, base.propellant.tabs[0].a * 0.9);
    EXPECT_EQ(changed[3].propellant.tabs[0].n, base.propellant.tabs[0].n);
    EXPECT_DOUBLE_EQ(changed[4].propellant.density, base.propellant.density * 0.97);
    EXPECT_DOUBLE_EQ(changed[5].propellant.cstar_efficiency, base.propellant.cstar_efficiency * 0.97);
    // Untouched grains are what let the study build one burn map and share it among all the cases.
    EXPECT_EQ(changed[5].grains, base.grains);
}

TEST(StudySensitivity, StandardOnly) {
    // An empty runner is enough here: without a spec the study skips the method check and asks for
    // no eroded run.
    auto r = study_sensitivity(request_of(), {});
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->rows.size(), 6u);
    const std::string text = text_of(*r);
    EXPECT_EQ(text.find("base_erosive"), std::string::npos);
    // The opening quote keeps this from matching inside base_erosive, so it looks for the rows'
    // own key.
    EXPECT_EQ(text.find("\"erosive\""), std::string::npos);
    EXPECT_EQ(text.find("\"error\""), std::string::npos);
    EXPECT_GT(r->rows[0].summary->peak_pressure, 0.0);
    // A larger throat lowers the pressure, a faster burn raises it.
    EXPECT_LT(r->rows[0].summary->peak_pressure, r->base.peak_pressure);
    EXPECT_GT(r->rows[2].summary->peak_pressure, r->base.peak_pressure);

    auto negative = study_sensitivity(request_of(-0.000127, -0.05), {});
    ASSERT_TRUE(negative);
    EXPECT_EQ(text_of(*negative), text);

    // A rate delta of zero makes both factors 1.0, so rows 2 and 3 must equal the base to the
    // byte. This also holds the base's run, which sizes its own throat, to the same answer as the
    // cases' evaluation on the held throat.
    auto still = study_sensitivity(request_of(0.000127, 0.0), {});
    ASSERT_TRUE(still);
    const std::string base = to_compact(write_sim_summary(still->base));
    EXPECT_EQ(to_compact(write_sim_summary(*still->rows[2].summary)), base);
    EXPECT_EQ(to_compact(write_sim_summary(*still->rows[3].summary)), base);
}

TEST(StudySensitivity, CaseThatFailsValidation) {
    auto r = study_sensitivity(request_of(0.000127, 1.0), {});  // rate_down makes a = 0
    ASSERT_TRUE(r) << r.error();
    const SensitivityRow& row = r->rows[3];
    EXPECT_FALSE(row.summary);
    EXPECT_EQ(row.error, "The burn rate coefficient a must be above zero.");
    EXPECT_EQ(to_compact(write_sensitivity_row(row)),
              R"({"case":"rate_down","summary":null,"error":"The burn rate coefficient a must be above zero."})");
    // A failed case stays in its own row: rate_up, with a factor of 2.0, still validates and is
    // evaluated.
    EXPECT_TRUE(r->rows[2].summary);
}

TEST(StudySensitivity, ErosiveSpec) {
    // Atomic because the cases go through parallel_map and may call the runner at the same time.
    std::atomic<int> predictions{0};
    SensitivityRequest request = request_of();
    request.erosive = ErosiveSpec{"M-TL", std::nullopt, std::nullopt};

    ErosiveRunner refusing{
        [](const Motor&, const ErosiveSpec&) -> Status { return fail("M-TL needs more inputs."); },
        [&](const Motor&, const BurnMap&, const ErosiveSpec&, const CancelToken*) -> Result<DesignEvaluation> {
            ++predictions;
            return fail("unused");
        }};
    auto refused = study_sensitivity(request, refusing);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "M-TL needs more inputs.");
    // The method check comes before the burn map and every run, so a refusal there costs no
    // prediction.
    EXPECT_EQ(predictions, 0);

    // The base design's erosive run fails, the cases' run: the table is made.
    const double base_density = request.motor.propellant.density;
    // The base is recognised by the four values the cases change: density, c* efficiency, tabs and
    // throat. Each case moves one of them and so gets past the test. The throat comparison needs a
    // design whose held throat equals the one in the request.
    ErosiveRunner failing_base{[](const Motor&, const ErosiveSpec&) -> Status { return {}; },
                               [&](const Motor& m, const BurnMap&, const ErosiveSpec&,
                                   const CancelToken*) -> Result<DesignEvaluation> {
                                   ++predictions;
                                   if (m.propellant.density == base_density && m.propellant.cstar_efficiency ==
                                                                                    request.motor.propellant.cstar_efficiency &&
                                       m.propellant.tabs == request.motor.propellant.tabs &&
                                       m.nozzle.throat_d == request.motor.nozzle.throat_d)
                                       return fail("The pressure ran away.");
                                   DesignEvaluation e;
                                   e.summary.peak_pressure = 1.0;
                                   return e;
                               }};
    auto r = study_sensitivity(request, failing_base);
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->base_erosive);
    EXPECT_EQ(r->rows.size(), 6u);
    // One prediction for the base and one for each of the six cases.
    EXPECT_EQ(predictions, 7);
    for (const auto& row : r->rows) {
        EXPECT_TRUE(row.erosive) << row.case_name;
        // A row's error speaks for the standard model alone; a failed eroded run only leaves the
        // row's erosive member out.
        EXPECT_FALSE(row.error);
    }

    // Not one design runs with erosion: the method cannot be used on this
    // design, and the study is refused with the base design's sentence.
    predictions = 0;
    ErosiveRunner failing{
        [](const Motor&, const ErosiveSpec&) -> Status { return {}; },
        [&](const Motor&, const BurnMap&, const ErosiveSpec&, const CancelToken*) -> Result<DesignEvaluation> {
            ++predictions;
            return fail("M-TL: not recorded: G_th, k_G");
        }};
    auto none = study_sensitivity(request, failing);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "M-TL: not recorded: G_th, k_G");

    ErosiveRunner running{
        [](const Motor&, const ErosiveSpec&) -> Status { return {}; },
        [](const Motor&, const BurnMap&, const ErosiveSpec&, const CancelToken*) -> Result<DesignEvaluation> {
            DesignEvaluation e;
            e.summary.peak_pressure = 1.0;
            e.peak_eps = 1.3;
            return e;
        }};
    auto eroded = study_sensitivity(request, running);
    ASSERT_TRUE(eroded) << eroded.error();
    ASSERT_TRUE(eroded->base_erosive);
    // The runner's own figure of 1.0 shows that the eroded summary comes from it and not from the
    // standard run.
    for (const auto& row : eroded->rows) EXPECT_EQ(row.erosive->peak_pressure, 1.0);
    EXPECT_NE(text_of(*eroded).find("\"base_erosive\":"), std::string::npos);
}

// Every answer of the study held by length and hash, over the ways a throat
// is sized and eroded and with the erosive prediction itself: work on how the
// study runs its designs must leave every byte as it was. A deliberate change
// of results updates these figures.
TEST(StudySensitivity, AnswersAsBefore) {
    struct Case {
        const char* name;
        SensitivityRequest request;
        size_t size;
        uint64_t hash;
    };
    // The study turns each of these sizings into a fixed throat after the base run, so the cases
    // fly the diameter that run found.
    const auto sized = [](ThroatSizingMode mode, double value) {
        SensitivityRequest r = request_of();
        r.motor.nozzle.sizing = ThroatSizing{mode, value};
        return r;
    };
    SensitivityRequest measured = sized(ThroatSizingMode::peak_kn, 300.0);
    measured.motor.nozzle.erosion = ThroatErosion{ThroatErosionMode::measured, 0.0112};
    // The one entry with a spec: its base and rows each carry a second summary, hence a text about
    // twice as long.
    SensitivityRequest eroding = request_of();
    eroding.motor = test_motors::tl_bates_motor();
    eroding.motor.limits.resolution = Resolution::draft;
    eroding.erosive = ErosiveSpec{"M-TL", std::nullopt, std::nullopt};
    const Case cases[] = {
        {"fixed", request_of(), 5286, 3493999562810972581ull},
        {"initial Kn", sized(ThroatSizingMode::initial_kn, 250.0), 5372, 7847118384040838433ull},
        {"peak Kn, measured erosion", measured, 5418, 6031189910526547847ull},
        {"peak pressure", sized(ThroatSizingMode::peak_pressure, 5e6), 5429, 8802995009496689653ull},
        {"M-TL", eroding, 10448, 2177791458700680028ull},
    };
    for (const Case& c : cases) {
        auto r = study_sensitivity(c.request, erosive_prediction_runner());
        // A refusal is hashed as text too, so it shows up as a mismatch with its reason printed.
        const std::string text = r ? text_of(*r) : "refused: " + r.error();
        BitHash hash;
        hash.add(std::string_view(text));
        EXPECT_EQ(text.size(), c.size) << c.name;
        // On a mismatch the message gives the new length and hash in the form the table above
        // takes.
        EXPECT_EQ(hash.value, c.hash) << c.name << ": {" << text.size() << ", " << hash.value << "ull} "
                                      << text.substr(0, 200);
    }
}

}  // namespace
}  // namespace ketterly
