// The loop of reference test motors end to end: a reference motor sized and
// its test plans filed, firings of it written as the test-stand program
// writes them, loaded back, and a calibration that recovers the constant the
// firings were made with.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "design/motor_json.hpp"
#include "erosive/gather_inputs.hpp"
#include "fitting/fired_reference_motor.hpp"
#include "fitting/fitting_fixtures.hpp"
#include "fitting/fitting_test_support.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "propellant/propellant_json.hpp"
#include "support/read_file.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// One set of hardware limits serves both the reference request and the later calibration call, so
// the motor is sized and fitted against the same grain diameter, case rating and gap.
Json own_hardware() {
    return Json{{"grain_od_m", 0.05},   {"max_grain_len_m", 0.6}, {"case_rating_pa", 1e7},
                {"safety_factor", 1.5}, {"segment_gap_m", 0.003}, {"drill_increment_m", 0.0001}};
}

struct ReferenceCalibration : testing_support::ScriptedRouterTest {
    // Unwraps a command's answer. The check is EXPECT because GoogleTest's ASSERT macros only work
    // in functions returning void. A failed command therefore yields a null Json, which has size
    // 0, and the size assertions after the save and load calls stop the test there.
    Json value(CommandAnswer a) {
        EXPECT_TRUE(a.ok()) << a.error_text();
        return a.ok() ? *parse_json(a.take_json_text()) : Json();
    }

    // A firing folder as Tamsel leaves it: the trace, its record and the plan
    // it was fired to.
    fs::path write_firing(const fs::path& plan_path, const SelectedFiring& firing) {
        // The firing id names the folder, so ids must differ between firings: copy_file without
        // options throws when test-plan.json already exists.
        const fs::path folder = documents / "Brennock" / "Firings" / "C-1" / firing.id;
        fs::create_directories(folder);
        fs::copy_file(plan_path, folder / "test-plan.json");
        std::ofstream samples(folder / "samples.csv");
        samples << "t_s,P_head_Pa\n";
        char line[64];
        for (size_t i = 0; i < firing.p_head.size(); ++i) {
            // Time is the sample index times dt, so sample 5 at 0.001 s is written as 0.005000.
            // Pressure keeps nine significant digits, enough that rounding does not disturb the
            // fit.
            std::snprintf(line, sizeof line, "%.6f,%.9g\n", static_cast<double>(i) * firing.dt, firing.p_head[i]);
            samples << line;
        }
        // The plan is read back only for its design and nozzle ids, which the evidence record must
        // name as the plan does.
        const TestPlan plan = *read_test_plan_file("plan", *read_whole_file(plan_path));
        // The stream is a temporary, so the record is flushed and closed at the end of this
        // statement.
        std::ofstream(folder / "samples.evidence.json")
            << R"({"schema":"brennock.erosive","schema_version":2,"test_id":"TAM-)" << firing.id
            << R"(","test_number":")" << firing.id
            << R"(","test_type":"erosive_characterization","provenance":"synthetic","sample_rate_hz":1000,)"
            << R"("reference_design":{"design_id":")" << plan.design_id << R"(","nozzle":")" << plan.nozzle_id
            << R"("},"conditions":{"p_amb_Pa":101325}})";
        // The sample file is closed when `samples` goes out of scope on return, so its rows are on
        // disk before the caller loads the path.
        return folder / "samples.csv";
    }
};

TEST_F(ReferenceCalibration, FiringsOfTheFiledPlansCalibrateToTheConstantTheyWereMadeWith) {
    const Motor design = fitting_test_support::erosive_design();
    const Json propellant = to_value(write_propellant(design.propellant));
    // The same request goes to both commands below, so the filed plans describe the instance just
    // checked. Its two target pressures, 3 and 5 MPa, are expected to give two nozzles.
    const Json request{{"design", "REF-EB-50-HI"}, {"hardware", own_hardware()}, {"targets", {3.0e6, 5.0e6}}};
    const Json instance = value(call("reference_instance", {{"propellant", propellant}, {"request", request}}));
    ASSERT_EQ(instance["nozzles"].size(), 2u) << instance.dump();
    const Json saved =
        value(call("save_test_plans", {{"propellant", propellant}, {"request", request}, {"campaign", "C-1"}}));
    ASSERT_EQ(saved.size(), 2u) << saved.dump();

    // Each nozzle fired as Lenoir-Robillard predicts it with beta = 120.
    const ErosiveModel& lr = lenoir_robillard_model();
    // This is the value the fit has to find again. It shapes the pressures written below and is
    // not among the arguments passed to the calibration.
    const ParamValues truth{{{"beta", 120.0}}, {}};
    // Gathered from the design's propellant without a run, matching the null `run` given to the
    // calibration, so prediction and fit start from the same inputs.
    const ModelInputs inputs = gather_method_inputs(design.propellant, std::nullopt).inputs;
    std::vector<std::string> paths;
    for (const Json& path : saved) {
        const fs::path plan_path = path.get<std::string>();
        const TestPlan plan = *read_test_plan_file("plan", *read_whole_file(plan_path));
        // The fired motor is rebuilt from the filed plan rather than taken from the design, so
        // geometry lost in writing or reading a plan would show up in the fit.
        auto fired = motor_from_plan(plan, design.propellant);
        ASSERT_TRUE(fired) << fired.error();
        const SelectedFiring firing =
            fitting_fixtures::predicted_firing(*fired, lr, truth, "T-" + plan.nozzle_id, 0.001, inputs);
        paths.push_back(write_firing(plan_path, firing).string());
    }

    const Json traces = value(call("load_traces", {{"paths", paths}}));
    ASSERT_EQ(traces.size(), 2u) << traces.dump();
    const Json args{{"motor", *parse_json(write_motor_compact(design))},
                    {"method", "M-LR"},
                    {"traces", traces},
                    {"run", nullptr},
                    {"hardware", own_hardware()}};
    const Json fit = value(call("calibrate_erosive", args));
    ASSERT_TRUE(fit.is_object());
    // Five percent of 120 is 6, so a fitted beta from 114 to 126 passes.
    EXPECT_NEAR(fit["params"]["beta"].get<double>(), 120.0, 0.05 * 120.0) << fit.dump();
    // The names are the firing ids made above, "T-" plus the nozzle id, in the order the plans
    // were saved.
    EXPECT_EQ(fit["tests"], Json::parse(R"(["T-N1","T-N2"])"));
    // Both motors came from the plans published with the firings.
    std::vector<std::string> from_plans;
    // The notes are matched on a phrase, and two matches are needed, one for each firing.
    for (const Json& note : fit["notes"])
        if (note.get<std::string>().find("built from the test plan published with the firing") != std::string::npos)
            from_plans.push_back(note.get<std::string>());
    EXPECT_EQ(from_plans.size(), 2u) << fit["notes"].dump();
}

}  // namespace
}  // namespace ketterly
