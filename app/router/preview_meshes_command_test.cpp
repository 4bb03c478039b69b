/*
 * Sends preview_meshes requests through a real router and checks the answers. A request passes
 * through argument reading on a runtime thread and the work on a pool thread, while the test waits
 * on a future for the sink to be called.
 */
#include <gtest/gtest.h>

#include <future>

#include "ballistics/test_motors.hpp"
#include "design/motor_json.hpp"
#include "json/parse.hpp"
#include "router/router.hpp"

namespace ketterly {
namespace {

struct PreviewMeshesCommandTest : ::testing::Test {
    // Declared before the router and so destroyed after it: the router's end waits for tasks that
    // may still use this state.
    AppState state;
    std::unique_ptr<Router> router;
    void SetUp() override {
        AppHandle app;
        app.state = &state;
        router = std::make_unique<Router>(app, RouterOptions{2, 2});
    }
    CommandAnswer call(Json payload) {
        // A std::function must be copyable and a promise is not, so the sink holds it through a
        // shared pointer.
        auto p = std::make_shared<std::promise<CommandAnswer>>();
        auto f = p->get_future();
        router->invoke({"preview_meshes", std::move(payload)}, [p](CommandAnswer a) { p->set_value(std::move(a)); });
        return f.get();
    }
    static Json motor(int grains) { return *parse_json(write_motor_compact(test_motors::bates_motor(grains))); }
};

TEST_F(PreviewMeshesCommandTest, AnswersMeshesThenNotes) {
    auto a = call({{"motor", motor(1)}, {"mode", "grains"}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const OrderedJson& v = *a.json();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v.begin().key(), "meshes");
    EXPECT_EQ(v["notes"], OrderedJson::array());
    ASSERT_EQ(v["meshes"].size(), 2u);
    for (const auto& mesh : v["meshes"]) {
        EXPECT_EQ(mesh.begin().key(), "positions");
        EXPECT_EQ(mesh["positions"].size() % 3, 0u);
        EXPECT_EQ(mesh["indices"].size() % 3, 0u);
        // Three positions make one vertex, so 9 positions allow the indices 0 to 2.
        for (const auto& i : mesh["indices"]) ASSERT_LT(i.get<uint64_t>(), mesh["positions"].size() / 3);
    }

    auto m = call({{"motor", motor(3)}, {"mode", "mandrel"}});
    ASSERT_TRUE(m.ok()) << m.error_text();
    ASSERT_EQ((*m.json())["notes"].size(), 3u);
    EXPECT_EQ((*m.json())["notes"][2], "Grain 3: One piece: the mandrel slides out the head end.");
}

TEST_F(PreviewMeshesCommandTest, RefusalsNameTheArgument) {
    struct Case {
        Json payload;
        std::string expected;
        bool exact;
    };
    // Only the missing key has its full text compared; for wrong types just the part naming the
    // argument and command is fixed.
    const std::vector<Case> cases = {
        {{{"motor", motor(1)}},
         "invalid args `mode` for command `preview_meshes`: command preview_meshes missing required key mode", true},
        {{{"motor", motor(1)}, {"mode", 3}}, "invalid args `mode` for command `preview_meshes`: ", false},
        {{{"motor", motor(1)}, {"mode", nullptr}}, "invalid args `mode` for command `preview_meshes`: ", false},
        // The motor is read first, so it is the one reported.
        {{{"motor", "BATES"}, {"mode", 3}}, "invalid args `motor` for command `preview_meshes`: ", false},
        {{{"mode", "mandrel"}}, "invalid args `motor` for command `preview_meshes`: ", false},
    };
    for (const Case& c : cases) {
        const auto a = call(c.payload);
        ASSERT_FALSE(a.ok()) << c.payload.dump();
        if (c.exact) EXPECT_EQ(a.error_text(), c.expected);
        else EXPECT_TRUE(a.error_text().starts_with(c.expected)) << a.error_text();
    }
    Json no_grains = motor(1);
    // An empty list still reads as a motor, so the refusal comes from the command itself and lacks
    // the "invalid args" opening.
    no_grains["grains"] = Json::array();
    for (const char* mode : {"mandrel", ""}) {
        const auto a = call({{"motor", no_grains}, {"mode", mode}});
        EXPECT_EQ(a.error_text(), "Add at least one grain.");
    }
}

}  // namespace
}  // namespace ketterly
