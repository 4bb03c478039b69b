/*
 * Sends commands through a real router and checks the answers a page would get. The fixture pairs
 * a router with its own state, send returns a future and call waits on it, while bates supplies
 * the motor for the payloads. The tests cover which arguments are refused and under what message,
 * the shape and key order of the JSON answers, and the byte layout of the burn field.
 */
#include "simulation/simulation_commands.hpp"

#include <gtest/gtest.h>

#include <future>

#include "design/motor_json.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "library/templates.hpp"
#include "router/router.hpp"

namespace ketterly {
namespace {

// The router is declared after the state its handle points to, so it is destroyed first and cannot
// outlive it.
struct CoreCommandsTest : ::testing::Test {
    AppState state;
    std::unique_ptr<Router> router;
    void SetUp() override {
        AppHandle app;
        app.state = &state;
        router = std::make_unique<Router>(app, RouterOptions{2, 2});
    }
    std::future<CommandAnswer> send(std::string name, Json payload) {
        // The promise is shared with the callback, so it lives on after send returns and until the
        // answer arrives.
        auto p = std::make_shared<std::promise<CommandAnswer>>();
        auto f = p->get_future();
        router->invoke({std::move(name), std::move(payload)}, [p](CommandAnswer a) { p->set_value(std::move(a)); });
        return f;
    }
    CommandAnswer call(std::string name, Json payload) { return send(std::move(name), std::move(payload)).get(); }

    // The JSON value of an answer, read from the text the page receives.
    static OrderedJson value_of(CommandAnswer answer) { return OrderedJson::parse(answer.take_json_text()); }

