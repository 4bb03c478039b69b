/*
 * Checks the prediction's JSON text from two sides. A small result filled by hand, with unset, NaN
 * and infinite values, shows which members vanish and which become null; a real prediction of a
 * test motor shows that numbers survive the trip through text. Values are checked after parsing,
 * but member order and compactness are visible only in the raw text, so those checks search the
 * string.
 */
#include "prediction/prediction_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ballistics/test_motors.hpp"
#include "erosive/erosive_model.hpp"
#include "prediction/prediction_march.hpp"

namespace ketterly {
namespace {

TEST(PredictionJson, OptionalMembersAreLeftOutAndMissingValuesAreNull) {
    PredictionResult r;
    r.method = "M-TL";
    r.method_version = "1";
    PredictionStep with_drop;
    with_drop.t = 0.5;
    with_drop.dp_head_to_aft = 1000.0;
    with_drop.p_aft = 2e6;
    with_drop.passes = 3;
    PredictionStep without;
    // This step holds both kinds of missing value: its unset optionals must vanish, while the NaN
    // thrust must stay as a null.
    without.thrust = std::numeric_limits<double>::quiet_NaN();
    r.steps = {with_drop, without};
    // 1.5 and 1.25 are exact in float, so they can be compared with doubles without a tolerance.
    // The four lists not named stay empty.
    r.snapshots = {PredictionSnapshot{.t = 0.25, .flux = {1.5f, INFINITY}, .eps = {1.0f, 1.25f}}};
    r.stations = {0.1, 0.2};
    r.summary.caution_stations = {1};
    r.liner.z = {0.05, 0.15};
    r.liner.exposed_at = {std::nullopt, 1.5};

    // Parsing throws on malformed text, so this line also checks that the commas and braces are
    // right.
    const Json v = Json::parse(prediction_json_text(r));
    std::vector<std::string> keys;
    for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(it.key());
    // nlohmann's Json sorts keys; the order is checked on the text below.
    EXPECT_EQ(keys.size(), 13u);
    // The baseline's snapshots are the simulate answer's; the prediction does not send them again.
    EXPECT_FALSE(v.contains("baseline_snapshots"));
    EXPECT_EQ(v["steps"][0]["dp_head_to_aft"], 1000.0);
    EXPECT_EQ(v["steps"][0]["passes"], 3);
    EXPECT_FALSE(v["steps"][1].contains("dp_head_to_aft"));
    EXPECT_FALSE(v["steps"][1].contains("p_aft"));
    EXPECT_TRUE(v["steps"][1]["thrust"].is_null());
    EXPECT_TRUE(v["snapshots"][0]["flux"][1].is_null());
    EXPECT_EQ(v["snapshots"][0]["eps"][1], 1.25);
    EXPECT_FALSE(v["summary"].contains("peak_dp_head_to_aft"));
    EXPECT_EQ(v["summary"]["caution_stations"], Json::parse("[1]"));
    EXPECT_TRUE(v["provenance_floor"].is_null());
    EXPECT_TRUE(v["notice"].is_null());
    EXPECT_EQ(v["cautions"], Json::array());
    EXPECT_EQ(v["liner"]["exposed_at"], Json::parse("[null,1.5]"));

    const std::string text = prediction_json_text(r);
    const char* order[] = {"\"method\"", "\"method_version\"", "\"steps\"", "\"snapshots\"", "\"stations\"",
                           "\"summary\"", "\"baseline\"", "\"baseline_curve\"", "\"provenance_floor\"", "\"notice\"",
                           "\"cautions\"", "\"liner\"", "\"liner_baseline\""};
    // Each search starts where the previous key was found, so a key that is written too early is
    // missed and fails the test. The closing quote and colon keep "baseline" from matching
    // "baseline_curve".
    size_t at = 0;
    for (const char* key : order) {
        const size_t found = text.find(std::string(key) + ":", at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
    EXPECT_NE(text.find(R"({"t":0.25,"flux":[1.5,null],"eps":[1.0,1.25],"d_h":[],"port_d":[],"rate":[],"web":[]})"),
              std::string::npos);
}

TEST(PredictionJson, ARealPredictionReadsBackWithItsNumbers) {
    const Motor motor = test_motors::bates_motor();
    const auto r = predict_design(motor, base_law_model(), PredictionSettings{});
    // Stops the test here on failure, since the lines below dereference r.
    ASSERT_TRUE(r.ok()) << r.error();
    const Json v = Json::parse(prediction_json_text(*r));
    ASSERT_EQ(v["steps"].size(), r->steps.size());
    // Exact equality is intended: a double written in its shortest exact form parses back to the
    // same double, so one lost digit would show.
    EXPECT_EQ(v["steps"].back()["pressure"].get<double>(), r->steps.back().pressure);
    EXPECT_EQ(v["summary"]["total_impulse"].get<double>(), r->summary.total_impulse);
    EXPECT_EQ(v["baseline"]["total_impulse"].get<double>(), r->baseline.total_impulse);
    EXPECT_EQ(v["stations"].size(), r->stations.size());
    // Guards the index 0 used on the next line.
    ASSERT_FALSE(r->snapshots.empty());
    EXPECT_EQ(v["snapshots"][0]["eps"].size(), r->stations.size());
    EXPECT_EQ(v["liner"]["z"].size(), r->stations.size());
}

}  // namespace
}  // namespace ketterly
