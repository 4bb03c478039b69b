/*
 * Runs the readiness commands through a real router, so argument parsing is tested along with the
 * handlers. Each test sends a JSON payload built around one sample propellant and checks the
 * parsed answer, its raw text or the exact error sentence. The fixture makes a new state and
 * router for every test.
 */
#include "erosive/input_commands.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "platform/recording_dialogs_test_support.hpp"

namespace ketterly {
namespace {

using testing_support::call_and_wait;

// A small AP composite as the page holds it: a burn law, c*, and a few of
// the gas and solid properties.
Json propellant() {
    // The tests count on what is absent here as much as on what is present: G_th and k_G are left
    // out, so M-TL reports two inputs needed. Adding a property can change the expected headline.
    return *parse_json(R"json({
        "name": "APCP demo", "density": 1700, "gamma": 1.2, "molar_mass": 25, "chamber_t": 3000, "cstar": 1500,
        "tabs": [{"a": 0.00005, "n": 0.35, "min_pressure": 0, "max_pressure": 1000000000}],
        "properties": {
            "T_surface": {"value": 1000, "unit": "K", "provenance": "measured"},
            "c_solid": {"value": 1300, "unit": "J/(kg K)", "provenance": "measured"}
        }
    })json");
}

struct ErosiveInputCommands : ::testing::Test {
    // Declared before the router, which is given its address: members are destroyed in reverse
    // order, so the state outlives the router.
    AppState state;
    std::unique_ptr<Router> router;
    void SetUp() override {
        AppHandle app;
        app.state = &state;
        router = std::make_unique<Router>(app, RouterOptions{1, 2});
    }
    CommandAnswer call(std::string name, Json payload) { return call_and_wait(*router, std::move(name), payload); }
    static Json value_of(CommandAnswer a) { return *parse_json(a.take_json_text()); }
};

TEST_F(ErosiveInputCommands, AllAnswersFiveMethodsInRegistryOrder) {
    // The run is left out, null, and given in turn; the expectations below hold for all three.
    for (Json payload : {Json{{"propellant", propellant()}}, Json{{"propellant", propellant()}, {"run", nullptr}},
                         Json{{"propellant", propellant()}, {"run", {{"t_initial", 290}, {"t_initial_measured", true}}}}}) {
        auto a = call("erosive_inputs_all", payload);
        ASSERT_TRUE(a.ok()) << a.error_text();
        const Json v = value_of(std::move(a));
        // An assertion that ends the test, since the checks below index up to v[4].
        ASSERT_EQ(v.size(), 5u);
        const char* codes[] = {"M-LR", "M-KG", "M-MP", "M-MA", "M-TL"};
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(v[i]["readiness"]["method"], codes[i]);
        EXPECT_EQ(v[1]["computes"], false);
        EXPECT_EQ(v[1]["readiness"]["provisional"], true);
        EXPECT_EQ(v[4]["headline"], "2 inputs needed before this model can run");  // G_th and k_G
        EXPECT_EQ(v[0]["propellant_class"], "ap_composite");
    }
}

TEST_F(ErosiveInputCommands, OneMethod) {
    const Json p = propellant();
    auto bare = call("erosive_inputs", {{"propellant", p}, {"method", "M-SRV"}});
    ASSERT_TRUE(bare.ok()) << bare.error_text();
    const std::string without_run = bare.take_json_text();
    auto with_null = call("erosive_inputs", {{"propellant", p}, {"method", "M-SRV"}, {"run", nullptr}});
    // An explicit null must give the same text, byte for byte, as leaving the run out.
    EXPECT_EQ(with_null.take_json_text(), without_run);
    const Json v = *parse_json(without_run);
    EXPECT_EQ(v["readiness"]["method"], "M-SRV");
    // The member order the page relies on.
    EXPECT_TRUE(without_run.starts_with(R"({"readiness":{"method":"M-SRV","status":)")) << without_run;

    // A grain temperature measured at firing reaches the M-MA row.
    auto ma = call("erosive_inputs",
                   {{"propellant", p}, {"method", "M-MA"}, {"run", {{"t_initial", 290}, {"t_initial_measured", true}}}});
    ASSERT_TRUE(ma.ok()) << ma.error_text();
    bool found = false;
    // Copied into a named value because value_of returns a temporary, which would be gone before a
    // loop over a reference into it began.
    const Json rows = value_of(std::move(ma))["readiness"]["rows"];
    for (const auto& row : rows) {
        if (row["key"] != "T_initial") continue;
        found = true;
        EXPECT_EQ(row["value"], 290.0);
        EXPECT_EQ(row["state"], "met");
        EXPECT_EQ(row["detail"], "measured for this firing");
    }
    // Without this check, an answer with no T_initial row would pass, as the loop would compare
    // nothing.
    EXPECT_TRUE(found);
}

TEST_F(ErosiveInputCommands, Refusals) {
    struct Case {
        const char* command;
        const char* extra;  // members besides the propellant
        std::string error;
    };
    // Method names match exactly: lower case and a trailing space are both refused, and the
    // sentence repeats the name as sent, hence the space before its full stop. The later cases
    // fail while the arguments are read, and their errors name the argument and the command. A
    // null is refused for t_initial_measured, although the run itself may be null.
    const Case cases[] = {
        {"erosive_inputs", R"({"method":"m-lr"})",
         "Ketterly has no method m-lr. The ones it knows are in Help, Erosive Burning."},
        {"erosive_inputs", R"({"method":"M-LR "})",
         "Ketterly has no method M-LR . The ones it knows are in Help, Erosive Burning."},
        {"erosive_inputs", "{}",
         "invalid args `method` for command `erosive_inputs`: command erosive_inputs missing required key method"},
        {"erosive_inputs", R"({"method":3})",
         "invalid args `method` for command `erosive_inputs`: invalid type: integer `3`, expected a string"},
        {"erosive_inputs_all", R"({"run":{"t_initial_measured":null}})",
         "invalid args `run` for command `erosive_inputs_all`: invalid type: null, expected a boolean"},
        {"erosive_inputs_all", R"({"run":{"overrides":[["mu_gas"]]}})",
         "invalid args `run` for command `erosive_inputs_all`: invalid length 1, expected struct OverrideIn with 4 "
         "elements"},
    };
    for (const auto& c : cases) {
        Json payload = *parse_json(c.extra);
        // Every case gets a valid propellant, so the refusal can come only from the extra members
        // or, with {}, from the missing method.
        payload["propellant"] = propellant();
        auto a = call(c.command, payload);
        ASSERT_FALSE(a.ok()) << c.extra;
        EXPECT_EQ(a.error_text(), c.error);
    }
}

}  // namespace
}  // namespace ketterly
