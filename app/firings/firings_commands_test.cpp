#include "firings/firings_commands.hpp"
#include "firings/select_for_fit.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "design/design_file.hpp"
#include "firings/firing_fixture_test_support.hpp"
#include "json/parse.hpp"
#include "platform/recording_dialogs_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;
using test_support::record_text;
using test_support::samples_text;

struct FiringsCommands : testing_support::ScriptedRouterTest {
    fs::path brennock() { return documents / "Brennock"; }
    fs::path put(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path firing(const std::string& folder, const std::string& record, int rows = 60) {
        put(brennock() / "Firings" / folder / "samples.evidence.json", record);
        return put(brennock() / "Firings" / folder / "samples.csv", samples_text(rows));
    }
    Json value_of(CommandAnswer a) {
        EXPECT_TRUE(a.ok()) << a.error_text();
        if (!a.ok()) return nullptr;
        auto v = parse_json(a.take_json_text());
        return v.ok() ? *v : Json();
    }
};

TEST_F(FiringsCommands, ListingAnswersAllFiveKeysAndTheFirings) {
    auto empty = call("firings_list");
    ASSERT_TRUE(empty.ok()) << empty.error_text();
    EXPECT_EQ(empty.take_json_text(),
              R"({"root":")" + brennock().string() + R"(","campaigns":[],"loose":[],"unreadable":[],"warnings":[]})");
    firing("a", record_text("T-1", R"("sample_rate_hz":500)"));
    const Json v = value_of(call("firings_list"));
    ASSERT_EQ(v["loose"].size(), 1u);
    EXPECT_EQ(v["loose"][0]["too_slow_for"], 1000.0);
    EXPECT_EQ(v["loose"][0]["samples"], (brennock() / "Firings/a/samples.csv").string());
}

TEST_F(FiringsCommands, LoadTracesInOrderAndStopsAtTheFirstFailure) {
    const fs::path a = firing("a", record_text("T-1", R"("test_number":"1")"));
    const fs::path b = firing("b", record_text("T-2", R"("test_number":"2")"));
    Json v = value_of(call("load_traces", {{"paths", {b.string(), a.string()}}}));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["id"], "2");
    EXPECT_EQ(v[1]["record_id"], "T-1");
    EXPECT_EQ(value_of(call("load_traces", {{"paths", Json::array()}})), Json::array());

    put(b.parent_path() / "other.json", record_text("T-3"));
    fs::rename(b.parent_path() / "samples.evidence.json", b.parent_path() / "x.json");
    auto failed = call("load_traces", {{"paths", {a.string(), b.string()}}});
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error_text().find("holds 2 Tamsel test records and none is named after samples.csv"),
              std::string::npos)
        << failed.error_text();
}

TEST_F(FiringsCommands, LoadTracesReadsOnlyFiringFoldersAndChosenFiles) {
    const fs::path outside = put(root / "elsewhere" / "samples.csv", samples_text(60));
    struct Case { std::string path; std::string starts; };
    const Case cases[] = {
        {outside.string(), "Ketterly loads traces only from the firing folders in "},
        {"relative/samples.csv", "Ketterly opens traces only by their full path"},
        {(brennock() / "Firings/../../../elsewhere/samples.csv").string(), "Ketterly does not follow \"..\""},
        {(brennock() / "Firings").string() + std::string("\0/x", 3), "The path holds a NUL character"},
    };
    for (const Case& c : cases) {
        auto a = call("load_traces", {{"paths", {c.path}}});
        ASSERT_FALSE(a.ok()) << c.path;
        EXPECT_EQ(a.error_text().rfind(c.starts, 0), 0u) << a.error_text();
    }
}

