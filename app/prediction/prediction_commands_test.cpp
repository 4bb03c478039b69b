// The erosive prediction commands through the router, with scripted dialogs.
#include "prediction/prediction_commands.hpp"
#include "prediction/liner_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ballistics/test_motors.hpp"
#include "design/motor_json.hpp"
#include "json/parse.hpp"
#include "platform/recording_dialogs_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// A BATES motor with M-TL constants that erode a little.
Motor tl_motor(std::string name = "") {
    Motor motor = test_motors::bates_motor();
    // The name matters to the save test, because the proposed file name is built from it.
    motor.name = std::move(name);
    ErosiveSet tl;
    tl.method = "M-TL";
    tl.params = Json::parse(R"({"G_th":100,"k_G":0.0002})");
    // Assigning the list replaces whatever sets the motor came with, so M-TL is the one method
    // with stored constants. The compare test counts on this when it expects a single model.
    motor.propellant.erosive_sets = {tl};
    return motor;
}

struct PredictionCommands : testing_support::ScriptedRouterTest {
    // The design goes out as text and is parsed back, so the commands get it as the JSON a page
    // would send and not as a Motor. The result is dereferenced unchecked, so the writer's output
    // has to parse.
    Json motor_arg(const Motor& motor) { return *parse_json(write_motor_compact(motor)); }
};

