// The case-link commands through real files in a temporary Documents folder.
#include "case_link/case_link_commands.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "ballistics/test_motors.hpp"
#include "case_link/case_loads.hpp"
#include "design/design_file.hpp"
#include "design/design_id.hpp"
#include "design/erosive_run_json.hpp"
#include "design/motor_json.hpp"
#include "files/read_file.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "platform/fake_platform_test_support.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "router/router.hpp"
#include "support/byte_budget.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// Has to pass is_design_id, or write_case_loads would answer null and the sharing tests would find
// no file.
constexpr const char* kDesignId = "ktd_0123456789abcdef01234567";
const std::string kCaseA = "wcc_aaaaaaaaaaaaaaaaaaaaaaaa";
const std::string kCaseB = "wcc_bbbbbbbbbbbbbbbbbbbbbbbb";

// Each test gets its own Documents folder and a router over it, so commands run the way the page
// calls them while the test looks at the files they leave.
struct CaseLinkTest : ::testing::Test {
    fs::path documents, shared, motors, cases;
    test_support::FakePlatform desktop;
    AppState state;
    AppHandle app;
    std::unique_ptr<Router> router;

    void SetUp() override {
        documents = fresh_test_folder("ketterly-caselink") / "Documents";
        shared = documents / "Brennock";
        motors = shared / "Motors";
        cases = shared / "Cases";
        // Motors is the one folder made up front. Cases appears with the first write_case and
        // CaseLoads with the first sharing, which lets tests see what happens when either is
        // missing.
        fs::create_directories(motors);
        app.state = &state;
        app.platform = &desktop;
        // Points the shared folder lookup at the test's own folder instead of the user's real
        // Documents.
        app.documents_folder = [this]() -> Result<fs::path> { return documents; };
        router = std::make_unique<Router>(app, RouterOptions{1, 2});
    }
    void TearDown() override {
        // The router goes first, so that it no longer exists while the folder its commands work in
        // is deleted.
        router.reset();
        // Removes the parent of Documents, which also takes along files a test placed beside the
        // library.
        fs::remove_all(documents.parent_path());
    }
    CommandAnswer call(std::string name, Json payload = Json::object()) {
        return testing_support::call_and_wait(*router, std::move(name), std::move(payload));
    }
    // For calls that should succeed. A refusal is recorded with its text and a null value comes
    // back, so the test goes on; use call when a refusal is expected.
    Json answer(std::string name, Json payload = Json::object()) {
        auto a = call(std::move(name), std::move(payload));
        EXPECT_TRUE(a.ok()) << a.error_text();
        return a.ok() ? *parse_json(a.take_json_text()) : Json();
    }
    // The text in more is put in right after the case object and before the closing brace, so it
    // must begin with a comma and hold whole members.
    void write_case(const std::string& file, const std::string& id, int revision, const std::string& name,
                    const std::string& more = "") {
        fs::create_directories(cases);
        std::ofstream(cases / file, std::ios::binary)
            << R"({"format":"brennock.wendle.design","version":1,"case":{"id":")" + id + R"(","revision":)" +
                   std::to_string(revision) + R"(,"name":")" + name + "\"}" + more + "}";
    }
    // A design saved under its id into the library, as a save leaves it.
    static Motor saved_motor() {
        Motor m = test_motors::tl_bates_motor();
        m.id = kDesignId;
        m.revision = 2;
        m.content_sha256 = compute_design_id(m);
        // Only the method is set, so a full run computed by M-TL differs from this one, and
        // sharing the loads has something to store in the file.
        m.erosive_run = ErosiveRun{.method = "M-TL"};
        return m;
    }
    fs::path save_file(const Motor& m, const std::string& name = "Bates.kty") {
        const fs::path p = motors / name;
        std::ofstream(p, std::ios::binary) << *write_design_file(m, std::nullopt);
        return p;
    }
    static Json motor_json(const Motor& m) { return *parse_json(write_motor_compact(m)); }
    // A file that cannot be read gives empty text, not a test failure.
    static std::string bytes(const fs::path& p) {
        auto read = read_whole_file(p);
        return read ? *read : std::string();
    }
};

