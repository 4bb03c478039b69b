/*
 * Tests small queries and the reference commands through a real router, against a fresh documents
 * folder. The presence tests write a file into that folder and then ask, so the answer follows
 * from what is on disk. The other tests compare values or whole JSON texts, where the order of
 * keys counts too.
 */
#include "router/router.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "json/write.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

struct QueriesTest : ::testing::Test {
    fs::path documents;
    AppState state;
    std::unique_ptr<Router> router;

    void SetUp() override {
        documents = fresh_test_folder("ketterly-queries");
        fs::create_directories(documents / "Brennock" / "Apps");
        AppHandle app;
        app.state = &state;
        app.documents_folder = [this]() -> Result<fs::path> { return documents; };
        router = std::make_unique<Router>(app, RouterOptions{1, 1});
    }
    void TearDown() override {
        // The router goes first, so that no command can still be using the folder when it is
        // removed.
        router.reset();
        fs::remove_all(documents);
    }
    CommandAnswer call(std::string name, Json payload = Json::object()) {
        std::promise<CommandAnswer> answered;
        // The sink may refer to the local promise because get() below does not return until the
        // sink has set it.
        router->invoke({std::move(name), std::move(payload)}, [&](CommandAnswer a) { answered.set_value(std::move(a)); });
        return answered.get_future().get();
    }
    void presence(const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before the next query reads it.
        std::ofstream(documents / "Brennock" / "Apps" / "Skarrow.json") << text;
    }
};

std::string skarrow_record(const std::string& accepts) {
    // The argument is put in as raw JSON, so it must be a complete array with its brackets.
    return R"({"format":"brennock.app","version":1,"app":"Skarrow","app_version":"1.0.0","accepts":)" + accepts + "}";
}

TEST_F(QueriesTest, SkarrowAcceptsOnlyTheFirstFlightMotorVersion) {
    EXPECT_EQ(*call("skarrow_accepts").json(), false);  // no presence file
    // The identifier must match exactly: another version or a trailing blank is refused, while
    // other entries beside it do no harm. A byte order mark is accepted, but a record whose own
    // version is 2 is not.
    struct Case {
        std::string text;
        bool accepts;
    } cases[] = {
        {skarrow_record(R"(["brennock.flight-motor/1"])"), true},
        {skarrow_record(R"(["x","brennock.flight-motor/1"])"), true},
        {"\xEF\xBB\xBF" + skarrow_record(R"(["brennock.flight-motor/1"])"), true},
        {skarrow_record(R"(["brennock.flight-motor/2"])"), false},
        {skarrow_record(R"(["brennock.flight-motor/1 "])"), false},
        {"{not json", false},
        {R"({"format":"brennock.app","version":2,"app":"Skarrow","app_version":"1.0.0","accepts":["brennock.flight-motor/1"]})",
         false},
    };
    for (const auto& c : cases) {
        presence(c.text);
        auto a = call("skarrow_accepts");
        ASSERT_TRUE(a.ok());
        EXPECT_EQ(*a.json(), c.accepts) << c.text;
    }
}

TEST_F(QueriesTest, TemplatesAnswerFiveEqualEntries) {
    auto a = call("templates");
    auto b = call("templates");
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.json()->size(), 5u);
    EXPECT_EQ(to_compact(*a.json()), to_compact(*b.json()));
}

TEST_F(QueriesTest, PlaceholderHardwareProfile) {
    auto a = call("reference_hardware_default");
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(to_compact(*a.json()),
              R"({"grain_od_m":0.05,"max_grain_len_m":0.6,"case_rating_pa":10000000.0,"safety_factor":1.5,)"
              R"("segment_gap_m":0.003,"drill_increment_m":0.0001,"mandrels_m":[],"transducer_ranges_pa":[],)"
              R"("placeholder":true})");
}

TEST_F(QueriesTest, ReferenceDesignSummariesAndTheRegistryText) {
    auto designs = call("reference_designs");
    ASSERT_TRUE(designs.ok());
    const OrderedJson& list = *designs.json();
    ASSERT_EQ(list.size(), 3u);
    const char* ids[] = {"REF-BATES-50", "REF-EB-50-HI", "REF-EB-50-MID"};
    const unsigned segments[] = {2, 3, 3}, nozzles[] = {3, 1, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]["id"], ids[i]);
        // Tells 2 from 2.0, which get<unsigned>() below would accept alike.
        EXPECT_TRUE(list[i]["segments"].is_number_integer());
        EXPECT_EQ(list[i]["segments"].get<unsigned>(), segments[i]);
        EXPECT_EQ(list[i]["nozzles"].get<unsigned>(), nozzles[i]);
    }
    // rfind with position 0 looks only at the start, so this checks the first keys and their order
    // and leaves the rest open.
    EXPECT_EQ(to_compact(list[0]).rfind(R"({"id":"REF-BATES-50","purpose":"base_rate","name":)", 0), 0u);
    EXPECT_EQ(to_compact(*call("reference_designs").json()), to_compact(list));

    auto document = call("reference_document");
    ASSERT_TRUE(document.ok());
    // The document arrives as a string within the JSON answer and needs a second parse.
    ASSERT_TRUE(document.json()->is_string());
    auto parsed = Json::parse(document.json()->get<std::string>());
    EXPECT_EQ(parsed["format"], "brennock.eb-reference-motors");
    EXPECT_EQ(parsed["designs"].size(), 3u);
}

TEST_F(QueriesTest, HardwareSaveWithoutProfileIsRefused) {
    // The default payload is an empty object, so the request fails while its arguments are read
    // and the handler is not run.
    auto a = call("reference_hardware_save");
    EXPECT_EQ(a.error_text(),
              "invalid args `hardware` for command `reference_hardware_save`: command reference_hardware_save missing "
              "required key hardware");
}

}  // namespace
}  // namespace ketterly
