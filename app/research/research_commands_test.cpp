/*
 * Calls the research commands by name through a real router and checks the text they answer with.
 * A propellant and a motor are built in code and turned into JSON, so the reading of arguments is
 * tested together with the handlers. Each call waits for its answer before the test goes on. The
 * cases cover the list of cards, eligibility with its refusals, and the assessment of a result
 * against a simulated range.
 */
#include "research/research_commands.hpp"

#include <gtest/gtest.h>

#include "ballistics/test_motors.hpp"
#include "design/motor_json.hpp"
#include "eb/research_cards.hpp"
#include "json/write.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "propellant/propellant_json.hpp"
#include "design/testdata/research_samples.hpp"

namespace ketterly {
namespace {

// A propellant as the page holds it: a burn law, a density and a chamber
// viscosity, which is all Mukunda-Paul asks for.
Json page_propellant() {
    Propellant p;
    p.name = "Plain AP";
    p.density = 1800;
    p.tabs = {BurnTab{4e-5, 0.4}};
    p.gamma = 1.2;
    p.molar_mass = 25;
    p.chamber_t = 2900;
    p.gas = Gas{GasStation{8e-5, 0.2, 0.7, 1900, 24, 0.3}, std::nullopt, std::nullopt};
    // A single firing with a flux of 420, which is why the eligibility test expects one firing and
    // 420 as both the lowest and the highest flux.
    p.tests = {{3e6, 0.006, 420.0}};
    return to_value(write_propellant(p));
}

// Gives each test a fresh state and router. `state` is declared before `router` because members
// are destroyed in reverse order: the router, which holds a pointer to the state, goes first.
struct ResearchCommandsTest : ::testing::Test {
    AppState state;
    std::unique_ptr<Router> router;
    void SetUp() override {
        AppHandle app;
        // No platform is set, as the commands called here open no dialog.
        app.state = &state;
        router = std::make_unique<Router>(app, RouterOptions{1, 1});
    }
    CommandAnswer call(std::string name, Json payload) {
        return testing_support::call_and_wait(*router, std::move(name), std::move(payload));
    }
};

TEST_F(ResearchCommandsTest, ResearchModelsAnswersEveryCardInOrder) {
    auto a = call("research_models", Json::object());
    ASSERT_TRUE(a.ok()) << a.error_text();
    const std::string text = a.take_json_text();
    EXPECT_EQ(text, write_research_model_cards());
    const OrderedJson cards = OrderedJson::parse(text);
    ASSERT_EQ(cards.size(), research_model_cards().size());
    // Two ids at fixed places pin the order itself, which comparing with the writer's own output
    // would not do.
    EXPECT_EQ(cards[0]["id"], "lenoir_robillard");
    EXPECT_EQ(cards[3]["id"], "ma_2020");
}

TEST_F(ResearchCommandsTest, ResearchEligibilityAnswersTheAssessment) {
    auto a = call("research_eligibility", {{"propellant", page_propellant()}, {"model", "mukunda_paul"}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const std::string text = a.take_json_text();
    // An answer without a line break shows that the compact form was written.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const OrderedJson e = OrderedJson::parse(text);
    EXPECT_EQ(e["model"], "mukunda_paul");
    EXPECT_EQ(e["availability"], "inputs_complete");
    ASSERT_EQ(e["checks"].size(), 3u);
    EXPECT_EQ(e["checks"][2]["input"], "gas_viscosity");
    EXPECT_EQ(to_compact(e["checks"][2]["status"]), R"({"kind":"satisfied"})");
    EXPECT_EQ(to_compact(e["fit"]),
              R"({"firings":1,"firings_with_flux":1,"min_flux":420.0,"max_flux":420.0,"burn_law":null})");
    EXPECT_EQ(e["can_compute"], true);
}

TEST_F(ResearchCommandsTest, ResearchEligibilityRefusals) {
    struct Case {
        Json payload;
        std::string said;
    };
    // Model names must match exactly: neither the capitals of "Lenoir_Robillard" nor the hyphen of
    // "mukunda-paul" is forgiven. The remaining cases leave out a required argument or give a
    // number where text is due.
    const Case cases[] = {
        {{{"propellant", page_propellant()}, {"model", "Lenoir_Robillard"}},
         "No model \"Lenoir_Robillard\" in the registry."},
        {{{"propellant", page_propellant()}, {"model", "mukunda-paul"}}, "No model \"mukunda-paul\" in the registry."},
        {{{"propellant", page_propellant()}},
         "invalid args `model` for command `research_eligibility`: command research_eligibility missing required key "
         "model"},
        {{{"model", "king"}},
         "invalid args `propellant` for command `research_eligibility`: command research_eligibility missing "
         "required key propellant"},
        {{{"propellant", page_propellant()}, {"model", 4}},
         "invalid args `model` for command `research_eligibility`: "},
    };
    for (const auto& c : cases) {
        auto a = call("research_eligibility", c.payload);
        ASSERT_FALSE(a.ok()) << c.said;
        // Only the beginning is compared, because the last case leaves the detail after the
        // argument's name open.
        EXPECT_TRUE(a.error_text().starts_with(c.said)) << a.error_text();
    }
}

}  // namespace
}  // namespace ketterly

namespace ketterly {
namespace {

// The propellant gets a fixed id and revision to be compared with the one the result names; the
// test below expects the match to be "same".
Json design_with_one_result() {
    Motor motor = test_motors::bates_motor();
    motor.propellant.id = "prop-1";
    motor.propellant.revision = 3;
    motor.research = {testing::validated_bench_a_result()};
    return to_value(write_motor(motor));
}

TEST_F(ResearchCommandsTest, ResearchAssessReadsTheRangeInEitherForm) {
    const char* inside = R"([{"state":{"state":"validated_within_scope","scope":"AP/HTPB up to 12 MPa"},"propellant_match":"same"}])";
    // Both forms carry the same three numbers, the array in the order peak pressure, average
    // pressure, peak flux, and must give the same text. The peak of 12000000 Pa equals the 12 MPa
    // named in the scope and still counts as inside.
    for (const char* baseline : {"[12000000, 8000000, 650]", R"({"peak_pressure":12000000,"avg_pressure":8000000,"peak_flux":650})"}) {
        auto a = call("research_assess", Json{{"motor", design_with_one_result()}, {"baseline", Json::parse(baseline)}});
        ASSERT_TRUE(a.ok()) << a.error_text();
        EXPECT_EQ(a.take_json_text(), inside) << baseline;
    }
    // Null is a valid baseline: the call succeeds, and the answer itself says that the range
    // cannot be checked.
    auto none = call("research_assess", Json{{"motor", design_with_one_result()}, {"baseline", nullptr}});
    ASSERT_TRUE(none.ok()) << none.error_text();
    EXPECT_NE(none.take_json_text().find("the design does not simulate, so its range cannot be checked"), std::string::npos);

    // Two numbers where three are needed are refused, with both the command and the argument
    // named.
    auto refused = call("research_assess", Json{{"motor", design_with_one_result()}, {"baseline", Json::parse("[1, 2]")}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error_text(),
              "invalid args `baseline` for command `research_assess`: invalid length 2, expected struct BaselineRange with 3 elements");
}

}  // namespace
}  // namespace ketterly
