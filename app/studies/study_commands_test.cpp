// The study commands through the router: arguments, answers, stopping and the
// progress events the page receives.
#include "studies/study_commands.hpp"

#include <gtest/gtest.h>
#include <oneapi/tbb/global_control.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "ballistics/test_motors.hpp"
#include "design/design_id.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "library/templates.hpp"
#include "shells/serve/serve.hpp"
#include "studies/progress_events.hpp"

namespace ketterly {
namespace {

// A two-grain BATES at draft with M-TL constants that erode a little.
Motor tl_bates() {
    Motor motor = test_motors::bates_motor(2);
    motor.limits.resolution = Resolution::draft;
    ErosiveSet tl;
    tl.method = "M-TL";
    tl.params = Json::parse(R"({"G_th":100,"k_G":0.0002})");
    motor.propellant.erosive_sets = {tl};
    return motor;
}

// A study of the throat of `motor` for the most impulse, with `more` laid
// over the request's members.
Json study_request(const Motor& motor, const Json& more = Json::object()) {
    Json r = Json::parse(R"({"variables":[{"label":"Throat","paths":["nozzle.throat_d"],"min":0.007,"max":0.011}],
                              "objective":{"kind":"max_impulse"},"resolution":"draft"})");
    r["motor"] = motor_to_value(motor);
    for (const auto& [key, value] : more.items()) r[key] = value;
    return r;
}

Json answer_value(CommandAnswer a) { return *parse_json(a.take_json_text()); }

// Studies held at their progress reports until released, as studies that
// run until stopped; `holding` counts those held.
struct ProgressHold {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::condition_variable changed;
    int holding = 0;

    // Run inside a progress report.
    void hold() {
        if (released.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return;
        {
            std::lock_guard lock(mutex);
            ++holding;
        }
        changed.notify_all();
        released.wait();
    }
    bool wait_for_holding(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return holding >= n; });
    }
};

struct StudyCommands : ::testing::Test {
    AppState state;
    std::mutex events_mutex;
    std::vector<Json> progress;  // payloads of "study-progress", in order
    // Run inside the emit of every progress report, on the study's thread.
    std::function<void(const Json&)> on_progress;
    std::unique_ptr<Router> router;

    void SetUp() override {
        AppHandle app;
        app.state = &state;
        app.emit = [this](std::string_view event, const Json& payload) -> Status {
            if (event != kEventStudyProgress) return {};
            {
                std::lock_guard lock(events_mutex);
                progress.push_back(payload);
            }
            if (on_progress) on_progress(payload);
            return {};
        };
        // Four blocking threads, two of them the studies' share: two studies
        // can run at once.
        router = std::make_unique<Router>(app, RouterOptions{2, 4});
    }

    CommandAnswer call(std::string name, Json payload) {
        std::promise<CommandAnswer> answered;
        auto future = answered.get_future();
        router->invoke({std::move(name), std::move(payload)},
                       [&answered](CommandAnswer a) { answered.set_value(std::move(a)); });
        return future.get();
    }
    std::future<CommandAnswer> start(std::string name, Json payload) {
        auto answered = std::make_shared<std::promise<CommandAnswer>>();
        auto future = answered->get_future();
        router->invoke({std::move(name), std::move(payload)},
                       [answered](CommandAnswer a) { answered->set_value(std::move(a)); });
        return future;
    }
};

TEST_F(StudyCommands, UnreadableArgumentsAnswerTheInvalidArgsText) {
    struct Case {
        const char* command;
        Json payload;
        const char* error;
    };
    const Case cases[] = {
        {"study_optimize", Json::object(),
         "invalid args `request` for command `study_optimize`: command study_optimize missing required key request"},
        {"study_sweep", {{"request", Json::object()}},
         "invalid args `request` for command `study_sweep`: missing field `motor`"},
        {"study_optimize", {{"request", study_request(tl_bates(), {{"model", "sideways"}})}},
         "invalid args `request` for command `study_optimize`: unknown variant `sideways`, expected one of "
         "`standard`, `erosive`, `standard_then_erosive`"},
        {"study_sensitivity", {{"request", Json::array()}},
         "invalid args `request` for command `study_sensitivity`: invalid length 0, expected struct "
         "SensitivityRequest with 4 elements"},
    };
    for (const auto& c : cases) {
        auto a = call(c.command, c.payload);
        EXPECT_EQ(a.error_text(), c.error) << c.command;
    }
    EXPECT_EQ(state.studies.count(), 0u);
    EXPECT_TRUE(progress.empty());
}