TEST_F(CaseLinkTest, CasesListShowsOneCasePerIdByNameWithWhatWasSetAside) {
    // Revision 4 wins over revision 3 even with the canonical name and a later save.
    write_case(kCaseA + ".wndl", kCaseA, 3, "beta", R"(,"saved_utc":"2026-05-01T00:00:00Z")");
    write_case("copy.wndl", kCaseA, 4, "beta",
               R"(,"saved_utc":"2026-01-01T00:00:00Z","interface":{"meop":5e6,"case_od":"wide","x_kept":[1]},)"
               R"("motor":{"id":")" + std::string(kDesignId) + R"(","revision":2,"name":"M"})");
    write_case("alpha.wndl", kCaseB, 1, "Alpha", R"(,"interface":{})");
    // Full Unicode lower case: "éa" before "Éz", which byte order would swap.
    write_case("e1.wndl", "wcc_cccccccccccccccccccccccc", 1, "\xC3\x89z");
    // The literal is split because a hex escape takes in every hex digit that follows, and "a" is
    // one: unsplit, it would be read as part of the escape.
    write_case("e2.wndl", "wcc_dddddddddddddddddddddddd", 1, "\xC3\xA9" "a");
    {
        // Has the id of alpha.wndl and a higher revision, 9, but a format version that is not
        // read. It must be set aside without pushing out the readable revision 1.
        std::ofstream(cases / "newer.wndl")
            << R"({"format":"brennock.wendle.design","version":7,"case":{"id":")" + kCaseB + R"(","revision":9}})";
    }
    const Json list = answer("cases_list");
    EXPECT_EQ(list["folder"], cases.string());
    // Six files make four cases: two of them share kCaseA, of which one is listed, and newer.wndl
    // is set aside.
    ASSERT_EQ(list["cases"].size(), 4u);
    EXPECT_EQ(list["cases"][0]["case"]["name"], "Alpha");
    EXPECT_EQ(list["cases"][2]["case"]["name"], "\xC3\xA9" "a");
    EXPECT_EQ(list["cases"][3]["case"]["name"], "\xC3\x89z");
    const Json& beta = list["cases"][1];
    EXPECT_EQ(beta["case"]["revision"], 4);
    EXPECT_EQ(beta["file"], "copy.wndl");
    // The text "wide" is no value for case_od, so the member is named as unread and listed as
    // null, while meop beside it keeps its value.
    EXPECT_EQ(beta["unread"], Json::array({"case_od"}));
    EXPECT_EQ(beta["interface"]["meop"], 5e6);
    EXPECT_TRUE(beta["interface"]["case_od"].is_null());
    // A member the program does not know is passed through, and one the file does not have is not
    // made up.
    EXPECT_EQ(beta["interface"]["x_kept"], Json::array({1}));
    EXPECT_FALSE(beta["interface"].contains("grain_aft_from_exit"));
    EXPECT_EQ(beta["motor"]["id"], kDesignId);
    EXPECT_FALSE(list["cases"][0].contains("motor"));
    EXPECT_FALSE(list["cases"][0].contains("unread"));
    EXPECT_EQ(list["shadowed"], Json::array({kCaseA + ".wndl"}));
    ASSERT_EQ(list["unreadable"].size(), 1u);
    EXPECT_EQ(list["unreadable"][0]["reason"],
              "It was saved by a newer Wendle (design format version 7). Update Ketterly to read it.");
    // The id is reported even though the file as a whole is refused. The file gives no name, so
    // none is listed.
    EXPECT_EQ(list["unreadable"][0]["id"], kCaseB);
    EXPECT_FALSE(list["unreadable"][0].contains("name"));

    // The interface as listed reads back through check_case unchanged.
    const Json check = answer("check_case", {{"motor", motor_json(saved_motor())}, {"interface", beta["interface"]},
                                             {"unread", beta["unread"]}});
    // The call passes no erosive figure, which is found first; the unread member handed back from
    // the listing is found next.
    EXPECT_EQ(check["findings"][0]["code"], "erosive_missing");
    EXPECT_EQ(check["findings"][1]["code"], "unread");
}

