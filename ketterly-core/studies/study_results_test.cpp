#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ballistics/test_motors.hpp"
#include "design/motor_json.hpp"
#include "json/write.hpp"
#include "studies/study_results.hpp"

namespace ketterly {
namespace {

TEST(StudyPointWriter, StoppedPointAndCurveError) {
    StudyPoint stopped = failed_point({0.5, std::nan("")}, "Stopped.");
    EXPECT_EQ(study_point_json_text(stopped),
              R"({"values":[0.5,null],"ok":false,"feasible":false,"error":"Stopped.","score":null,)"
              R"("violation":null,"summary":null,"erosive":false,"start_thrust":0.0,"peak_eps":1.0,"stack_length":0.0})");

    StudyPoint curve = stopped;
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
    r.history = {r.best, r.best};
    r.stopped = true;
    r.draft_feasible = true;
    const std::string point = study_point_json_text(r.best);
    EXPECT_EQ(optimize_result_json_text(r), R"({"best":)" + point + R"(,"motor":)" + write_motor_compact(r.motor) +
                                                R"(,"history":[)" + point + "," + point +
                                                R"(],"evaluations":2,"stopped":true,"draft_feasible":true})");
    r.standard = SimSummary{};
    r.finish_note = "Done.";
    const std::string text = optimize_result_json_text(r);
    const std::string summary = to_compact(write_sim_summary(SimSummary{}));
    EXPECT_NE(text.find(R"("stopped":true,"standard":)" + summary + R"(,"finish_note":"Done.","draft_feasible":true})"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("with_erosion"), std::string::npos);
}

}  // namespace
}  // namespace ketterly