TEST_F(StudyCommands, BodyRefusalsReachThePageAsTheyStand) {
    Motor no_grains = tl_bates();
    no_grains.grains.clear();
    struct Case {
        const char* command;
        Json request;
        const char* error;
    };
    const Case cases[] = {
        {"study_optimize", study_request(no_grains), "Add at least one grain."},
        {"study_optimize", study_request(tl_bates(), {{"variables", Json::array()}}), "Pick at least one thing to vary."},
        {"study_sweep", study_request(tl_bates(), {{"variables", Json::array()}}),
         "A sweep takes one or two things to vary."},
        {"study_optimize", study_request(tl_bates(), {{"model", "erosive"}, {"erosive", {{"method", "M-XX"}}}}),
         "Ketterly has no method M-XX. The ones it can compute are in Help, Erosive Burning."},
        {"study_sensitivity", {{"motor", motor_to_value(tl_bates())}, {"erosive", {{"method", "M-XX"}}}},
         "Ketterly has no method M-XX. The ones it can compute are in Help, Erosive Burning."},
    };
    for (const auto& c : cases) {
        auto a = call(c.command, {{"request", c.request}});
        EXPECT_EQ(a.error_text(), c.error) << c.command;
    }
    EXPECT_EQ(state.studies.count(), 0u);
}

// A method whose inputs the design's propellant does not record cannot run on
// any design: the sensitivity refuses it with the sentence the search gives.
TEST_F(StudyCommands, SensitivityRefusesAMethodTheDesignCannotRunAsTheSearchDoes) {
    Motor bare = tl_bates();
    bare.propellant.erosive_sets.clear();
    for (const char* method : {"M-TL", "M-MP"}) {
        const Json spec{{"method", method}};
        auto searched = call("study_optimize", {{"request", study_request(bare, {{"model", "erosive"}, {"erosive", spec}})}});
        auto checked = call("study_sensitivity", {{"request", {{"motor", motor_to_value(bare)}, {"erosive", spec}}}});
        ASSERT_FALSE(searched.ok()) << method;
        ASSERT_FALSE(checked.ok()) << method;
        EXPECT_EQ(checked.error_text(), searched.error_text()) << method;
        EXPECT_EQ(checked.error_text().rfind(std::string(method) + ": not recorded: ", 0), 0u) << checked.error_text();
    }
}

