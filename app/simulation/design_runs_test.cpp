// Every command that runs the open design builds its burn map once and
// marches its standard run once, and a command that follows another on the
// same design takes both over instead of computing them again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ballistics/motor_march.hpp"
#include "ballistics/test_motors.hpp"
#include "burn_map/burn_map.hpp"
#include "design/design_id.hpp"
#include "design/motor_json.hpp"
#include "erosive/erosive_model.hpp"
#include "json/parse.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "router/command_table.hpp"

namespace ketterly {
namespace {

// A saved TL BATES motor whose throat erodes to a measured end diameter (a
// fit of four marches on every sizing), with an erosive run remembered for
// its case loads and a flight export set up.
Motor saved_eroding_motor() {
    Motor m = test_motors::tl_bates_motor();
    m.limits.resolution = Resolution::draft;
    m.nozzle.erosion = {ThroatErosionMode::measured, 0.0095};
    m.id = "ktd_0123456789abcdef01234567";
    m.revision = 2;
    m.erosive_run = ErosiveRun{.method = "M-TL"};
    m.flight_export = FlightExport{};
    m.flight_export->diameter = 0.075;
    m.content_sha256 = compute_design_id(m);
    return m;
}

struct Work {
    size_t maps = 0;
    size_t marches = 0;
};

struct DesignRuns : testing_support::ScriptedRouterTest {
    // The command's handler run on this thread, so that this thread's
    // counters see all of its work.
    Work run_here(const AppHandle& on, const std::string& name, const Json& payload) {
        const CommandEntry* entry = find_command(name);
        EXPECT_TRUE(entry && entry->handler) << name;
        if (!entry || !entry->handler) return {};
        const CommandPayload body{payload};
        auto args = read_command_args(name, entry->args, body);
        EXPECT_TRUE(args.ok()) << name << ": " << (args.ok() ? "" : args.error());
        if (!args) return {};
        answer({});  // a save dialog, where there is one, is cancelled
        const size_t maps = burn_maps_built_on_this_thread(), marches = marches_on_this_thread();
        CommandAnswer answered = entry->handler(CommandCall{name, *args, body, on});
        EXPECT_TRUE(answered.ok()) << name << ": " << answered.error_text();
        return {burn_maps_built_on_this_thread() - maps, marches_on_this_thread() - marches};
    }
};

TEST_F(DesignRuns, EachCommandBuildsOneMapAndASecondCommandBuildsNone) {
    const Motor motor = saved_eroding_motor();
    const Json design = *parse_json(write_motor_compact(motor));
    const Json tl = {{"method", "M-TL"}};
    struct Case {
        const char* command;
        Json payload;
        // Marches the answer needs besides the standard run.
        size_t own_marches;
    };
    const Case cases[] = {
        {"simulate", {{"motor", design}}, 0},
        {"liner_exposure", {{"motor", design}}, 0},
        {"predict_erosive", {{"motor", design}, {"method", "M-TL"}, {"overrides", nullptr}, {"run", nullptr}}, 1},
        {"export_prediction", {{"motor", design}, {"method", "M-TL"}, {"overrides", nullptr}, {"run", nullptr}}, 1},
        {"save_prediction", {{"motor", design}, {"method", "M-TL"}, {"overrides", nullptr}, {"run", nullptr}}, 1},
        {"export_file", {{"motor", design}, {"kind", "eng"}, {"options", {{"curve", "erosive"}, {"erosive", tl}}}}, 1},
        {"export_skarrow", {{"motor", design}, {"curve", "erosive"}, {"erosive", tl}, {"path", nullptr}, {"to", "skarrow"}}, 1},
        {"write_case_loads", {{"motor", design}, {"path", nullptr}}, 1},
        {"case_request_preview", {{"motor", design}}, 1},
    };

    // The standard run alone: one map, and the throat fit's marches with the run's own.
    AppState first_state;
    AppHandle first = app;
    first.state = &first_state;
    const Work standard = run_here(first, "simulate", {{"motor", design}});
    ASSERT_EQ(standard.maps, 1u);
    ASSERT_EQ(standard.marches, 5u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        auto state = std::make_unique<AppState>();
        AppHandle on = app;
        on.state = state.get();
        const Work alone = run_here(on, c.command, c.payload);
        EXPECT_EQ(alone.maps, 1u);
        EXPECT_EQ(alone.marches, standard.marches + c.own_marches);

        // The same command, or any other, on the same design.
        const Work again = run_here(on, c.command, c.payload);
        EXPECT_EQ(again.maps, 0u);
        EXPECT_EQ(again.marches, c.own_marches);
        const Work after_simulate = run_here(first, c.command, c.payload);
        EXPECT_EQ(after_simulate.maps, 0u);
        EXPECT_EQ(after_simulate.marches, c.own_marches);
    }
}

// Comparing the models marches each computing method once from the one
// standard run, never the standard run again per method.
TEST_F(DesignRuns, ComparingModelsRunsTheStandardRunOnce) {
    const Json design = *parse_json(write_motor_compact(saved_eroding_motor()));
    AppState state;
    AppHandle on = app;
    on.state = &state;
    const Work standard = run_here(on, "simulate", {{"motor", design}});
    const Work compared = run_here(on, "compare_models", {{"motor", design}, {"run", nullptr}});
    EXPECT_EQ(compared.maps, 0u);
    EXPECT_LT(compared.marches, computing_models().size());

    AppState fresh;
    on.state = &fresh;
    const Work alone = run_here(on, "compare_models", {{"motor", design}, {"run", nullptr}});
    EXPECT_EQ(alone.maps, 1u);
    EXPECT_EQ(alone.marches, standard.marches + compared.marches);
}

}  // namespace
}  // namespace ketterly