TEST_F(CaseLinkTest, NoCasesFolderGivesEmptyLists) {
    // The fixture has not made Cases, and a missing folder is an empty list rather than an error.
    // Its path is still answered.
    const Json list = answer("cases_list");
    const Json expected = {{"cases", Json::array()}, {"folder", cases.string()}, {"shadowed", Json::array()},
                           {"unreadable", Json::array()}};
    EXPECT_EQ(list, expected);
}

TEST_F(CaseLinkTest, CheckCaseRefusesArgumentsItCannotRead) {
    const Json m = motor_json(test_motors::bates_motor());
    // Each payload is valid up to the argument named in its error, so a changed reading order
    // shows up as another sentence.
    struct Row {
        Json payload;
        std::string error;
    } rows[] = {
        {{{"motor", m}}, "invalid args `interface` for command `check_case`: command check_case missing required key interface"},
        {{{"motor", m}, {"interface", nullptr}},
         "invalid args `interface` for command `check_case`: invalid type: null, expected struct Interface"},
        {{{"motor", m}, {"interface", {{"proof_tested", 1}}}},
         "invalid args `interface` for command `check_case`: invalid type: integer `1`, expected a boolean"},
        {{{"motor", m}, {"interface", Json::object()}, {"erosive", {{"peak", 1}}}},
         "invalid args `erosive` for command `check_case`: missing field `method`"},
        {{{"motor", m}, {"interface", Json::object()}, {"unread", {1}}},
         "invalid args `unread` for command `check_case`: invalid type: integer `1`, expected a string"},
        // The first faulty argument in reading order is the one named.
        {{{"motor", m}, {"interface", "x"}, {"peakPressure", "high"}},
         "invalid args `interface` for command `check_case`: invalid type: string \"x\", expected struct Interface"},
        {{{"motor", m}, {"interface", Json::object()}, {"peakPressure", "high"}, {"erosive", {{"peak", 1}}}},
         "invalid args `peakPressure` for command `check_case`: invalid type: string \"high\", expected f64"},
    };
    for (auto& row : rows) EXPECT_EQ(call("check_case", row.payload).error_text(), row.error) << row.payload;

    // The least a check can be given: a motor and an empty interface. The whole text is compared,
    // so an added or renamed field fails here too. The peak fields are null because no peak was
    // passed.
    const Json plain = answer("check_case", {{"motor", m}, {"interface", Json::object()}});
    EXPECT_EQ(plain.dump(), R"({"findings":[{"allowed":null,"code":"proof","have":null,"level":"note","text":"This case )"
                            R"(has not been proof tested. Its rating is calculated, not demonstrated."}],"peak_gauge":null,)"
                            R"("peak_method":null,"peak_remembered":false,"peak_source":null,"throat_d":0.0085})");
}

TEST_F(CaseLinkTest, UnsavedDesignSharesNothing) {
    Motor m = test_motors::bates_motor();
    // This motor has no id, so there is no file name to share it under. The command answers null
    // and does not even make the folder.
    const Json none = answer("write_case_loads", {{"motor", motor_json(m)}, {"path", nullptr}});
    EXPECT_TRUE(none.is_null());
    EXPECT_FALSE(fs::exists(shared / "CaseLoads"));
}

TEST_F(CaseLinkTest, LoadsAreSharedAndTheRunKeptSoTheCheckFindsIt) {
    const Motor m = saved_motor();
    const fs::path file = save_file(m);
    const Json out = answer("write_case_loads", {{"motor", motor_json(m)}, {"path", file.string()}});
    EXPECT_EQ(out["path"], (shared / "CaseLoads" / (std::string(kDesignId) + ".json")).string());
    EXPECT_EQ(out["erosive_status"], (Json{{"method", "M-TL"}, {"reason", nullptr}, {"state", "current"}}));
    EXPECT_TRUE(out["memory_error"].is_null());
    const std::string loads = bytes(shared / "CaseLoads" / (std::string(kDesignId) + ".json"));
    // The file ends in a newline after the closing brace, which is part of the expected text.
    EXPECT_TRUE(loads.ends_with("}\n"));

    // The design file now remembers the run, with its identity unchanged.
    auto reopened = read_design_file(bytes(file));
    ASSERT_TRUE(reopened.ok());
    ASSERT_TRUE(reopened->motor.erosive_run.has_value());
    // Storing the run is not a save by the user: revision stays 2 and the content hash stays as it
    // was.
    EXPECT_EQ(reopened->motor.revision, 2u);
    EXPECT_EQ(reopened->motor.content_sha256, m.content_sha256);
    EXPECT_EQ(to_value(write_erosive_run(*reopened->motor.erosive_run)), out["erosive_run"]);

    // The check reproduces the key: the remembered peak counts, nothing is missing.
    const Json check = answer("check_case", {{"motor", motor_json(reopened->motor)},
                                             {"interface", {{"meop", 1e9}, {"proof_tested", true}}},
                                             {"peakPressure", 1000.0}});
    EXPECT_EQ(check["peak_source"], "erosive");
    EXPECT_EQ(check["peak_remembered"], true);
    EXPECT_TRUE(check["findings"].empty()) << check;
}

