/*
 * Drives the firings commands through the command router against real folders, with scripted
 * answers standing in for the file dialogs. Tests lay out firing folders under
 * Documents/Brennock/Firings, call a command by name and compare its JSON or its refusal. Several
 * cases set symbolic links or outside files in the way, to show that neither their content nor
 * their data reaches an answer. The last test calls the selection for a fit directly, since it
 * relies on the same shared folders and on designs stored in Motors.
 */
#include "firings/firings_commands.hpp"
#include "firings/select_for_fit.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "design/design_file.hpp"
#include "firings/firing_fixture_test_support.hpp"
#include "json/parse.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "support/link_swap_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;
using test_support::record_text;
using test_support::samples_text;

// Adds helpers for laying out firings to the scripted router test, whose `documents`, `root`,
// `answers` and `desktop` are used below.
struct FiringsCommands : testing_support::ScriptedRouterTest {
    fs::path brennock() { return documents / "Brennock"; }
    fs::path put(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Writes the record beside its samples under the matching name "samples.evidence.json", and
    // returns the samples path, since that is what load_traces takes.
    fs::path firing(const std::string& folder, const std::string& record, int rows = 60) {
        put(brennock() / "Firings" / folder / "samples.evidence.json", record);
        return put(brennock() / "Firings" / folder / "samples.csv", samples_text(rows));
    }
    Json value_of(CommandAnswer a) {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; the null result lets the caller's own checks fail next.
        EXPECT_TRUE(a.ok()) << a.error_text();
        if (!a.ok()) return nullptr;
        auto v = parse_json(a.take_json_text());
        return v.ok() ? *v : Json();
    }
};

TEST_F(FiringsCommands, ListingAnswersAllFiveKeysAndTheFirings) {
    // Asked before any firing is written: a library without firings is an ordinary empty listing
    // with no warnings.
    auto empty = call("firings_list");
    ASSERT_TRUE(empty.ok()) << empty.error_text();
    EXPECT_EQ(empty.take_json_text(),
              R"({"root":")" + brennock().string() + R"(","campaigns":[],"loose":[],"unreadable":[],"warnings":[]})");
    // The record states 500 Hz, which the listing reports as too slow for 1000.
    firing("a", record_text("T-1", R"("sample_rate_hz":500)"));
    const Json v = value_of(call("firings_list"));
    ASSERT_EQ(v["loose"].size(), 1u);
    EXPECT_EQ(v["loose"][0]["too_slow_for"], 1000.0);
    EXPECT_EQ(v["loose"][0]["samples"], (brennock() / "Firings/a/samples.csv").string());
}

TEST_F(FiringsCommands, LoadTracesInOrderAndStopsAtTheFirstFailure) {
    const fs::path a = firing("a", record_text("T-1", R"("test_number":"1")"));
    const fs::path b = firing("b", record_text("T-2", R"("test_number":"2")"));
    // Asked for b before a, so the result shows that the request's order is kept and not the
    // folders' order. The ids "2" and "1" come from the records' test numbers.
    Json v = value_of(call("load_traces", {{"paths", {b.string(), a.string()}}}));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["id"], "2");
    EXPECT_EQ(v[1]["record_id"], "T-1");
    EXPECT_EQ(value_of(call("load_traces", {{"paths", Json::array()}})), Json::array());

    put(b.parent_path() / "other.json", record_text("T-3"));
    // Renaming takes away the record that matched samples.csv by name. The folder then holds
    // other.json and x.json, with nothing to tell which belongs to the samples.
    fs::rename(b.parent_path() / "samples.evidence.json", b.parent_path() / "x.json");
    // Firing a is sound and comes first, yet b's failure makes the whole answer an error instead
    // of a partial list.
    auto failed = call("load_traces", {{"paths", {a.string(), b.string()}}});
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error_text().find("holds 2 Tamsel test records and none is named after samples.csv"),
              std::string::npos)
        << failed.error_text();
}

TEST_F(FiringsCommands, LoadTracesReadsOnlyFiringFoldersAndChosenFiles) {
    // The content is valid samples, so a refusal can only be about where the file lies.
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
        // rfind() with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(a.error_text().rfind(c.starts, 0), 0u) << a.error_text();
    }
}

// A path in Firings is opened from that folder without following a link: a
// link there to a file or a folder, elsewhere or in Firings itself, is
// refused like a path outside, saying it is a link, and the refusal quotes
// nothing the file holds.
TEST_F(FiringsCommands, LinksOutOfTheFiringFoldersAreRefusedUnread) {
    // The content is recognisable, so a refusal that quoted the file would not equal the exact
    // text expected below.
    const fs::path secret = put(root / "etc" / "passwd", "root:x:0:0:root:/root:/bin/bash\n");
    const fs::path outside_run = put(root / "elsewhere" / "run" / "samples.csv", samples_text(60));
    const fs::path firings = brennock() / "Firings";
    fs::create_directories(firings / "run_1");
    fs::create_symlink(secret, firings / "run_1" / "samples.csv");
    fs::create_directory_symlink(outside_run.parent_path(), firings / "run_2");
    // A link that stays inside Firings is no way to a firing either.
    const fs::path a = firing("a", record_text("T-1", R"("test_number":"1")"));
    fs::create_directory_symlink(a.parent_path(), firings / "again");
    // The reason names the path component that is the link: the file itself in run_1, but the
    // folder in run_2 and again.
    const struct {
        fs::path path;
        std::string why;
    } cases[] = {
        {firings / "run_1" / "samples.csv", "it is a symbolic link, which Ketterly does not follow"},
        {firings / "run_2" / "samples.csv", "its folder run_2 is a symbolic link, which Ketterly does not follow"},
        {firings / "again" / "samples.csv", "its folder again is a symbolic link, which Ketterly does not follow"},
    };
    for (const auto& c : cases) {
        auto answer = call("load_traces", {{"paths", {c.path.string()}}});
        ASSERT_FALSE(answer.ok()) << c.path;
        EXPECT_EQ(answer.error_text(), "Ketterly loads traces only from the firing folders in " + firings.string() +
                                           " and from files you chose, and " + c.path.string() + " is neither: " +
                                           c.why + ". Use Choose files instead… to pick it.");
    }
    // The same firing loads by its real path, so it was the link "again" that was refused and not
    // the firing.
    Json v = value_of(call("load_traces", {{"paths", {a.string()}}}));
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["id"], "1");
}