    // A small, quick design: the BATES stack at draft resolution.
    static Json bates() {
        Motor m = template_entries()[1].motor;
        m.limits.resolution = Resolution::draft;
        return *parse_json(write_motor_compact(m));
    }
};

TEST_F(CoreCommandsTest, CrossSectionGrainMustBeAWholeNonNegativeNumber) {
    for (Json grain : {Json(-1), Json(1.5)}) {
        auto a = call("cross_section", {{"motor", bates()}, {"grain", grain}, {"z", 0.01}, {"n", 32}});
        EXPECT_TRUE(a.error_text().starts_with("invalid args `grain` for command `cross_section`: ")) << a.error_text();
    }
    // A JSON integer is accepted for z as well as a fraction: 1 must pass just as 0.1 does, and
    // the answer repeats the n that was asked for.
    for (Json z : {Json(0.1), Json(1)}) {
        auto a = call("cross_section", {{"motor", bates()}, {"grain", 0}, {"z", z}, {"n", 32}});
        ASSERT_TRUE(a.ok()) << a.error_text();
        EXPECT_EQ(value_of(a)["n"], 32);
    }
}

TEST_F(CoreCommandsTest, TwoSimulationsInFlightBothAnswer) {
    // Both are sent before either is awaited, so the second is handed over without waiting for the
    // first one's answer.
    auto first = send("simulate", {{"motor", bates()}});
    auto second = send("simulate", {{"motor", bates()}});
    for (auto* f : {&first, &second}) {
        auto a = f->get();
        ASSERT_TRUE(a.ok()) << a.error_text();
        const OrderedJson v = value_of(a);
        EXPECT_TRUE(v.contains("summary"));
        // The parsed value keeps the order of the text, so begin() is the first key written.
        EXPECT_EQ(v.begin().key(), "summary");
    }
}

TEST_F(CoreCommandsTest, BurnFieldAnswersBytes) {
    auto a = call("burn_field", {{"motor", bates()}, {"detail", "draft"}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    ASSERT_TRUE(a.is_bytes());
    ASSERT_GE(a.raw()->size(), 4u);
    const auto& b = *a.raw();
    // The first four bytes form a little-endian number: 8, 1, 0, 0 would read as 8 + 256 = 264, a
    // multiple of four as required. The last byte is widened before its shift because 128 or more
    // shifted by 24 does not fit an int.
    const uint32_t header = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24);
    EXPECT_EQ(header % 4, 0u);
    EXPECT_EQ(b[4], '{');
}

TEST_F(CoreCommandsTest, NullToleranceAndUnreadKeysPassTheArgumentReading) {
    auto a = call("validate_erosive",
                  {{"motor", bates()}, {"traces", Json::array()}, {"tolerancePc", nullptr}, {"method", "M-KG"}});
    ASSERT_FALSE(a.ok());  // the work itself comes with a later version
    // Failing is expected here, so the text decides: the "invalid args" prefix would mean that the
    // null tolerance or another key was refused while reading.
    EXPECT_FALSE(a.error_text().starts_with("invalid args")) << a.error_text();
}

TEST_F(CoreCommandsTest, PropellantEditedDropsTheIdentity) {
    Json p = bates()["propellant"];
    auto a = call("propellant_edited", {{"propellant", p}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    EXPECT_FALSE(a.json()->contains("id"));
    EXPECT_FALSE(a.json()->contains("revision"));
}

// The BATES design with `grains` copies of its first grain.
Json bates_with_grains(Json motor, size_t grains) {
    // The first grain is copied before the list is emptied; with a count of 0 the list stays
    // empty, which the refusal test uses.
    const Json grain = motor["grains"][0];
    motor["grains"] = Json::array();
    for (size_t i = 0; i < grains; ++i) motor["grains"].push_back(grain);
    return motor;
}

TEST_F(CoreCommandsTest, PreviewMeshesAnswersMeshesThenNotes) {
    auto a = call("preview_meshes", {{"motor", bates_with_grains(bates(), 1)}, {"mode", "grains"}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const OrderedJson v = value_of(a);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v.begin().key(), "meshes");
    EXPECT_EQ(v["notes"], OrderedJson::array());
    ASSERT_EQ(v["meshes"].size(), 2u);
    for (const auto& mesh : v["meshes"]) {
        EXPECT_EQ(mesh.begin().key(), "positions");
        EXPECT_EQ(mesh["positions"].size() % 3, 0u);
        EXPECT_EQ(mesh["indices"].size() % 3, 0u);
        // Positions are flat triples, so nine values make three points and the indices may run
        // from 0 to 2.
        for (const auto& i : mesh["indices"]) ASSERT_LT(i.get<uint64_t>(), mesh["positions"].size() / 3);
    }

    auto m = call("preview_meshes", {{"motor", bates_with_grains(bates(), 3)}, {"mode", "mandrel"}});
    ASSERT_TRUE(m.ok()) << m.error_text();
    const OrderedJson notes = value_of(m)["notes"];
    ASSERT_EQ(notes.size(), 3u);
    // Notes come one per grain and count from 1, so notes[2] speaks of grain 3.
    EXPECT_EQ(notes[2], "Grain 3: One piece: the mandrel slides out the head end.");
}

// The domain bodies' answers go to the page as the text they wrote. That text
// must be exactly what reading it as JSON and writing it again would give, so
// that the page receives the same bytes it always did.
TEST_F(CoreCommandsTest, WrittenAnswersAreTheirOwnCompactForm) {
    // Two grains make the zero-based grain 1 below a valid choice.
    const Json motor = bates_with_grains(bates(), 2);
    const std::pair<std::string, Json> calls[] = {
        {"simulate", {{"motor", motor}}},
        {"cross_section", {{"motor", motor}, {"grain", 1}, {"z", 0.02}, {"n", 48}}},
        {"preview_meshes", {{"motor", motor}, {"mode", "grains"}}},
        {"preview_meshes", {{"motor", motor}, {"mode", "mandrel"}}},
    };
    for (const auto& [name, payload] : calls) {
        CommandAnswer a = call(name, payload);
        ASSERT_TRUE(a.ok()) << name << ": " << a.error_text();
        ASSERT_EQ(a.json(), nullptr) << name << " was answered as a tree, not as its written text";
        const std::string text = a.take_json_text();
        ASSERT_GT(text.size(), 100u) << name;
        // Parsing into ordered JSON keeps the keys in place, so a difference comes from the
        // writing itself, such as spacing or the form of a number.
        EXPECT_TRUE(text == to_compact(OrderedJson::parse(text))) << name;
    }
}

TEST_F(CoreCommandsTest, PreviewMeshesRefusalsNameTheArgument) {
    // With exact set the whole message must match; otherwise expected is just the prefix, leaving
    // the wording after the colon free.
    struct Case {
        Json payload;
        std::string expected;
        bool exact;
    };
    const std::vector<Case> cases = {
        {{{"motor", bates()}},
         "invalid args `mode` for command `preview_meshes`: command preview_meshes missing required key mode", true},
        {{{"motor", bates()}, {"mode", 3}}, "invalid args `mode` for command `preview_meshes`: ", false},
        {{{"motor", bates()}, {"mode", nullptr}}, "invalid args `mode` for command `preview_meshes`: ", false},
        // The motor is read first, so it is the one reported.
        {{{"motor", "BATES"}, {"mode", 3}}, "invalid args `motor` for command `preview_meshes`: ", false},
        {{{"mode", "mandrel"}}, "invalid args `motor` for command `preview_meshes`: ", false},
    };
    for (const Case& c : cases) {
        const auto a = call("preview_meshes", c.payload);
        ASSERT_FALSE(a.ok()) << c.payload.dump();
        if (c.exact) EXPECT_EQ(a.error_text(), c.expected);
        else EXPECT_TRUE(a.error_text().starts_with(c.expected)) << a.error_text();
    }
    // A motor without grains passes the argument reading and is refused later, so the message has
    // no "invalid args" prefix.
    for (const char* mode : {"mandrel", ""}) {
        const auto a = call("preview_meshes", {{"motor", bates_with_grains(bates(), 0)}, {"mode", mode}});
        EXPECT_EQ(a.error_text(), "Add at least one grain.");
    }
}

}  // namespace
}  // namespace ketterly