// A path in Firings is judged where it really leads: a link there to a file
// or a folder elsewhere is refused like the file's own path, and the refusal
// quotes nothing the file holds.
TEST_F(FiringsCommands, LinksOutOfTheFiringFoldersAreRefusedUnread) {
    const fs::path secret = put(root / "etc" / "passwd", "root:x:0:0:root:/root:/bin/bash\n");
    const fs::path outside_run = put(root / "elsewhere" / "run" / "samples.csv", samples_text(60));
    const fs::path firings = brennock() / "Firings";
    fs::create_directories(firings / "run_1");
    fs::create_symlink(secret, firings / "run_1" / "samples.csv");
    fs::create_directory_symlink(outside_run.parent_path(), firings / "run_2");
    for (const fs::path& path : {firings / "run_1" / "samples.csv", firings / "run_2" / "samples.csv"}) {
        auto a = call("load_traces", {{"paths", {path.string()}}});
        ASSERT_FALSE(a.ok()) << path;
        EXPECT_EQ(a.error_text().rfind("Ketterly loads traces only from the firing folders in " + firings.string(), 0),
                  0u)
            << a.error_text();
        EXPECT_EQ(a.error_text().find("root:x"), std::string::npos) << a.error_text();
    }
    // A link that stays inside Firings leads to a firing like any other.
    const fs::path a = firing("a", record_text("T-1", R"("test_number":"1")"));
    fs::create_directory_symlink(a.parent_path(), firings / "again");
    Json v = value_of(call("load_traces", {{"paths", {(firings / "again" / "samples.csv").string()}}}));
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["id"], "1");
    EXPECT_EQ(v[0]["path"], (firings / "again" / "samples.csv").string());
}

TEST_F(FiringsCommands, OpenTestTracesTakesSeveralFilesAndCancelAnswersAnEmptyList) {
    const fs::path a = put(root / "x" / "samples.csv", samples_text(60));
    const fs::path b = put(root / "y" / "run.csv", samples_text(50));
    std::ofstream(answers, std::ios::app) << a.string() << "\t" << b.string() << "\ncancel\n";
    Json v = value_of(call("open_test_traces"));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["id"], "samples");
    EXPECT_EQ(v[1]["id"], "run");
    ASSERT_EQ(desktop->asked.size(), 1u);
    EXPECT_EQ(desktop->asked[0].title, "Open test traces to fit against");
    EXPECT_TRUE(desktop->asked[0].multiple);
    ASSERT_EQ(desktop->asked[0].filters.size(), 1u);
    EXPECT_EQ(desktop->asked[0].filters[0].name, "Test samples (samples.csv)");
    EXPECT_EQ(desktop->asked[0].filters[0].extensions, std::vector<std::string>{"csv"});
    EXPECT_EQ(value_of(call("open_test_traces")), Json::array());
    // A file chosen in the dialog may be named again by the page.
    EXPECT_TRUE(call("load_traces", {{"paths", {b.string()}}}).ok());
}

}  // namespace
}  // namespace ketterly

namespace ketterly {
namespace {

TEST_F(FiringsCommands, SelectionForAFitFindsTheSharedFolderAndTheLibrary) {
    const std::string id = "ktd_0123456789abcdef01234567";
    const fs::path a = firing("a", record_text("a", R"("conditions":{"T_grain_K":300.5},"motor":{"id":")" + id +
                                                        R"(","revision":4})"));
    LoadedTrace trace;
    trace.id = "a";
    trace.path = a.string();
    trace.design_id = id;
    trace.dt = 0.001;
    Motor design;
    design.propellant.name = "KNSB";
    ModelInputs inputs;
    inputs.rho_p = 1800.0;
    // The fired revision is found in the design library.
    Motor fired = design;
    fired.id = id;
    fired.revision = 4;
    fired.name = "As fired";
    fs::create_directories(brennock() / "Motors");
    std::ofstream(brennock() / "Motors" / "fired.kty") << write_design_file(fired, std::nullopt).value();
    auto chosen = select_firings_for_fit(app, design, {trace}, inputs, std::nullopt);
    ASSERT_TRUE(chosen.ok()) << chosen.error();
    ASSERT_EQ(chosen->firings.size(), 1u);
    EXPECT_EQ(chosen->firings[0].motor.name, "As fired");
    EXPECT_EQ(chosen->firings[0].id, "a");
    EXPECT_EQ(chosen->firings[0].dt, 0.001);
    EXPECT_EQ(chosen->inputs.T_initial, 300.5);

    AppHandle lost = app;
    lost.documents_folder = nullptr;
    auto refused = select_firings_for_fit(lost, design, {trace}, inputs, std::nullopt);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Could not find the Documents folder.");
}

}  // namespace
}  // namespace ketterly