TEST_F(CaseLinkTest, LinerBondedOnlyWhenTheLinkedCaseSaysSo) {
    write_case("bonded.wndl", kCaseA, 1, "Bonded", R"(,"interface":{"liner_case_bonded":true})");
    write_case("loose.wndl", kCaseB, 1, "Loose", R"(,"interface":{"liner_case_bonded":false})");
    const fs::path loads = shared / "CaseLoads" / (std::string(kDesignId) + ".json");
    struct Row {
        std::string link;
        bool bonded;
    };
    // The third link has the letters of kCaseA in upper case. It must not match bonded.wndl, and
    // finding no case gives unbonded loads instead of a refusal.
    for (const Row& row : {Row{kCaseA, true}, Row{kCaseB, false}, Row{"wcc_AAAAAAAAAAAAAAAAAAAAAAAA", false}}) {
        Motor m = saved_motor();
        m.erosive_run.reset();
        m.case_ref = CaseRef{row.link, 1, ""};
        // The design id is the same in each pass, so the loads file is replaced each time and read
        // again below.
        answer("write_case_loads", {{"motor", motor_json(m)}, {"path", nullptr}});
        const Json doc = *parse_json(bytes(loads));
        EXPECT_EQ(doc["runs"][0].contains("bonded_area"), row.bonded) << row.link;
        // The link is written into the loads as the design has it, even when no case was found for
        // it.
        EXPECT_EQ(doc["case"]["id"], row.link);
    }
}

// The linked case's own file is read whatever else the Cases folder holds,
// so that its bonded liner reaches the loads; when it cannot be read, the
// loads are refused, naming it, rather than written for an unbonded liner.
TEST_F(CaseLinkTest, TheLinkedCasesOwnFileDecidesTheLinerOrRefusesTheLoads) {
    // The padding makes this file end less than 200 bytes short of kListingBytes, and its name
    // sorts before the linked case's file. The linked case must be found all the same.
    write_case("a-junk.wndl", kCaseB, 1, "Junk", R"(,"pad":")" + std::string(kListingBytes - 200, ' ') + "\"");
    write_case(kCaseA + ".wndl", kCaseA, 1, "Bonded", R"(,"interface":{"liner_case_bonded":true})");
    const fs::path loads = shared / "CaseLoads" / (std::string(kDesignId) + ".json");
    Motor m = saved_motor();
    m.erosive_run.reset();
    m.case_ref = CaseRef{kCaseA, 1, "Bonded"};
    answer("write_case_loads", {{"motor", motor_json(m)}, {"path", nullptr}});
    EXPECT_TRUE(parse_json(bytes(loads))->at("runs")[0].contains("bonded_area"));

    // Without this the loads written above would still be there, and the last check could not show
    // that the refused call wrote nothing.
    fs::remove(loads);
    // A lone opening brace keeps the file present under the linked id but leaves it unreadable,
    // which must not pass for a case that is missing.
    std::ofstream(cases / (kCaseA + ".wndl"), std::ios::trunc) << "{";
    auto refused = call("write_case_loads", {{"motor", motor_json(m)}, {"path", nullptr}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error_text(),
              "Ketterly could not read the linked case's file " + (cases / (kCaseA + ".wndl")).string() +
                  ". It is not valid JSON: it ends before its JSON does (line 1, column 1). Ketterly cannot tell "
                  "whether the case's liner is bonded, which the loads depend on, so they were not written.");
    EXPECT_FALSE(fs::exists(loads));
}