TEST_F(PredictionCommands, PredictErosiveAnswersThePredictionOrTheRefusal) {
    // A null run and a member the command does not know ("extra") must both be accepted.
    auto a = call("predict_erosive", {{"motor", motor_arg(tl_motor())}, {"method", "M-TL"}, {"overrides", Json::object()},
                                      {"run", nullptr}, {"extra", 1}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json v = *parse_json(a.take_json_text());
    EXPECT_EQ(v["method"], "M-TL");
    EXPECT_GT(v["summary"]["peak_eps"].get<double>(), 1.0);
    EXPECT_GT(v["baseline"]["total_impulse"].get<double>(), 0.0);
    // Values of eps pair with stations by index, so the two lists must be equally long.
    EXPECT_EQ(v["snapshots"][0]["eps"].size(), v["stations"].size());

    // The inputs without a source are named as the field registry names them.
    EXPECT_TRUE(std::ranges::count(v["cautions"],
                                   Json("No source is recorded for the burn-rate law, Propellant density, "
                                        "Characteristic velocity, so the prediction can be no more trusted than those "
                                        "values. Record where they came from in Ombrant.")) == 1)
        << v["cautions"].dump();

    // Method names are matched exactly: M-LR is a method, but m-lr is refused, and the refusal
    // repeats the name as it was sent.
    auto unknown = call("predict_erosive", {{"motor", motor_arg(tl_motor())}, {"method", "m-lr"}});
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error_text(), "Ketterly has no method m-lr. The ones it can compute are in Help, Erosive Burning.");
}

// Overrides are JSON values: a finite number sets the number of that name, a
// text a text parameter, and any other value is passed over, not refused.
TEST_F(PredictionCommands, OverridesTakeNumbersAndTextsAndPassOverOtherValues) {
    // Gives the summary object, or the refusal as a JSON text. A refused call then fails the
    // comparisons below with its own message, because a text never equals an object.
    auto summary_with = [&](const Json& overrides) -> Json {
        auto a = call("predict_erosive", {{"motor", motor_arg(tl_motor())}, {"method", "M-TL"}, {"overrides", overrides}});
        if (!a.ok()) return Json(a.error_text());
        return (*parse_json(a.take_json_text()))["summary"];
    };
    // Null overrides are accepted and leave the stored constants in force, here a k_G of 0.0002.
    const Json stored = summary_with(nullptr);
    const Json doubled = summary_with({{"k_G", 0.0004}});
    ASSERT_TRUE(stored.is_object()) << stored;
    ASSERT_TRUE(doubled.is_object()) << doubled;
    // The two summaries have to differ before the table is worth running. If they were equal, an
    // override passed over could not be told from one applied.
    ASSERT_GT(doubled["peak_eps"].get<double>(), stored["peak_eps"].get<double>());

    // Holds the overrides as JSON text and points at the summary they should give, one of the two
    // computed above.
    struct Case {
        const char* overrides;
        const Json* same_as;
    };
    // The first five rows give k_G a value that is not a number, so the stored 0.0002 stays. The
    // last two set 0.0004 beside unusable values, which must neither block it nor change anything
    // else; a null G_th keeps the stored 100.
    const Case cases[] = {
        {R"({"k_G":null})", &stored},
        {R"({"k_G":true})", &stored},
        {R"({"k_G":[0.0004]})", &stored},
        {R"({"k_G":{"value":0.0004}})", &stored},
        {R"({"k_G":"0.0004"})", &stored},  // a text parameter, not the number
        {R"({"k_G":0.0004,"a":null,"b":false,"c":[1,2],"d":{"e":1},"f":"x"})", &doubled},
        {R"({"k_G":0.0004,"G_th":null})", &doubled},
    };
    // The whole summary is compared, not just peak_eps, so an effect on any other figure shows
    // too.
    for (const Case& c : cases) EXPECT_EQ(summary_with(*parse_json(c.overrides)), *c.same_as) << c.overrides;

    // Passing over applies to the values inside the object. The argument itself must be an object
    // or null, so a number, a text or an array is refused.
    for (const Json& bad : {Json(1.5), Json("k_G"), Json::array({1})}) {
        auto a = call("predict_erosive", {{"motor", motor_arg(tl_motor())}, {"method", "M-TL"}, {"overrides", bad}});
        ASSERT_FALSE(a.ok()) << bad.dump();
        EXPECT_TRUE(a.error_text().starts_with("invalid args `overrides` for command `predict_erosive`: "))
            << a.error_text();
    }
}

TEST_F(PredictionCommands, CompareModelsListsEveryMethodOnce) {
    auto a = call("compare_models", {{"motor", motor_arg(tl_motor())}, {"run", nullptr}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json v = *parse_json(a.take_json_text());
    ASSERT_EQ(v["models"].size(), 1u);  // only M-TL has what it needs
    EXPECT_EQ(v["models"][0]["method"], "M-TL");
    // Its notes name the inputs as the single prediction does, by the field registry's labels.
    EXPECT_TRUE(std::ranges::count(v["models"][0]["cautions"],
                                   Json("No source is recorded for the burn-rate law, Propellant density, "
                                        "Characteristic velocity, so the prediction can be no more trusted than those "
                                        "values. Record where they came from in Ombrant.")) == 1)
        << v["models"][0]["cautions"].dump();
    // With the one model above, the four refusals make up all five methods, so a method is either
    // predicted or refused.
    ASSERT_EQ(v["refused"].size(), 4u);
    // A refusal is a list that starts with the method's name. Reading it at index 3 also holds the
    // order of the refusals.
    EXPECT_EQ(v["refused"][3][0], "M-KG");
    // One prediction has nothing to differ from, so its spread is exactly zero.
    EXPECT_EQ(v["spread_pc"], 0.0);

    // A motor without grains refuses the whole command with one message instead of listing a
    // refusal for each method.
    Motor empty = tl_motor();
    empty.grains.clear();
    auto refused = call("compare_models", {{"motor", motor_arg(empty)}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error_text(), "Add at least one grain.");
}

TEST_F(PredictionCommands, ExportPredictionThinsToThePointsAsked) {
    // Zero points is not an error: it is answered with the smallest thinning, two points, which
    // gives the bound of three samples below.
    auto two = call("export_prediction", {{"motor", motor_arg(tl_motor())}, {"method", "M-TL"}, {"points", 0}});
    ASSERT_TRUE(two.ok()) << two.error_text();
    const Json v = *parse_json(two.take_json_text());
    EXPECT_EQ(v["format"], "brennock.eb-prediction");
    EXPECT_LE(v["steps"].size(), 3u);  // at most 2 x 2 - 1 samples
    // This motor has no id, and the member is left out, not written as null. The order check below
    // therefore has to allow for missing members.
    EXPECT_FALSE(v.contains("motor_id"));

    // The answer keeps the document's member order, as the saved file does.
    auto again = call("export_prediction", {{"motor", motor_arg(tl_motor("Order"))}, {"method", "M-TL"}, {"points", 4}});
    ASSERT_TRUE(again.ok()) << again.error_text();
    // OrderedJson keeps the members in the order of the text, which is what this check is about.
    const OrderedJson ordered = OrderedJson::parse(again.take_json_text());
    const std::vector<std::string> document_order{
        "format", "version", "generator", "method", "method_version", "propellant", "propellant_id", "motor",
        "motor_id", "motor_revision", "propellant_revision", "written_utc", "steps", "baseline_curve", "time_base",
        "aft_pressure_basis", "peak_pressure_pa", "baseline_peak_pressure_pa", "peak_eps", "burn_time_s",
        "baseline_burn_time_s", "provenance_floor", "notice", "cautions", "notes"};
    std::vector<std::string> written;
    for (const auto& [key, value] : ordered.items()) written.push_back(key);
    std::vector<std::string> expected;
    // A listed member that the answer lacks is dropped from the expectation. A member the list
    // does not know still fails the test, because it appears in `written` alone.
    for (const std::string& key : document_order)
        if (ordered.contains(key)) expected.push_back(key);
    EXPECT_EQ(written, expected);
    // The filter above would let a missing first or last member pass, so both are checked by name.
    EXPECT_EQ(written.front(), "format");
    EXPECT_EQ(written.back(), "notes");
    EXPECT_EQ(ordered["steps"][0].begin().key(), "t_s");

    // Points must be a whole number of zero or more. Nothing is rounded or converted: 1.5 and the
    // text "3" are refused like -1.
    for (const Json& bad : {Json(-1), Json(1.5), Json("3")}) {
        auto a = call("export_prediction", {{"motor", motor_arg(tl_motor())}, {"method", "M-TL"}, {"points", bad}});
        ASSERT_FALSE(a.ok()) << bad.dump();
        EXPECT_TRUE(a.error_text().starts_with("invalid args `points` for command `export_prediction`: "))
            << a.error_text();
    }
}

TEST_F(PredictionCommands, SavePredictionProposesItsNameInThePredictionsFolder) {
    const fs::path target = root / "saved.json";
    // The dialog's reply is scripted before the call that opens the dialog.
    answer(target);
    // A name of spaces alone counts as no name, so the proposed file name falls back to
    // "prediction" followed by the method.
    auto a = call("save_prediction", {{"motor", motor_arg(tl_motor("  "))}, {"method", "M-TL"}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    ASSERT_EQ(desktop->asked_saves.size(), 1u);
    const auto& asked = desktop->asked_saves[0];
    EXPECT_EQ(asked.title, "Save the prediction for Tamsel");
    EXPECT_EQ(asked.file_name, "prediction M-TL.json");
    ASSERT_TRUE(asked.folder);
    // The folder is only a proposal: the dialog answered with a path under root, and the file is
    // read back from there.
    EXPECT_EQ(*asked.folder, documents / "Brennock" / "Predictions");
    std::ifstream in(target);
    // Stream buffer iterators skip no white space, so the line breaks and the indent reach the
    // checks below unchanged.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(text.starts_with("{\n  \"format\": \"brennock.eb-prediction\",")) << text.substr(0, 80);
    EXPECT_TRUE(text.ends_with("}\n"));

    answer("");
    auto cancelled = call("save_prediction", {{"motor", motor_arg(tl_motor("A/B: c"))}, {"method", "M-TL"}});
    ASSERT_TRUE(cancelled.ok()) << cancelled.error_text();
    // Cancelling is not a failure: the call succeeds and answers null.
    EXPECT_EQ(cancelled.take_json_text(), "null");
    // The slash and the colon each become "_" and the space stays, so "A/B: c" gives "A_B_ c". The
    // request is recorded even though the dialog was cancelled.
    EXPECT_EQ(desktop->asked_saves.back().file_name, "A_B_ c M-TL.json");
}

TEST_F(PredictionCommands, LinerExposureAnswersTheStandardSimulationsRecordAsThePredictionWritesItsBaseline) {
    auto a = call("liner_exposure", {{"motor", motor_arg(tl_motor())}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const std::string text = a.take_json_text();
    // Each search starts where the last key was found, so a key written too early is not found and
    // fails. This is done on the raw text, before parsing can lose the order.
    size_t at = 0;
    for (const char* key : {R"({"z":)", R"(,"r_case":)", R"(,"touch_web":)", R"(,"exposed_at":)", R"(,"burn_end":)",
                            R"(,"end_exposed_at":)"}) {
        const size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in order in " << text.substr(0, 80);
        at = found;
    }
    const Json liner = *parse_json(text);
    // Six members match the six keys found above, so the record holds nothing else.
    EXPECT_EQ(liner.size(), 6u);

    auto sim = call("simulate", {{"motor", motor_arg(tl_motor())}});
    ASSERT_TRUE(sim.ok()) << sim.error_text();
    const Json s = *parse_json(sim.take_json_text());
    // Without this, empty lists would satisfy the length checks that follow.
    ASSERT_GT(liner["z"].size(), 0u);
    EXPECT_EQ(liner["z"].size(), s["stations"].size());
    for (const char* list : {"r_case", "touch_web", "exposed_at", "end_exposed_at"})
        EXPECT_EQ(liner[list].size(), liner["z"].size()) << list;
    // Unlike the lists, burn_end is one number for the whole motor: the burn time of the simulate
    // summary.
    EXPECT_DOUBLE_EQ(liner["burn_end"].get<double>(), s["summary"]["burn_time"].get<double>());

    // The prediction's no-erosion row is this very record, so the Burn page's
    // strip reads the same with or without a prediction.
    auto p = call("predict_erosive", {{"motor", motor_arg(tl_motor())}, {"method", "M-TL"}});
    ASSERT_TRUE(p.ok()) << p.error_text();
    EXPECT_EQ((*parse_json(p.take_json_text()))["liner_baseline"], liner);
}

TEST_F(PredictionCommands, LinerExposureOfADesignThatFailsValidationIsItsMessage) {
    Motor empty = tl_motor();
    // A design without grains can still be read, so it fails validation and answers with that
    // message alone. The text sent further down is no design at all and is refused as an argument,
    // with the command named.
    empty.grains.clear();
    auto a = call("liner_exposure", {{"motor", motor_arg(empty)}});
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error_text(), "Add at least one grain.");
    auto unread = call("liner_exposure", {{"motor", "not a design"}});
    ASSERT_FALSE(unread.ok());
    EXPECT_TRUE(unread.error_text().starts_with("invalid args `motor` for command `liner_exposure`")) << unread.error_text();
}

}  // namespace
}  // namespace ketterly