// A sibling that swaps a firing's samples.csv with a link to a file outside,
// each swap one atomic step, while the page loads it: no answer ever quotes
// the outside file or loads it as the trace.
TEST_F(FiringsCommands, ALinkSwappedInWhileTracesLoadIsNeverFollowed) {
    const fs::path secret = put(root / "etc" / "passwd", "root:x:0:0:root:/root:/bin/bash\n");
    // Rows run 1 ms apart, for example "0.005000,777777". The odd pressure is a marker: finding it
    // in an answer means the outside file was loaded, so the real samples must not contain it.
    std::string outside_samples = "t_s,P_head_Pa\n";
    for (int i = 0; i < 60; ++i) outside_samples += std::to_string(i * 0.001) + ",777777\n";
    const fs::path outside = put(root / "elsewhere" / "samples.csv", outside_samples);
    const fs::path trace = firing("run_1", record_text("T-1", R"("test_number":"1")"));
    for (const fs::path& target : {secret, outside}) {
        fs::create_symlink(target, trace.parent_path() / "swap");
        // Lives for one pass of the loop, so each target is raced by a swapper of its own.
        test_support::LinkSwapper swapper(trace, trace.parent_path() / "swap");
        size_t loaded = 0;
        for (int i = 0; i < 300; ++i) {
            auto answer = call("load_traces", {{"paths", {trace.string()}}});
            // A refusal is a fair outcome when the link happens to be in place; it only must not
            // quote the secret file.
            if (!answer.ok()) {
                ASSERT_EQ(answer.error_text().find("root:x"), std::string::npos) << answer.error_text();
                continue;
            }
            const std::string text = answer.take_json_text();
            ASSERT_EQ(text.find("777777"), std::string::npos);
            ++loaded;
        }
        // Without at least one swap and one successful load the loop would have proved nothing, as
        // there would have been no race or no answer to inspect. The swapper is stopped before the
        // name it works on is removed.
        EXPECT_GT(swapper.stop(), 0u);
        EXPECT_GT(loaded, 0u);
        // Frees the name for the next target, since create_symlink() throws when the name is
        // taken.
        fs::remove(trace.parent_path() / "swap");
    }
}

TEST_F(FiringsCommands, OpenTestTracesTakesSeveralFilesAndCancelAnswersAnEmptyList) {
    const fs::path a = put(root / "x" / "samples.csv", samples_text(60));
    const fs::path b = put(root / "y" / "run.csv", samples_text(50));
    // One line per dialog: the first answers with two paths parted by a tab, the second is
    // cancelled.
    std::ofstream(answers, std::ios::app) << a.string() << "\t" << b.string() << "\ncancel\n";
    Json v = value_of(call("open_test_traces"));
    ASSERT_EQ(v.size(), 2u);
    // No record lies beside these files, so the ids come from the file names without ".csv".
    EXPECT_EQ(v[0]["id"], "samples");
    EXPECT_EQ(v[1]["id"], "run");
    // Counted before the second call, so exactly one dialog has been asked so far.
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
    // The record carries the design's id, revision 4 and a grain temperature, which are the values
    // the selection is expected to pick up.
    const fs::path a = firing("a", record_text("a", R"("conditions":{"T_grain_K":300.5},"motor":{"id":")" + id +
                                                        R"(","revision":4})"));
    // Filled in by hand instead of loaded; its design_id equals the id in the record and in the
    // stored design.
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
    // The file name holds neither id nor revision, so the design has to be found by what the file
    // contains.
    std::ofstream(brennock() / "Motors" / "fired.kty") << write_design_file(fired, std::nullopt).value();
    auto chosen = select_firings_for_fit(app, design, {trace}, inputs, std::nullopt);
    ASSERT_TRUE(chosen.ok()) << chosen.error();
    ASSERT_EQ(chosen->firings.size(), 1u);
    // `design` was given no name, so "As fired" shows that the motor came from the library file
    // and not from the design passed in.
    EXPECT_EQ(chosen->firings[0].motor.name, "As fired");
    EXPECT_EQ(chosen->firings[0].id, "a");
    EXPECT_EQ(chosen->firings[0].dt, 0.001);
    // `inputs` sets only the density here; 300.5 comes from T_grain_K in the record.
    EXPECT_EQ(chosen->inputs.T_initial, 300.5);

    AppHandle lost = app;
    // Assigning nullptr empties the function, so the Documents folder cannot be found and the
    // selection fails with that message.
    lost.documents_folder = nullptr;
    auto refused = select_firings_for_fit(lost, design, {trace}, inputs, std::nullopt);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Could not find the Documents folder.");
}

}  // namespace
}  // namespace ketterly