TEST_F(CaseLinkTest, SameRunMadeLaterDoesNotRewriteTheDesignFile) {
    Motor m = saved_motor();
    // Built with an unbonded liner, as the command will build it, since this design has no linked
    // case. The stored run then differs from the command's run in its time alone.
    auto fresh = build_case_loads(m, false);
    ASSERT_TRUE(fresh.ok());
    Motor stored = m;
    stored.erosive_run = fresh->erosive_run;
    stored.erosive_run->run_utc = "2000-01-01T00:00:00Z";
    const fs::path file = save_file(stored);
    const std::string before = bytes(file);
    const Json out = answer("write_case_loads", {{"motor", motor_json(m)}, {"path", file.string()}});
    EXPECT_TRUE(out["memory_error"].is_null());
    // If same_run compared the times too, the file would be rewritten with a new run_utc and these
    // bytes would differ.
    EXPECT_EQ(bytes(file), before);
}

TEST_F(CaseLinkTest, SaveLandingWhileTheRunIsKeptIsNotLost) {
    const Motor m = saved_motor();
    const fs::path file = save_file(m);
    Motor newer = m;
    // A changed grain length gives the newer save another content, so overwriting it with the
    // older motor would lose a real edit.
    newer.grains[0].length = 0.08;
    newer.revision = 3;
    newer.content_sha256 = compute_design_id(newer);
    const std::string saved_meanwhile = *write_design_file(newer, std::nullopt);
    KeepRunHooks hooks;
    // Runs after the file has been read and checked but before it is read again, so the second
    // read sees the newer save.
    hooks.before_write = [&] { std::ofstream(file, std::ios::binary | std::ios::trunc) << saved_meanwhile; };
    // Called directly because the command has no way to pass hooks.
    auto written = write_case_loads(app, m, file.string(), hooks);
    ASSERT_TRUE(written.ok()) << written.error();
    ASSERT_TRUE(written->has_value());
    // Giving way to another save is not reported as an error; the loads themselves were shared.
    EXPECT_FALSE((*written)->memory_error.has_value());
    EXPECT_EQ(bytes(file), saved_meanwhile);
}

TEST_F(CaseLinkTest, DesignFileOutsideTheLibraryIsNotTouched) {
    const Motor m = saved_motor();
    // Beside Documents, and so outside the library, though still inside the folder that TearDown
    // removes.
    const fs::path outside = documents.parent_path() / "elsewhere.kty";
    std::ofstream(outside, std::ios::binary) << *write_design_file(m, std::nullopt);
    const std::string before = bytes(outside);
    const Json out = answer("write_case_loads", {{"motor", motor_json(m)}, {"path", outside.string()}});
    // The command as a whole succeeds, since the loads were already written; the refusal of the
    // path arrives as memory_error alone.
    EXPECT_TRUE(out["memory_error"].get<std::string>().starts_with("Ketterly opens and saves only designs"))
        << out["memory_error"];
    EXPECT_EQ(bytes(outside), before);
    // This path lies in the library and passes the check on paths, so it fails one step later, at
    // the read.
    const Json missing = answer("write_case_loads", {{"motor", motor_json(m)}, {"path", (motors / "gone.kty").string()}});
    EXPECT_TRUE(missing["memory_error"].get<std::string>().starts_with("Could not read " + (motors / "gone.kty").string()))
        << missing["memory_error"];
}

TEST_F(CaseLinkTest, DesignFileLocksShareOneLockPerFile) {
    auto held = state.design_files.lock(motors / "A.kty");
    std::mutex* first = held.mutex();
    // Must be released before the same file is locked again: a std::mutex cannot be taken twice by
    // one thread. The pointer is kept only to compare the two locks.
    held.unlock();
    // Another spelling of the same file, through a folder that does not exist. It has to lead to
    // the same lock, or two callers could write one file together.
    auto again = state.design_files.lock(motors / "sub" / ".." / "A.kty");
    EXPECT_EQ(again.mutex(), first);
    again.unlock();
    auto other = state.design_files.lock(motors / "B.kty");
    EXPECT_NE(other.mutex(), first);
}

}  // namespace
}  // namespace ketterly
