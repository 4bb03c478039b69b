/*
 * Compares the JSON texts of points and search results with expected texts, mostly to fix member
 * order and which members are null or left out. The last test takes in the trade-off and flux
 * taper answers too, since they also contain a design.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ballistics/test_motors.hpp"
#include "design/motor_json.hpp"
#include "json/write.hpp"
#include "studies/flux_taper.hpp"
#include "studies/study_results.hpp"
#include "studies/tradeoff.hpp"

namespace ketterly {
namespace {

TEST(StudyPointWriter, StoppedPointAndCurveError) {
    // The NaN among the values must become null in its place, so that later values keep their
    // positions.
    StudyPoint stopped = failed_point({0.5, std::nan("")}, "Stopped.");
    EXPECT_EQ(study_point_json_text(stopped),
              R"({"values":[0.5,null],"ok":false,"feasible":false,"error":"Stopped.","score":null,)"
              R"("violation":null,"summary":null,"erosive":false,"start_thrust":0.0,"peak_eps":1.0,"stack_length":0.0})");

    StudyPoint curve = stopped;
    // An optional that holds NaN is not empty, so the member appears as null. The closing brace in
    // the searched text shows that it comes last.
    curve.curve_error = std::nan("");
    const std::string text = study_point_json_text(curve);
    EXPECT_NE(text.find(R"("stack_length":0.0,"curve_error":null})"), std::string::npos) << text;

    StudyPoint ok = stopped;
    ok.ok = true;
    ok.error.reset();
    ok.summary = SimSummary{};
    ok.curve_error = 0.25;
    const std::string ok_text = study_point_json_text(ok);
    EXPECT_NE(ok_text.find(R"("error":null,)"), std::string::npos) << ok_text;
    EXPECT_NE(ok_text.find(R"("summary":)" + to_compact(write_sim_summary(SimSummary{}))), std::string::npos);
    EXPECT_NE(ok_text.find(R"("curve_error":0.25})"), std::string::npos) << ok_text;
}

TEST(OptimizeResultWriter, MembersAndOmissions) {
    OptimizeResult r;
    r.best = failed_point({1.0}, "x");
    r.motor = test_motors::bates_motor(1);
    // The whole text is compared, which also shows that the three optional members are missing.
    // Two history entries must give 2 evaluations.
    r.history = {r.best, r.best};
    r.stopped = true;
    r.draft_feasible = true;
    const std::string point = study_point_json_text(r.best);
    EXPECT_EQ(optimize_result_json_text(r), R"({"best":)" + point + R"(,"motor":)" + write_motor_compact(r.motor) +
                                                R"(,"history":[)" + point + "," + point +
                                                R"(],"evaluations":2,"stopped":true,"draft_feasible":true})");
    // With two of the three set, the third must still be missing, so each is left out on its own.
    r.standard = SimSummary{};
    r.finish_note = "Done.";
    const std::string text = optimize_result_json_text(r);
    const std::string summary = to_compact(write_sim_summary(SimSummary{}));
    EXPECT_NE(text.find(R"("stopped":true,"standard":)" + summary + R"(,"finish_note":"Done.","draft_feasible":true})"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("with_erosion"), std::string::npos);
}

// Every study answer that carries a design writes that design's research
// results in their own number form, as the design's own text does.
TEST(StudyAnswerWriters, DesignsKeepTheirResearchNumberForm) {
    Motor motor = test_motors::bates_motor(1);
    ResearchResult bench;
    bench.label = "Bench";
    // The values are large and small enough to be written with an exponent, where number forms
    // differ.
    bench.thrust = {{0.0, 1e16}, {1e-6, 2.5e20}};
    motor.research = {bench};
    const std::string design = write_motor_compact(motor);
    // Fixes the expected form first, because the answers below are compared with this text and
    // would otherwise only be shown to agree with it.
    ASSERT_NE(design.find(R"("thrust":[[0.0,1e16],[1e-6,2.5e20]])"), std::string::npos) << design;

    OptimizeResult optimized;
    optimized.best = failed_point({1.0}, "x");
    optimized.motor = motor;
    const TradeoffPoint level{std::nullopt, optimized.best, motor, false};
    FluxTaperResult taper;
    taper.motor = motor;
    const std::pair<const char*, std::string> answers[] = {
        {"optimize", optimize_result_json_text(optimized)},
        {"trade-off", tradeoff_json_text({level}, 3, false)},
        {"flux taper", flux_taper_json_text(taper)},
    };
    for (const auto& [study, text] : answers) {
        EXPECT_NE(text.find(R"("motor":)" + design), std::string::npos) << study << ": " << text;
        // An exponent with a plus sign, as in 1e+16, would mean that the design went through the
        // general number form.
        EXPECT_EQ(text.find("e+"), std::string::npos) << study << ": " << text;
    }
}

}  // namespace
}  // namespace ketterly