TEST_F(StudyCommands, OptimizeReportsEvaluationsAndTheBestPointOnly) {
    auto a = call("study_optimize", {{"request", study_request(tl_bates())}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json result = answer_value(std::move(a));
    EXPECT_FALSE(result["stopped"].get<bool>());
    ASSERT_GE(progress.size(), 2u);  // after the candidates and during the refinement
    uint64_t last = 0;
    for (const Json& p : progress) {
        ASSERT_EQ(p.size(), 2u) << p;
        ASSERT_TRUE(p.contains("evaluations") && p.contains("best")) << p;
        EXPECT_GE(p["evaluations"].get<uint64_t>(), last);
        last = p["evaluations"].get<uint64_t>();
        EXPECT_EQ(p["best"]["values"].size(), 1u);
    }
    EXPECT_EQ(progress.front()["evaluations"], 10u);  // nine levels of one variable and the design itself
    EXPECT_LE(last, result["evaluations"].get<uint64_t>());
    EXPECT_EQ(state.studies.count(), 0u);
}

TEST(StudyProgressPayload, MembersByFormAndNonFiniteNumbersAsNull) {
    const StudyPoint failed = failed_point({0.01, std::nan("")}, "No design.");
    struct Case {
        std::optional<StudyStage> stage;
        const char* text;
    };
    const std::string best =
        R"({"erosive":false,"error":"No design.","feasible":false,"ok":false,"peak_eps":1.0,)"
        R"("score":null,"stack_length":0.0,"start_thrust":0.0,"summary":null,"values":[0.01,null],"violation":null})";
    const Case cases[] = {
        {std::nullopt, R"({"best":)"},
        {StudyStage{1, 3}, R"({"best":)"},
    };
    for (const auto& c : cases) {
        const Json payload = study_progress_payload(40, failed, c.stage);
        const std::string text = to_compact(payload);
        std::string expected = std::string(c.text) + best + R"(,"evaluations":40)";
        if (c.stage) expected += R"(,"stage":1,"stages":3)";
        expected += "}";
        EXPECT_EQ(text, expected);
    }
}

// Serve mode's event stream carries the report as the window does: the event
// name and the compact payload.
TEST(StudyProgressPayload, ReachesServeModesEventStream) {
    platform::EventHub hub;
    auto stream = hub.open();
    AppHandle app;
    app.emit = hub.sink();
    StudyPoint best = failed_point({0.009}, "No design.");
    ASSERT_TRUE(emit_study_progress(app, 12, best, StudyStage{0, 2}));
    auto event = hub.next(stream, std::chrono::milliseconds(0));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->name, "study-progress");
    EXPECT_EQ(event->payload, to_compact(study_progress_payload(12, best, StudyStage{0, 2})));
    EXPECT_TRUE(event->payload.ends_with(R"("evaluations":12,"stage":0,"stages":2})")) << event->payload;

    hub.close_all();
    EXPECT_FALSE(emit_study_progress(app, 13, best));  // a closed page: the study goes on without it
}


// Stop pressed while study A runs, then study B started: A stops, and B, which
// started after the Stop, runs to its end.
TEST_F(StudyCommands, StopDuringOneStudyIsNotUndoneByTheNextStart) {
    std::promise<void> a_reported, b_done;
    auto b_done_future = b_done.get_future().share();
    std::once_flag first;
    on_progress = [&](const Json&) {
        std::call_once(first, [&] {
            a_reported.set_value();
            b_done_future.wait();  // A holds here, after its candidates, until B has answered
        });
    };
    auto a = start("study_optimize", {{"request", study_request(tl_bates())}});
    a_reported.get_future().wait();
    EXPECT_EQ(state.studies.count(), 1u);
    ASSERT_TRUE(call("study_cancel", Json::object()).json()->is_null());

    auto b = call("study_sweep", {{"request", study_request(tl_bates(), {{"steps", 3}})}});
    b_done.set_value();
    ASSERT_TRUE(b.ok()) << b.error_text();
    const Json points = answer_value(std::move(b))["points"];
    ASSERT_EQ(points.size(), 3u);
    for (const Json& p : points) EXPECT_TRUE(p["ok"].get<bool>()) << p["error"];

    auto a_answer = a.get();
    ASSERT_TRUE(a_answer.ok()) << a_answer.error_text();  // a stopped study answers normally
    const Json result = answer_value(std::move(a_answer));
    EXPECT_TRUE(result["stopped"].get<bool>());
    EXPECT_EQ(result["evaluations"], 10u);  // its candidates, no refinement
    EXPECT_TRUE(result["best"]["ok"].get<bool>());
    EXPECT_EQ(state.studies.count(), 0u);
}

// Studies run within their share of the blocking pool (two threads of four
// here): with as many studies asked for as the pool has threads, two run, held
// as a study that runs until stopped, two wait their turn, and a quick command
// still answers. A Stop ends them all: the waiting ones were asked for before
// it, so they start stopped and answer at once.
TEST_F(StudyCommands, StudiesLeaveThreadsForOtherCommands) {
    ProgressHold held;
    on_progress = [&held](const Json&) { held.hold(); };
    std::vector<std::future<CommandAnswer>> studies;
    for (int i = 0; i < 4; ++i) studies.push_back(start("study_optimize", {{"request", study_request(tl_bates())}}));
    ASSERT_TRUE(held.wait_for_holding(2));
    EXPECT_EQ(state.studies.count(), 2u);

    auto quick = start("library_list", Json::object());
    EXPECT_EQ(quick.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "a quick command waited behind the studies";
    ASSERT_TRUE(call("study_cancel", Json::object()).json()->is_null());
    held.release.set_value();
    int stopped = 0;
    for (auto& study : studies) {
        auto answer = study.get();
        ASSERT_TRUE(answer.ok()) << answer.error_text();
        if (answer_value(std::move(answer))["stopped"].get<bool>()) ++stopped;
    }
    EXPECT_EQ(stopped, 4);
    quick.wait();
}

// Every kind of study says in its answer that Stop cut it short. Two searches
// hold the studies' two threads; a sweep, a trade-off and a taper asked for
// meanwhile wait their turn, and a Stop then reaches them before they start.
TEST_F(StudyCommands, EveryKindAnswersThatStopCutItShort) {
    ProgressHold held;
    on_progress = [&held](const Json&) { held.hold(); };
    auto first = start("study_optimize", {{"request", study_request(tl_bates())}});
    auto second = start("study_optimize", {{"request", study_request(tl_bates())}});
    ASSERT_TRUE(held.wait_for_holding(2));
    auto search = start("study_optimize", {{"request", study_request(tl_bates())}});
    auto sweep = start("study_sweep", {{"request", study_request(tl_bates(), {{"steps", 4}})}});
    auto tradeoff = start("study_tradeoff", {{"request", {{"base", study_request(tl_bates())},
                                                          {"against", "peak_pressure"}, {"points", 5}}}});
    auto taper = start("flux_taper", {{"motor", motor_to_value(tl_bates())}, {"grain", 1}, {"target", 400},
                                      {"minCoreD", 0.012}, {"points", 4}});
    ASSERT_TRUE(call("study_cancel", Json::object()).json()->is_null());
    held.release.set_value();

    auto answer_of = [](std::future<CommandAnswer>& study) {
        CommandAnswer a = study.get();
        EXPECT_TRUE(a.ok()) << a.error_text();
        return a.ok() ? answer_value(std::move(a)) : Json::object();
    };
    // Nothing ran: not even the design as it stands, which at fine would
    // keep Stop waiting a whole simulation.
    const Json searched = answer_of(search);
    EXPECT_TRUE(searched["stopped"].get<bool>());
    EXPECT_EQ(searched["evaluations"], 0u);
    EXPECT_EQ(searched["best"]["error"], "Stopped before any design was evaluated.");

    const Json swept = answer_of(sweep);
    EXPECT_TRUE(swept["stopped"].get<bool>());
    EXPECT_EQ(swept["simulated"], 0u);
    ASSERT_EQ(swept["points"].size(), 4u);
    for (const Json& p : swept["points"]) EXPECT_EQ(p["error"], "Stopped.");

    const Json traded = answer_of(tradeoff);
    EXPECT_TRUE(traded["stopped"].get<bool>());
    EXPECT_EQ(traded["searches"], 5u);
    EXPECT_TRUE(traded["entries"].empty());

    const Json tapered = answer_of(taper);
    EXPECT_TRUE(tapered["stopped"].get<bool>());
    EXPECT_EQ(tapered["passes"], 0u);
    EXPECT_TRUE(tapered["summary"].is_null());

    for (auto* search : {&first, &second}) EXPECT_TRUE(answer_of(*search)["stopped"].get<bool>());
    EXPECT_EQ(state.studies.count(), 0u);
}

TEST_F(StudyCommands, StopWithNothingRunningTouchesNoLaterStudy) {
    ASSERT_TRUE(call("study_cancel", Json::object()).json()->is_null());
    auto a = call("study_sweep", {{"request", study_request(tl_bates(), {{"steps", 2}})}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json swept = answer_value(std::move(a));
    for (const Json& p : swept["points"]) EXPECT_TRUE(p["ok"].get<bool>()) << p["error"];
    auto s = call("study_sensitivity", {{"request", {{"motor", motor_to_value(tl_bates())}}}});
    ASSERT_TRUE(s.ok()) << s.error_text();
    EXPECT_EQ(answer_value(std::move(s))["rows"].size(), 6u);
}

TEST(RunningStudies, StopReachesTheStudiesRunningThenAndNoOther) {
    RunningStudies studies;
    CancelToken a, b, waiting, later;
    {
        const std::uint64_t asked = studies.stops();
        auto entry_a = studies.enter(a, asked);
        auto entry_b = studies.enter(b, asked);
        EXPECT_EQ(studies.count(), 2u);
        EXPECT_EQ(studies.cancel_all(), 2u);
        // Asked for before the Stop, started after it: it starts stopped.
        auto entry_waiting = studies.enter(waiting, asked);
        // Asked for after the Stop: untouched.
        auto entry_later = studies.enter(later, studies.stops());
        EXPECT_EQ(studies.count(), 4u);
    }
    EXPECT_TRUE(a.cancelled());
    EXPECT_TRUE(b.cancelled());
    EXPECT_TRUE(waiting.cancelled());
    EXPECT_FALSE(later.cancelled());
    EXPECT_EQ(studies.count(), 0u);
    EXPECT_EQ(studies.cancel_all(), 0u);
}

// The erosive model in a study gives the numbers of the page's own prediction
// of the same design.
TEST_F(StudyCommands, ErosiveStudyPointsMatchThePrediction) {
    const Motor motor = tl_bates();
    auto predicted = call("predict_erosive", {{"motor", motor_to_value(motor)}, {"method", "M-TL"}});
    ASSERT_TRUE(predicted.ok()) << predicted.error_text();
    const Json prediction = answer_value(std::move(predicted))["summary"];
    ASSERT_GT(prediction["peak_eps"].get<double>(), 1.0);

    const double throat = motor.nozzle.throat_d;
    const Json request = study_request(motor, {{"model", "erosive"},
                                               {"erosive", {{"method", "M-TL"}}},
                                               {"steps", 2},
                                               {"variables", Json::parse(R"([{"label":"Throat",
                                                   "paths":["nozzle.throat_d"],"min":0,"max":0}])")}});
    Json at_design = request;
    at_design["variables"][0]["min"] = throat;
    at_design["variables"][0]["max"] = throat;
    auto swept = call("study_sweep", {{"request", at_design}});
    ASSERT_TRUE(swept.ok()) << swept.error_text();
    const Json point = answer_value(std::move(swept))["points"][0];
    ASSERT_TRUE(point["ok"].get<bool>()) << point["error"];
    EXPECT_TRUE(point["erosive"].get<bool>());
    EXPECT_DOUBLE_EQ(point["peak_eps"].get<double>(), prediction["peak_eps"].get<double>());
    for (const char* key : {"total_impulse", "peak_pressure", "avg_thrust", "burn_time", "peak_flux"})
        EXPECT_DOUBLE_EQ(point["summary"][key].get<double>(), prediction[key].get<double>()) << key;
    EXPECT_EQ(point["summary"]["designation"], prediction["designation"]);
}

// With a throat that wears, an erosive point reports the prediction's burn
// and the end throat and specific impulse of the no-erosion baseline, as the
// prediction itself does.
TEST_F(StudyCommands, ErosivePointsTakeIspAndEndThroatFromTheBaseline) {
    Motor motor = tl_bates();
    motor.nozzle.erosion = ThroatErosion{ThroatErosionMode::rate, 2e-4};
    auto predicted = call("predict_erosive", {{"motor", motor_to_value(motor)}, {"method", "M-TL"}});
    ASSERT_TRUE(predicted.ok()) << predicted.error_text();
    const Json prediction = answer_value(std::move(predicted));
    const Json& eroded = prediction["summary"];
    const Json& baseline = prediction["baseline"];
    ASSERT_NE(eroded["throat_d_end"].get<double>(), baseline["throat_d_end"].get<double>());
    ASSERT_NE(eroded["total_impulse"].get<double>(), baseline["total_impulse"].get<double>());

    Json request = study_request(motor, {{"model", "erosive"}, {"erosive", {{"method", "M-TL"}}}, {"steps", 2}});
    request["variables"][0]["min"] = motor.nozzle.throat_d;
    request["variables"][0]["max"] = motor.nozzle.throat_d;
    auto swept = call("study_sweep", {{"request", request}});
    ASSERT_TRUE(swept.ok()) << swept.error_text();
    const Json summary = answer_value(std::move(swept))["points"][0]["summary"];
    EXPECT_DOUBLE_EQ(summary["total_impulse"].get<double>(), eroded["total_impulse"].get<double>());
    for (const char* key : {"throat_d_end", "isp", "propellant_mass"})
        EXPECT_DOUBLE_EQ(summary[key].get<double>(), baseline[key].get<double>()) << key;
}

// The BATES stack the program opens on sizes its throat for 600 psi. The
// sensitivity flies the throat drilled at that size: a 5 % faster burn and a
// 0.005 in larger throat move the peak pressure as they would on the bench.
TEST_F(StudyCommands, SensitivityHoldsTheDrilledThroat) {
    const Motor bates = template_entries()[1].motor;
    ASSERT_EQ(bates.nozzle.sizing.mode, ThroatSizingMode::peak_pressure);
    const Json request{{"motor", motor_to_value(bates)}, {"throat_delta", 0.000127}, {"rate_delta", 0.05},
                       {"erosive", nullptr}};
    auto a = call("study_sensitivity", {{"request", request}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json answer = answer_value(std::move(a));
    const double base = answer["base"]["peak_pressure"].get<double>();
    auto change = [&](size_t row) { return answer["rows"][row]["summary"]["peak_pressure"].get<double>() / base - 1; };
    EXPECT_NEAR(change(2), 0.0775, 0.0005);   // burn rate +5 %
    EXPECT_NEAR(change(0), -0.028, 0.0005);   // throat +0.005 in
    EXPECT_GT(change(1), 0.0);                // throat -0.005 in
    EXPECT_LT(change(3), 0.0);                // burn rate -5 %
    // Every row flies one throat: the base design's, but for the throat rows.
    const double drilled = answer["base"]["throat_d"].get<double>();
    EXPECT_NEAR(answer["rows"][0]["summary"]["throat_d"].get<double>(), drilled + 0.000127, 1e-12);
    for (size_t row = 2; row < 6; ++row)
        EXPECT_DOUBLE_EQ(answer["rows"][row]["summary"]["throat_d"].get<double>(), drilled) << row;
}

TEST_F(StudyCommands, AnswerIsTheSameOnOneThreadAsOnMany) {
    const Json request = study_request(tl_bates());
    const std::string many = call("study_optimize", {{"request", request}}).take_json_text();
    std::string one;
    {
        tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
        one = call("study_optimize", {{"request", request}}).take_json_text();
    }
    ASSERT_FALSE(many.empty());
    EXPECT_EQ(one, many);
}

// Compare with three grain types: progress names each candidate's run as
// stage 0, 1 and 2 of 3, and the rows come back best first.
TEST_F(StudyCommands, CompareReportsByCandidateAndAnswersRows) {
    const Json candidates = Json::parse(R"([{"kind":"solid"},{"kind":"round","grains":1},{"kind":"moon","grains":1}])");
    auto a = call("study_compare", {{"request", {{"base", study_request(tl_bates())}, {"candidates", candidates}}}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json rows = answer_value(std::move(a));
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(rows[i].contains("result")) << rows[i]["label"];
    EXPECT_EQ(rows[2]["label"], "Solid, 2 grains");
    EXPECT_EQ(rows[2]["error"], "A solid grain has nothing to size.");
    EXPECT_EQ(rows[2]["variables"], Json::array());
    EXPECT_FALSE(rows[2].contains("result"));

    std::vector<uint64_t> stages;
    for (const Json& p : progress) {
        ASSERT_EQ(p["stages"], 3u) << p;
        if (stages.empty() || stages.back() != p["stage"].get<uint64_t>()) stages.push_back(p["stage"].get<uint64_t>());
    }
    EXPECT_EQ(stages, (std::vector<uint64_t>{1, 2}));  // the solid grain runs no search
    EXPECT_EQ(state.studies.count(), 0u);
}

TEST_F(StudyCommands, TradeoffReportsBySearchAndAnswersEntries) {
    const Json request = {{"base", study_request(tl_bates())}, {"against", "peak_pressure"}, {"points", 3}};
    auto a = call("study_tradeoff", {{"request", request}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json answer = answer_value(std::move(a));
    EXPECT_EQ(answer["searches"], 3u);
    EXPECT_FALSE(answer["stopped"].get<bool>());
    const Json& entries = answer["entries"];
    ASSERT_GE(entries.size(), 2u);
    ASSERT_LE(entries.size(), 3u);
    EXPECT_TRUE(entries.front()["level"].is_null());
    EXPECT_TRUE(entries.back()["level"].is_null());
    std::vector<uint64_t> stages;
    for (const Json& p : progress) {
        ASSERT_EQ(p["stages"], 3u) << p;
        if (stages.empty() || stages.back() != p["stage"].get<uint64_t>()) stages.push_back(p["stage"].get<uint64_t>());
    }
    EXPECT_EQ(stages.front(), 0u);
    EXPECT_EQ(stages[1], 1u);
}

TEST_F(StudyCommands, FluxTaperAnswersTheDesignAndHowItEnded) {
    Json args = {{"motor", motor_to_value(tl_bates())}, {"grain", 1}, {"target", 400}, {"minCoreD", 0.012},
                 {"points", 4}};
    auto a = call("flux_taper", args);
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json answer = answer_value(std::move(a));
    EXPECT_EQ(answer["motor"]["grains"][1]["sections"].size(), 3u);
    EXPECT_FALSE(answer["stopped"].get<bool>());
    EXPECT_GE(answer["passes"].get<uint64_t>(), 1u);
    EXPECT_TRUE(answer["last_change"].is_number());
    EXPECT_GT(answer["summary"]["total_impulse"].get<double>(), 0.0);
    EXPECT_TRUE(progress.empty());

    struct Case { const char* key; Json value; const char* error; };
    const Case cases[] = {
        {"grain", 2, "No such grain."},
        {"grain", -1, "invalid args `grain` for command `flux_taper`: "},
        {"points", 2.5, "invalid args `points` for command `flux_taper`: "},
    };
    for (const auto& c : cases) {
        Json bad = args;
        bad[c.key] = c.value;
        auto refused = call("flux_taper", bad);
        ASSERT_FALSE(refused.ok()) << c.key;
        EXPECT_EQ(refused.error_text().substr(0, std::string(c.error).size()), c.error) << refused.error_text();
    }
    Json missing = args;
    missing.erase("minCoreD");
    EXPECT_EQ(call("flux_taper", missing).error_text(),
              "invalid args `minCoreD` for command `flux_taper`: command flux_taper missing required key minCoreD");
    EXPECT_EQ(state.studies.count(), 0u);
}

TEST_F(StudyCommands, CompareAndTradeoffRefusals) {
    struct Case { const char* command; Json request; const char* error; };
    const Case cases[] = {
        {"study_compare", {{"base", study_request(tl_bates())}},
         "invalid args `request` for command `study_compare`: missing field `candidates`"},
        {"study_compare", {{"base", study_request(tl_bates())}, {"candidates", Json::array()}},
         "Tick at least one grain type to compare."},
        {"study_tradeoff", {{"base", study_request(tl_bates())}, {"against", "sideways"}},
         "invalid args `request` for command `study_tradeoff`: unknown variant `sideways`, expected one of "},
        {"study_tradeoff", {{"base", study_request(tl_bates(), {{"variables", Json::array()}})}, {"against", "isp"}},
         "Pick at least one thing to vary."},
    };
    for (const auto& c : cases) {
        auto a = call(c.command, {{"request", c.request}});
        ASSERT_FALSE(a.ok()) << c.command;
        EXPECT_EQ(a.error_text().substr(0, std::string(c.error).size()), c.error) << a.error_text();
    }
    EXPECT_TRUE(progress.empty());
}

}  // namespace
}  // namespace ketterly
