// The design library through real files in a temporary Documents folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <future>
#include <regex>

#include "design/design_file.hpp"
#include "design/motor_json.hpp"
#include "files/atomic_write.hpp"
#include "files/page_paths.hpp"
#include "files/read_file.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "library/design_listing.hpp"
#include "library/library_files.hpp"
#include "support/name_order.hpp"
#include "library/save_design.hpp"
#include "library/templates.hpp"
#include "platform/fake_platform_test_support.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "platform/platform.hpp"
#include "propellant/propellant_document.hpp"
#include "router/router.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

using test_support::FakePlatform;

// Fixture that gives a test its own Documents folder, a fake desktop and a real router. The handle
// points at the state and desktop members, so they have to outlive the router. Tests mostly go
// through the router as the page does and then look at the files on disk.
struct LibraryTest : ::testing::Test {
    fs::path documents;
    fs::path motors;
    fs::path shared;
    FakePlatform desktop;
    AppState state;
    AppHandle app;
    std::unique_ptr<Router> router;

    // The order matters: the folders exist and the handle is filled in before the router is built
    // from it.
    void SetUp() override {
        documents = fresh_test_folder("ketterly-library") / "Documents";
        shared = documents / "Brennock";
        motors = shared / "Motors";
        fs::create_directories(motors);
        app.state = &state;
        app.platform = &desktop;
        app.documents_folder = [this]() -> Result<fs::path> { return documents; };
        router = std::make_unique<Router>(app, RouterOptions{1, 2});
    }
    // The router goes first, so that nothing it runs can still be using the folder when the tree
    // is deleted. The parent of Documents is removed, which also takes the files some tests put
    // beside it, such as victim.txt and Mine.kty.
    void TearDown() override {
        router.reset();
        fs::remove_all(documents.parent_path());
    }

    // Blocks until the router has answered, so a test can look at the disk straight afterwards.
    // Without a payload the command gets an empty object.
    CommandAnswer call(std::string name, Json payload = Json::object()) {
        return testing_support::call_and_wait(*router, std::move(name), std::move(payload));
    }

    // Goes through the motor writer and back through the parser, so the payload has the same form
    // as a written motor.
    static Json motor_json(const Motor& m) { return *parse_json(write_motor_compact(m)); }

    // A template motor with no id, which makes its first save give it one. The flight export is
    // added so that the copy tests can see whether a save kept it or dropped it.
    static Motor bates() {
        Motor m = template_entries()[1].motor;
        m.flight_export = FlightExport{};
        m.flight_export->designation = "H128";
        return m;
    }

    // A null path sends the save to the dialog, which takes the next queued answer; `from` is the
    // file the design was opened from. A refused save is recorded as a test failure and gives back
    // a null value.
    Json save(const Motor& m, Json path, Json from = nullptr) {
        auto a = call("save_design", {{"motor", motor_json(m)}, {"path", path}, {"from", from}, {"summary", nullptr}});
        EXPECT_TRUE(a.ok()) << a.error_text();
        return a.ok() ? Json::parse(a.json()->dump()) : Json();
    }

    Motor stored(const fs::path& p) {
        auto file = read_design_file(*read_whole_file(p));
        EXPECT_TRUE(file.ok());
        return file ? file->motor : Motor{};
    }
};

// The match has to cover the whole text, so a longer id or one with upper-case hex digits fails.
bool looks_like_design_id(const std::string& id) {
    return std::regex_match(id, std::regex("ktd_[0-9a-f]{24}"));
}

// Follows one save from the dialog to the design file and the index, checking the answer to the
// page against both.
TEST_F(LibraryTest, FirstSaveThroughTheDialogGivesANewIdentity) {
    // The answer is queued before the save, since the fake dialog has nobody to wait for.
    desktop.answers.push_back(motors / "Bates.kty");
    state.set_unsaved(true);
    Motor m = bates();
    // The suggested file name is made from this one: the outer spaces go and the slash becomes an
    // underscore, giving a_b.kty.
    m.name = "  a/b  ";
    Json out = save(m, nullptr);
    ASSERT_EQ(desktop.save_dialogs.size(), 1u);
    EXPECT_EQ(desktop.save_dialogs[0].title, "Save motor design");
    EXPECT_EQ(desktop.save_dialogs[0].file_name, "a_b.kty");
    EXPECT_EQ(desktop.save_dialogs[0].folder, motors);
    EXPECT_TRUE(looks_like_design_id(out["id"])) << out;
    EXPECT_EQ(out["revision"], 1);
    EXPECT_EQ(out["copied"], false);
    EXPECT_TRUE(out["index_error"].is_null());
    // The file the user picked counts, not the suggested name.
    EXPECT_EQ(out["path"], (motors / "Bates.kty").string());
    // The flag was set before the save, so this shows that the save cleared it.
    EXPECT_FALSE(state.unsaved_changes.load());

    Motor back = stored(motors / "Bates.kty");
    // The answer and the file have to agree on the identity, because the page sends these fields
    // back with its next save.
    EXPECT_EQ(back.id, out["id"].get<std::string>());
    EXPECT_EQ(back.content_sha256, out["content_sha256"].get<std::string>());
    ASSERT_TRUE(back.flight_export.has_value());

    // The start of the index is compared as text, not just as parsed JSON, so the order of its
    // first keys and its indentation are fixed too.
    const std::string index_text = *read_whole_file(motors / "index.json");
    EXPECT_TRUE(index_text.starts_with("{\n  \"format\": \"brennock.motor-index\",\n  \"version\": 1,\n"))
        << index_text.substr(0, 80);
    EXPECT_TRUE(index_text.ends_with("}\n"));
    Json index = *parse_json(index_text);
    EXPECT_EQ(index["format"], "brennock.motor-index");
    EXPECT_TRUE(std::regex_match(index["written_utc"].get<std::string>(),
                                 std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")));
    EXPECT_EQ(index["version"], 1);
    EXPECT_EQ(index["generator"], "Ketterly 0.34.0");
    ASSERT_EQ(index["motors"].size(), 1u);
    EXPECT_EQ(index["motors"][0]["file"], "Bates.kty");
    EXPECT_EQ(index["motors"][0]["id"], out["id"]);
    EXPECT_EQ(index["motors"][0]["grains"], 4);
    // The flight export says H128, yet the entry has an empty designation: the save came with a
    // null summary, and the index does not fall back on the export. The peak pressure is null for
    // the same lack of a summary.
    EXPECT_EQ(index["motors"][0]["designation"], "");
    EXPECT_TRUE(index["motors"][0]["peak_pressure_gauge"].is_null());
}

// Saves one design three times to show which edits count as a new revision.
TEST_F(LibraryTest, RevisionRisesOnlyWhenTheContentChanges) {
    const fs::path file = motors / "Bates.kty";
    Motor m = bates();
    Json first = save(m, file.string());
    // Takes over the identity as the page would. Id, revision and hash belong together;
    // IdentityRulesAtTheTarget shows what happens when some of them are missing.
    m.id = first["id"].get<std::string>();
    m.revision = first["revision"].get<uint32_t>();
    m.content_sha256 = first["content_sha256"].get<std::string>();

    // Name and notes are outside the hashed content, so the second save stays at revision 1.
    m.name = "Renamed";
    m.notes = "only words";
    Json second = save(m, file.string(), file.string());
    EXPECT_EQ(second["id"], first["id"]);
    EXPECT_EQ(second["revision"], 1);
    EXPECT_EQ(second["copied"], false);

    // A small change to one grain alters the hash, and the revision goes from 1 to 2 under the
    // same id.
    m.grains[0].length += 0.001;
    Json third = save(m, file.string(), file.string());
    EXPECT_EQ(third["id"], first["id"]);
    EXPECT_EQ(third["revision"], 2);
    EXPECT_NE(third["content_sha256"], first["content_sha256"]);
}

// A design saved to a file other than the one it came from becomes a design of its own, with a new
// id and revision 1, and the original keeps its bytes.
TEST_F(LibraryTest, SaveAsMakesACopyWithoutTheFlightExport) {
    const fs::path original = motors / "Bates.kty";
    Motor m = bates();
    Json first = save(m, original.string());
    m.id = first["id"].get<std::string>();
    m.revision = 1;
    m.content_sha256 = first["content_sha256"].get<std::string>();
    const std::string before = *read_whole_file(original);

    desktop.answers.push_back(motors / "Copy.kty");
    // The path is null and `from` names the original, which is how the page asks for Save as.
    Json copy = save(m, nullptr, original.string());
    EXPECT_NE(copy["id"], first["id"]);
    EXPECT_EQ(copy["revision"], 1);
    EXPECT_EQ(copy["copied"], true);
    // The motor sent did carry a flight export. The copy is written without it, so two designs do
    // not share one.
    EXPECT_FALSE(stored(motors / "Copy.kty").flight_export.has_value());
    EXPECT_EQ(*read_whole_file(original), before);

    // Save as onto its own file again is a plain save.
    desktop.answers.push_back(original);
    Json same = save(m, nullptr, original.string());
    EXPECT_EQ(same["id"], first["id"]);
    EXPECT_EQ(same["copied"], false);
}

// Covers which id a save ends up with when the target file, the motor sent, or both already have
// one.
TEST_F(LibraryTest, IdentityRulesAtTheTarget) {
    // The file at the path carries another complete identity: its id is kept.
    const fs::path file = motors / "Other.kty";
    Motor other = bates();
    // Gives the target file a complete identity of its own before the second motor is saved over
    // it.
    Json theirs = save(other, file.string());
    Motor mine = bates();
    // Id, revision and hash are all present, so this counts as a complete identity even though the
    // hash matches nothing. It still gives way to the id already in the target file.
    mine.id = "ktd_aaaaaaaaaaaaaaaaaaaaaaaa";
    mine.revision = 3;
    mine.content_sha256 = "0";
    Json out = save(mine, file.string());
    EXPECT_EQ(out["id"], theirs["id"]);
    EXPECT_EQ(out["copied"], true);
    EXPECT_FALSE(stored(file).flight_export.has_value());

    // An identity with a field missing: a new id, and a copy since it had one.
    Motor partial = bates();
    // Revision and hash are left unset, so the id alone is not continued.
    partial.id = "ktd_aaaaaaaaaaaaaaaaaaaaaaaa";
    Json fresh = save(partial, (motors / "New.kty").string());
    EXPECT_NE(fresh["id"], "ktd_aaaaaaaaaaaaaaaaaaaaaaaa");
    EXPECT_EQ(fresh["copied"], true);

    // An id that is not well-formed is never continued.
    Motor bad = bates();
    // Upper-case hex digits make the id malformed. The revision sent with it is dropped as well:
    // the save starts again at 1 instead of going on from 4 to 5.
    bad.id = "ktd_AAAAAAAAAAAAAAAAAAAAAAAA";
    bad.revision = 4;
    bad.content_sha256 = "x";
    Json renewed = save(bad, (motors / "Bad.kty").string());
    EXPECT_TRUE(looks_like_design_id(renewed["id"]));
    EXPECT_EQ(renewed["revision"], 1);

    // The last revision stays the last.
    Motor top = bates();
    top.id = "ktd_bbbbbbbbbbbbbbbbbbbbbbbb";
    // The largest 32-bit unsigned value. The stale hash calls for a higher revision, but adding
    // one would wrap round to 0, so the number stays where it is. The target is a new file and
    // `from` is null, and the complete identity is still continued.
    top.revision = 4294967295u;
    top.content_sha256 = "stale";
    Json kept = save(top, (motors / "Top.kty").string());
    EXPECT_EQ(kept["id"], "ktd_bbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(kept["revision"], 4294967295u);
}

// The design matters more than the index, so the save succeeds and the trouble travels in
// index_error.
TEST_F(LibraryTest, IndexThatCannotBeWrittenIsOnlyAWarning) {
    // A folder where index.json should be: the index write fails, the save does not.
    fs::create_directories(motors / "index.json" / "x");
    Json out = save(bates(), (motors / "A.kty").string());
    ASSERT_TRUE(out["index_error"].is_string());
    EXPECT_TRUE(out["index_error"].get<std::string>().starts_with(
        "The shared index of the design library could not be written, so Wendle and Tamsel may list it out of "
        "date: Could not save " + (motors / "index.json").string() + ": "))
        << out["index_error"];
    EXPECT_TRUE(fs::exists(motors / "A.kty"));
    // Listing the designs rewrites the index too. It meets the same obstacle and reports it next
    // to the entries it could still read.
    auto listing = call("designs_list");
    ASSERT_TRUE(listing.ok());
    EXPECT_TRUE((*listing.json())["index_error"].is_string());
}

// No dialog answer is queued, which the fake desktop treats as a cancel. The result is a null
// answer and not an error, the unsaved flag stays set, and not even an index is written.
TEST_F(LibraryTest, CancelWritesNothing) {
    state.set_unsaved(true);
    // The path, from and summary keys are left out altogether; a missing path opens the dialog
    // just as a null one does.
    auto a = call("save_design", {{"motor", motor_json(bates())}});
    ASSERT_TRUE(a.ok());
    EXPECT_TRUE(a.json()->is_null());
    EXPECT_TRUE(state.unsaved_changes.load());
    EXPECT_TRUE(fs::is_empty(motors));
}

// Clearing the unsaved flag must not hide an edit made while the save was under way. A save is
// given the count of reports as it stood when the design was sent, and clears the flag if no
// report has come since.
TEST_F(LibraryTest, EditsReportedDuringASaveStayUnsaved) {
    state.set_unsaved(true);
    // The count is taken here and the next line adds a report, so the first save below works with
    // an outdated count and leaves the flag alone.
    const auto reports = state.unsaved_reports();
    state.set_unsaved(true);  // an edit after the page sent the design
    // Calls save_design directly, because the test has to choose the count of reports itself.
    SaveRequest request{bates(), (motors / "A.kty").string(), std::nullopt, std::nullopt};
    auto saved = save_design(app, request, reports);
    ASSERT_TRUE(saved.ok());
    EXPECT_TRUE(state.unsaved_changes.load());
    // With the current count nothing newer is outstanding, and the same request now clears the
    // flag.
    ASSERT_TRUE(save_design(app, request, state.unsaved_reports()).ok());
    EXPECT_FALSE(state.unsaved_changes.load());
}

// The path lies under Motors, so it passes the path check and fails at the write: the folder "no"
// does not exist and a save does not create it.
TEST_F(LibraryTest, FailedWriteNamesTheDesignAndKeepsTheFlag) {
    state.set_unsaved(true);
    auto a = call("save_design", {{"motor", motor_json(bates())}, {"path", (motors / "no" / "x.kty").string()}});
    ASSERT_FALSE(a.ok());
    EXPECT_TRUE(a.error_text().starts_with("Could not save the design: Could not write ")) << a.error_text();
    EXPECT_TRUE(state.unsaved_changes.load());
}

// Saves a design, opens it by its path, and then tries the ways in which an open can come to
// nothing.
TEST_F(LibraryTest, OpenGivesTheSavedMotorBack) {
    Json out = save(bates(), (motors / "B.kty").string());
    auto a = call("open_design", {{"path", (motors / "B.kty").string()}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    const Json answer = Json::parse(a.take_json_text());
    EXPECT_EQ(answer["path"], (motors / "B.kty").string());
    auto motor = read_motor(answer["motor"]);
    ASSERT_TRUE(motor.ok());
    EXPECT_EQ(motor->id, out["id"].get<std::string>());
    EXPECT_EQ(motor->grains, bates().grains);

    // A missing path and a null path both open the dialog, and with no answer queued both end as a
    // cancel.
    for (Json payload : {Json::object(), Json{{"path", nullptr}}}) {
        auto cancelled = call("open_design", payload);
        ASSERT_TRUE(cancelled.ok());
        EXPECT_TRUE(cancelled.json()->is_null());
    }
    // Two dialogs for the two cancelled calls; the open by path above showed none.
    EXPECT_EQ(desktop.open_dialogs.size(), 2u);
    EXPECT_EQ(desktop.open_dialogs[0].title, "Open motor design");

    // The path is acceptable but the file is gone. The expected text is built from the system's
    // own error message, so it does not depend on the platform's wording.
    auto missing = call("open_design", {{"path", (motors / "gone.kty").string()}});
    EXPECT_EQ(missing.error_text(),
              "Could not read the file: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
}

// Opening picks the reader by the last extension, in upper or lower case, and an imported motor
// arrives without a path.
TEST_F(LibraryTest, OpenMotorFilesAreImportedByTheirExtension) {
    // A small .ric document that still has its Python type tags, which the importer has to get
    // past.
    const std::string ric =
        "data:\n  grains:\n  - type: BATES\n    properties: {diameter: 0.075, length: 0.1, coreDiameter: 0.025, "
        "inhibitedEnds: Neither}\n  nozzle: {throat: 0.01, exit: 0.03}\n  propellant:\n    name: KNSB\n"
        "    density: 1841\n    tabs:\n    - {a: 3.5e-05, n: 0.3273, minPressure: 0, maxPressure: 10300000.0, k: "
        "1.1361, m: 39.9, t: 1600}\ntype: !!python/object/apply:uilib.fileIO.fileTypes\n- 3\nversion: "
        "!!python/tuple [0, 6, 1]\n";
    // Motors from openMotor lie outside the library: the user picks them in the open dialog.
    const fs::path dir = documents.parent_path();
    for (const char* name : {"Test.mk2.ric", "Motor.RIC", ".ric"}) std::ofstream(dir / name) << ric;
    // Queues one file as the dialog's answer, then opens with a null path so that the dialog is
    // asked.
    auto open_chosen = [&](const char* name) {
        desktop.answers.push_back(dir / name);
        return call("open_design", {{"path", nullptr}});
    };

    auto imported = open_chosen("Test.mk2.ric");
    ASSERT_TRUE(imported.ok()) << imported.error_text();
    const Json answer = Json::parse(imported.take_json_text());
    // An imported motor has no design file yet, so the path is empty instead of naming the .ric
    // file.
    EXPECT_EQ(answer["path"], "");
    // Just the last extension is cut from the file name, so "Test.mk2.ric" gives "Test.mk2".
    EXPECT_EQ(answer["motor"]["name"], "Test.mk2");
    EXPECT_TRUE(open_chosen("Motor.RIC").ok());

    // Only a leading dot: no extension, so it is read as a design file.
    auto refused = open_chosen(".ric");
    EXPECT_TRUE(refused.error_text().starts_with("This is not a Ketterly design file: it has something other than"))
        << refused.error_text();
}

// One folder holds two copies of a design, a nameless design, a damaged file and files that are
// not designs. The listing has to sort them into entries, shared ids and unreadable files, and
// leave the rest out.
TEST_F(LibraryTest, ListingOrdersSharesAndReportsUnreadable) {
    Json a = save(bates(), (motors / "b.kty").string());
    // A plain file copy keeps the id, which is what puts both files under shared_ids.
    fs::copy_file(motors / "b.kty", motors / "A.kty");
    Motor other = bates();
    // A name of nothing but spaces is no use in a list, so the entry is shown under the file's
    // stem, "c".
    other.name = "   ";
    save(other, (motors / "c.KTY").string());
    { std::ofstream(motors / "broken.kty") << "{\"format\":"; }
    { std::ofstream(motors / "notes.txt") << "x"; }
    { std::ofstream(motors / ".kty") << "x"; }
    // The times are set by hand because files made moments apart have no dependable order. c.KTY
    // stays at about now, A.kty is a day old and b.kty two days.
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(motors / "b.kty", now - std::chrono::hours(48));
    fs::last_write_time(motors / "A.kty", now - std::chrono::hours(24));

    auto answer = call("designs_list");
    ASSERT_TRUE(answer.ok()) << answer.error_text();
    Json list = Json::parse(answer.json()->dump());
    ASSERT_EQ(list["entries"].size(), 3u);
    // Entries run from newest to oldest, while the index below runs by name without regard to
    // letter case. The two orders differ on purpose here, so mixing them up would show.
    EXPECT_EQ(list["entries"][0]["file"], "c.KTY");
    EXPECT_EQ(list["entries"][0]["name"], "c");
    EXPECT_EQ(list["entries"][1]["file"], "A.kty");
    EXPECT_EQ(list["entries"][2]["file"], "b.kty");
    // Only the damaged file is reported. notes.txt has another extension, and ".kty" is a leading
    // dot with no extension after it, so neither counts as a design.
    ASSERT_EQ(list["unreadable"].size(), 1u);
    EXPECT_EQ(list["unreadable"][0]["file"], "broken.kty");
    ASSERT_EQ(list["shared_ids"].size(), 1u);
    EXPECT_EQ(list["shared_ids"][0]["id"], a["id"]);
    EXPECT_EQ(list["shared_ids"][0]["files"], (Json{"A.kty", "b.kty"}));
    EXPECT_TRUE(list["index_error"].is_null());

    Json index = *parse_json(*read_whole_file(motors / "index.json"));
    std::vector<std::string> files;
    for (const auto& m : index["motors"]) files.push_back(m["file"]);
    EXPECT_EQ(files, (std::vector<std::string>{"A.kty", "b.kty", "c.KTY"}));
}

// A design is marked when the Propellants folder holds a higher revision of its propellant than
// the one it was saved with.
TEST_F(LibraryTest, DesignsWhosePropellantIsBehindTheLibraryAreMarked) {
    const fs::path propellants = shared / "Propellants";
    fs::create_directories(propellants);
    Propellant x = wimpy_red();
    // Writes the same propellant under another file name and revision, so the three files differ
    // only in how new they are.
    auto publish = [&](const char* file, std::optional<uint32_t> revision) {
        Propellant p = x;
        p.revision = revision;
        std::ofstream(propellants / file) << *write_propellant_document(p, "Ombrant 0.66.0");
    };
    publish("X3.bkprop", 3);
    publish("X5.bkprop", 5);
    publish("Xnone.bkprop", std::nullopt);

    // The highest revision in the folder is 5. A design at 2 is behind and is told 5, one at 5 is
    // level and gets null, and one with no revision counts as behind.
    struct Case {
        const char* file;
        std::optional<uint32_t> revision;
        Json behind;
    } cases[] = {{"two.kty", 2, 5}, {"five.kty", 5, nullptr}, {"none.kty", std::nullopt, 5}};
    for (const auto& c : cases) {
        Motor m = bates();
        // Replaces the revision that came with the template, so the three designs differ in just
        // this respect.
        m.propellant.revision = c.revision;
        save(m, (motors / c.file).string());
    }
    Json list = Json::parse(call("designs_list").json()->dump());
    ASSERT_EQ(list["entries"].size(), 3u);
    // Entries are matched by file name, because the order of files saved moments apart is not what
    // is tested.
    for (const auto& e : list["entries"])
        for (const auto& c : cases)
            if (e["file"] == c.file) {
                EXPECT_EQ(e["propellant_behind"], c.behind) << c.file;
            }
}

// The file argument has to be a bare .kty name. The last case would lead back into Motors itself
// and is refused all the same, as are the backslash and drive forms, which are ordinary file names
// on some systems.
TEST_F(LibraryTest, RemovalRefusesNamesOutsideTheLibrary) {
    for (const char* bad : {"..\\x.kty", "sub/x.kty", "D:x.kty", "x.txt", "", "../Motors/x.kty"}) {
        auto a = call("designs_remove", {{"file", bad}});
        EXPECT_EQ(a.error_text(), "That is not a design in the library.") << bad;
    }
    // The upper-case extension passes the name check, so this call gets as far as the deletion and
    // fails there because the file is absent.
    auto gone = call("designs_remove", {{"file", "X.KTY"}});
    EXPECT_TRUE(gone.error_text().starts_with("Could not remove it: ")) << gone.error_text();
}

// The case loads and the flight motor belong to the id and not to one file, so they stay for as
// long as some library design carries it.
TEST_F(LibraryTest, RemovingACopyKeepsTheSharedFilesAndTheLastTakesThem) {
    Json first = save(bates(), (motors / "First.kty").string());
    // A second file with the same id, made without a save.
    fs::copy_file(motors / "First.kty", motors / "Copy.kty");
    const std::string id = first["id"];
    fs::create_directories(shared / "CaseLoads");
    fs::create_directories(shared / "Thrust Curves" / "Ketterly");
    // The companion files are found by their names, built from the id, so their content does not
    // matter to the removal and "{}" will do.
    const fs::path loads = shared / "CaseLoads" / (id + ".json");
    const fs::path flight = shared / "Thrust Curves" / "Ketterly" / (id + ".bkmotor");
    { std::ofstream(loads) << "{}"; }
    { std::ofstream(flight) << "{}"; }

    auto a = call("designs_remove", {{"file", "Copy.kty"}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    // Null means that nothing is left for the user to do.
    EXPECT_TRUE(a.json()->is_null());
    EXPECT_TRUE(fs::exists(loads));
    EXPECT_TRUE(fs::exists(flight));
    // The index was rewritten by the removal and lists the remaining file alone.
    Json index = *parse_json(*read_whole_file(motors / "index.json"));
    ASSERT_EQ(index["motors"].size(), 1u);
    EXPECT_EQ(index["motors"][0]["file"], "First.kty");

    // Now no other file has the id, and both companions go with the design.
    auto b = call("designs_remove", {{"file", "First.kty"}});
    ASSERT_TRUE(b.ok()) << b.error_text();
    EXPECT_TRUE(b.json()->is_null());
    EXPECT_FALSE(fs::exists(loads));
    EXPECT_FALSE(fs::exists(flight));
    EXPECT_FALSE(fs::exists(motors / "First.kty"));
}

// No id can be read from this file, so there are no companions to look for, but the file itself
// can still be removed.
TEST_F(LibraryTest, DamagedDesignIsRemovedAlone) {
    { std::ofstream(motors / "broken.kty") << "not json"; }
    auto a = call("designs_remove", {{"file", "broken.kty"}});
    ASSERT_TRUE(a.ok());
    EXPECT_FALSE(fs::exists(motors / "broken.kty"));
    // No save ran in this test, so the index can only have come from the removal.
    EXPECT_TRUE(fs::exists(motors / "index.json"));
}

// When several files carry the id the newest one is answered. An id that is malformed or unknown
// gives null and not an error.
TEST_F(LibraryTest, LinkLookupFindsTheNewestCopyOfWellFormedIds) {
    Json first = save(bates(), (motors / "Old.kty").string());
    fs::copy_file(motors / "Old.kty", motors / "New.kty");
    // Moves the original an hour back, so the copy made just now is clearly the newer one.
    fs::last_write_time(motors / "Old.kty", fs::file_time_type::clock::now() - std::chrono::hours(1));
    const std::string id = first["id"];
    auto found = call("design_for_link", {{"id", id}});
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(*found.json(), (motors / "New.kty").string());

    std::string upper = id;
    // Starts after the four characters of "ktd_", so the prefix stays as it was and just the hex
    // digits change.
    for (size_t i = 4; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
    // The second id has the right prefix and length, 24 characters after "ktd_", but holds dots
    // and slashes. The third is well formed and belongs to no design.
    for (std::string asked : {upper, std::string("ktd_../../etc/passwd00000000"), std::string("ktd_000000000000000000000000")}) {
        auto none = call("design_for_link", {{"id", asked}});
        ASSERT_TRUE(none.ok());
        EXPECT_TRUE(none.json()->is_null()) << asked;
    }
}

// Long texts are shortened in the listing and the index, while the design file keeps them whole.
// Many files are needed to show that the answer as a whole stays small as well.
TEST_F(LibraryTest, ADesignWithAnOverLongNameLinkedManyTimesIsListedShortenedAndFoundById) {
    Motor big = bates();
    big.name = std::string(300'000, 'N');
    big.propellant.name = std::string(300'000, 'P');
    Json saved = save(big, (motors / "Big.kty").string());
    // Hard links share one file's bytes, so 100 more designs cost almost no disk. With the
    // original that makes 101 entries.
    for (int i = 0; i < 100; ++i) fs::create_hard_link(motors / "Big.kty", motors / ("Big " + std::to_string(i) + ".kty"));
    const std::string shortened_name = std::string(kListedTextChars, 'N') + "… (shortened)";
    const std::string shortened_propellant = std::string(kListedTextChars, 'P') + "… (shortened)";

    // What the scan keeps of each design is bounded, whatever its file holds.
    const DesignListing scanned = scan_design_library(motors);
    ASSERT_EQ(scanned.entries.size(), 101u);
    // (Compared as truths: a failure would otherwise print the whole names.)
    for (const DesignEntry& e : scanned.entries) {
        ASSERT_TRUE(e.name == shortened_name) << e.file << ": a name of " << e.name.size() << " bytes";
        ASSERT_TRUE(e.propellant == shortened_propellant) << e.file << ": " << e.propellant.size() << " bytes";
    }
    // The index entries are built separately from the listed ones, so they are measured
    // separately.
    for (const auto& [file, entry] : scanned.index_entries) ASSERT_LT(to_compact(entry).size(), 3'000u) << file;

    auto answer = call("designs_list");
    ASSERT_TRUE(answer.ok()) << answer.error_text();
    const std::string text = answer.json()->dump();
    // The bound is 202,000 bytes for 101 entries; unshortened, the names alone would come to about
    // 60 million.
    EXPECT_LT(text.size(), 101u * 2'000u);  // each entry's 600 kB of names answered as 0.6 kB
    Json list = Json::parse(text);
    ASSERT_EQ(list["entries"].size(), 101u);
    EXPECT_TRUE(list["entries"][0]["name"] == shortened_name);
    // Shortening the texts keeps the library within what is listed at once, so no design is left
    // out.
    EXPECT_TRUE(list["not_listed"].is_null());
    // The files are links to one design, so they share its id.
    EXPECT_EQ(list["shared_ids"][0]["files"].size(), 101u);

    const std::string index_text = *read_whole_file(motors / "index.json");
    EXPECT_LT(index_text.size(), 101u * 3'000u);
    Json index = *parse_json(index_text);
    ASSERT_EQ(index["motors"].size(), 101u);
    EXPECT_TRUE(index["motors"][0]["name"] == shortened_name);
    EXPECT_TRUE(index["motors"][0]["propellant"]["name"] == shortened_propellant);

    // The design is still found by its id, and opens whole.
    auto found = call("design_for_link", {{"id", saved["id"]}});
    ASSERT_TRUE(found.ok()) << found.error_text();
    ASSERT_TRUE(found.json()->is_string());
    auto opened = call("open_design", {{"path", *found.json()}});
    ASSERT_TRUE(opened.ok()) << opened.error_text();
    // Opening reads the design file and not the listing, so the full name comes back.
    EXPECT_EQ(Json::parse(opened.take_json_text())["motor"]["name"].get<std::string>().size(), 300'000u);
}

// When the library outgrows a listing, the oldest files are left out of both the listing and the
// index, and the page is told how many. A search by id still reaches them.
TEST_F(LibraryTest, ALibraryLargerThanAListingKeepsListsTheNewestAndStillFindsTheRestById) {
    // A design of a thousand core sections, whose index entry carries its
    // whole profile, linked many times: the newest of the library.
    Motor heavy = bates();
    heavy.grains.resize(1);
    const Section section = heavy.grains[0].sections[0];
    // The largest number of sections whose profile is still indexed, which makes each entry as
    // heavy as this motor can make it.
    heavy.grains[0].sections.assign(kMostIndexedSections, section);
    // Written straight to disk and not saved through a command, so no index exists yet and the
    // design has no id.
    std::ofstream(motors / "Heavy.kty") << *write_design_file(heavy, std::nullopt);
    const int links = 80;
    for (int i = 0; i < links; ++i)
        fs::create_hard_link(motors / "Heavy.kty", motors / ("Heavy " + std::to_string(i) + ".kty"));
    // Older designs of their own.
    Motor own = bates();
    // The design that will be left out needs a known id, so that it can be asked for afterwards.
    own.id = "ktd_0123456789abcdef01234567";
    std::ofstream(motors / "Old.kty") << *write_design_file(own, std::nullopt);
    { std::ofstream(motors / "Old broken.kty") << "not json"; }
    const auto now = fs::file_time_type::clock::now();
    // The links share one file, so setting this time changes it for all the heavy designs at once.
    // The two old files are 47 hours older and are the first to be left out.
    fs::last_write_time(motors / "Heavy.kty", now - std::chrono::hours(1));
    fs::last_write_time(motors / "Old.kty", now - std::chrono::hours(48));
    fs::last_write_time(motors / "Old broken.kty", now - std::chrono::hours(48));

    Json list = Json::parse(call("designs_list").json()->dump());
    const std::size_t listed = list["entries"].size();
    ASSERT_GT(listed, 0u);
    // At least one of the 81 heavy files must itself be left out, otherwise the limit would not
    // have been reached.
    ASSERT_LT(listed, links + 1u);
    for (const auto& e : list["entries"]) EXPECT_TRUE(e["file"].get<std::string>().starts_with("Heavy")) << e["file"];
    // The damaged file is older than the cut, so it counts among the files not listed instead of
    // being reported as unreadable.
    EXPECT_EQ(list["unreadable"], Json::array());
    // The folder holds 83 designs: 80 links, Heavy.kty, Old.kty and "Old broken.kty". If 50 were
    // listed, the message would have to say 33.
    const std::size_t left = links + 3 - listed;
    EXPECT_EQ(list["not_listed"],
              "The " + std::to_string(left) +
                  " oldest design files in the library are not listed here, nor in the index Wendle and Tamsel read: "
                  "the library holds more than Ketterly lists at once. They still open with Browse for a file…, and "
                  "Wendle's links to them still find them. Move designs you no longer need out of the folder to list "
                  "them.");
    Json index = *parse_json(*read_whole_file(motors / "index.json"));
    // The index is cut at the same place as the listing.
    EXPECT_EQ(index["motors"].size(), listed);

    // The lookup goes through the library by itself, so it finds the design that the listing had
    // no room for.
    auto found = call("design_for_link", {{"id", *own.id}});
    ASSERT_TRUE(found.ok()) << found.error_text();
    EXPECT_EQ(*found.json(), (motors / "Old.kty").string());
}

// Tests the limit on both sides: at the limit the profile is there, and one section more leaves it
// out.
TEST(LibraryIndex, ACoreOfMoreSectionsThanTheIndexHoldsIsIndexedWithoutItsProfile) {
    Motor m = template_entries()[1].motor;
    m.grains.resize(1);
    const Section section = m.grains[0].sections[0];
    m.grains[0].sections.assign(kMostIndexedSections, section);
    // A section gives two points, one for its start and one for its end, hence twice the number of
    // sections.
    EXPECT_EQ(motor_index_entry("x.kty", m, std::nullopt, "t")["core_profile"].size(), 2 * kMostIndexedSections);
    m.grains[0].sections.push_back(section);
    const OrderedJson over = motor_index_entry("x.kty", m, std::nullopt, "t");
    // The profile is dropped as a whole, not cut short, so a reader of the index cannot take part
    // of a core for all of it.
    EXPECT_FALSE(over.contains("core_profile"));
    EXPECT_EQ(over["grains"], 1u);
}

// With no way to find the Documents folder a command answers with an error text. The test needs a
// router of its own, since the fixture's was built with a working handle.
TEST_F(LibraryTest, NoDocumentsFolder) {
    AppHandle lost = app;
    lost.documents_folder = nullptr;
    Router r(lost, RouterOptions{1, 1});
    // The router answers through a callback, and the promise lets the test wait for it.
    std::promise<CommandAnswer> answered;
    r.invoke({"designs_list", Json::object()}, [&](CommandAnswer a) { answered.set_value(std::move(a)); });
    EXPECT_EQ(answered.get_future().get().error_text(), "Could not find the Documents folder.");
}

// Paths sent by the page are limited to the library and to files the user has picked in a dialog.
// Four unacceptable paths are each tried as a save target, as a file to open and as `from`.
TEST_F(LibraryTest, PathsFromThePageAreUsedOnlyInTheLibraryOrWhenChosen) {
    const fs::path victim = documents.parent_path() / "victim.txt";
    { std::ofstream(victim) << "keep"; }
    // The length 5 is given because the text starts with a NUL and would otherwise be taken as
    // empty. The result begins with the full path of A.kty, goes on past the NUL, and then has
    // ".bak".
    const std::string with_nul = (motors / "A.kty").string() + std::string("\0.bak", 5);
    struct Case {
        std::string path;
        std::string refusal_start;
    } cases[] = {
        {"../../../../" + victim.string().substr(1), "Ketterly opens and saves files only by their full path"},
        {(motors / ".." / ".." / ".." / "victim.txt").string(), "Ketterly does not follow \"..\" in a path"},
        {victim.string(), "Ketterly opens and saves only designs in the library"},
        {with_nul, "The path holds a NUL character"},
    };
    for (const auto& c : cases) {
        auto saved = call("save_design", {{"motor", motor_json(bates())}, {"path", c.path}});
        EXPECT_TRUE(saved.error_text().starts_with(c.refusal_start)) << c.path << ": " << saved.error_text();
        auto opened = call("open_design", {{"path", c.path}});
        EXPECT_TRUE(opened.error_text().starts_with(c.refusal_start)) << c.path << ": " << opened.error_text();
        // Here the path is null, so a dialog would follow if `from` were accepted; the check on
        // save_dialogs below shows that the refusal came first.
        auto as_from = call("save_design", {{"motor", motor_json(bates())}, {"path", nullptr}, {"from", c.path}});
        EXPECT_TRUE(as_from.error_text().starts_with(c.refusal_start)) << c.path << ": " << as_from.error_text();
    }
    EXPECT_EQ(*read_whole_file(victim), "keep");
    EXPECT_TRUE(desktop.save_dialogs.empty());
    // Had the path been cut at its NUL, this file would now exist.
    EXPECT_FALSE(fs::exists(motors / "A.kty"));

    // A file the user picks in the dialog may be saved to and opened again by its path.
    const fs::path mine = documents.parent_path() / "Mine.kty";
    // Picking the file in the dialog is what makes its path acceptable later, although it lies
    // outside the library.
    desktop.answers.push_back(mine);
    Json first = save(bates(), nullptr);
    EXPECT_EQ(first["path"], mine.string());
    Json again = save(bates(), mine.string(), mine.string());
    // The motor sent has no id, so the id was taken from the file already there.
    EXPECT_EQ(again["id"], first["id"]);
    auto opened = call("open_design", {{"path", mine.string()}});
    EXPECT_TRUE(opened.ok()) << opened.error_text();
}

// A .kty name does not make something a file that can be read to its end, so the type is checked
// before reading. Listing, opening and removing are each tried on the pipe.
TEST_F(LibraryTest, APipeInTheLibraryHoldsUpNothing) {
    // No program writes into this pipe: an ordinary open of it waits for ever.
    ASSERT_EQ(::mkfifo((motors / "x.kty").c_str(), 0600), 0);
    // A device reached through a link: its zeros never end, so reading it whole would not finish.
    fs::create_symlink("/dev/zero", motors / "zeros.kty");
    // This save also writes the index with the pipe and the link already in the folder, so it must
    // not be held up either.
    save(bates(), (motors / "A.kty").string());

    Json list = Json::parse(call("designs_list").json()->dump());
    EXPECT_EQ(list["entries"].size(), 1u);
    const std::string not_regular = "It is not a regular file (a pipe, a device or a folder), so Ketterly does not read it.";
    EXPECT_EQ(list["unreadable"], (Json{{{"file", "x.kty"}, {"reason", not_regular}},
                                        {{"file", "zeros.kty"}, {"reason", not_regular}}}));

    auto opened = call("open_design", {{"path", (motors / "x.kty").string()}});
    EXPECT_EQ(opened.error_text(), "Could not read the file: it is not a regular file");
    // Removal reads the design for its id before deleting it. The pipe is refused there, which
    // leaves no id, and the deletion goes ahead.
    auto removed = call("designs_remove", {{"file", "x.kty"}});
    EXPECT_TRUE(removed.ok()) << removed.error_text();
    EXPECT_FALSE(fs::exists(fs::symlink_status(motors / "x.kty")));
}

// The size is checked before the content is read, and the file stays in the listing with its
// reason so that the user can see why it is not among the designs.
TEST_F(LibraryTest, AnOversizedDesignIsListedWithItsReasonAndNotRead) {
    save(bates(), (motors / "A.kty").string());
    fs::copy_file(motors / "A.kty", motors / "huge.kty");
    // Lengthens a valid design to 2 GiB, far beyond the 8 MiB limit. Its beginning is still a good
    // design, so it is the size that decides.
    fs::resize_file(motors / "huge.kty", std::uint64_t(2) << 30);  // sparse: costs no disk
    Json list = Json::parse(call("designs_list").json()->dump());
    EXPECT_EQ(list["entries"].size(), 1u);
    EXPECT_EQ(list["unreadable"],
              (Json{{{"file", "huge.kty"}, {"reason", "It is over 8 MiB, far larger than any design, so Ketterly does not read it."}}}));
    auto opened = call("open_design", {{"path", (motors / "huge.kty").string()}});
    EXPECT_EQ(opened.error_text(), "Could not read the file: it is over 8 MiB, more than Ketterly reads of one file");
}

// A file too large for what is left of the budget is passed over, and the scan goes on to smaller
// ones behind it.
TEST_F(LibraryTest, AScanWithinABudgetReadsOnlyTheFilesThatFitAndListsTheRestUnreadable) {
    save(bates(), (motors / "A.kty").string());
    fs::copy_file(motors / "A.kty", motors / "C.kty");
    Motor longer = bates();
    // The longer name makes B.kty larger than the other two, which the size check below confirms.
    longer.name = std::string(200, 'B');
    save(longer, (motors / "B.kty").string());
    const std::uintmax_t size = fs::file_size(motors / "A.kty");
    ASSERT_GT(fs::file_size(motors / "B.kty"), size);
    // One time for all three, so that they are read in the folder's order.
    const auto written = fs::last_write_time(motors / "A.kty");
    for (const char* file : {"B.kty", "C.kty"}) fs::last_write_time(motors / file, written);

    // A takes half of it, B does not fit in the rest, C does.
    ByteBudget budget(2 * size);
    const DesignListing listing = scan_design_library(motors, budget);
    std::vector<std::string> listed;
    for (const DesignEntry& e : listing.entries) listed.push_back(e.file);
    // Sorted because the test is about which files were read, not the order they are listed in.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"A.kty", "C.kty"}));
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].file, "B.kty");
    EXPECT_EQ(listing.unreadable[0].reason,
              "Ketterly did not read it: the design files read before it took what Ketterly reads at once.");
    // A refused file takes nothing from the budget; otherwise C would not have fitted.
    EXPECT_EQ(budget.left, 0u);
    EXPECT_EQ(budget.refused, 1u);
}

// The page deals in UTF-8 text, but a file name on disk may hold other bytes. The name is put into
// a form the page can carry and turned back when the page returns it, so every command reaches the
// same file.
TEST_F(LibraryTest, ADesignWhoseNameIsNotUtf8IsListedOpenedAndRemoved) {
    Json saved = save(bates(), (motors / "Good.kty").string());
    // The byte E9 followed by a dot is not valid UTF-8.
    const std::string latin1 = "caf\xE9.kty";
    fs::copy_file(motors / "Good.kty", motors / latin1);

    auto answer = call("designs_list");
    ASSERT_TRUE(answer.ok()) << answer.error_text();
    Json list = Json::parse(answer.json()->dump());  // throws on text that is not UTF-8
    Json entry;
    // Picks out the oddly named file as the one that is not Good.kty, since its page form is not
    // known beforehand.
    for (const auto& e : list["entries"])
        if (e["file"] != "Good.kty") entry = e;
    ASSERT_TRUE(entry.is_object()) << list.dump();
    // Undoing the page form must give back the exact bytes on disk.
    EXPECT_EQ(native_of_page_text(entry["file"].get<std::string>()), latin1);
    EXPECT_EQ(list["shared_ids"][0]["files"].size(), 2u);
    Json index = *parse_json(*read_whole_file(motors / "index.json"));
    EXPECT_EQ(index["motors"].size(), 2u);

    auto opened = call("open_design", {{"path", entry["path"]}});
    ASSERT_TRUE(opened.ok()) << opened.error_text();
    Json open_answer = Json::parse(opened.take_json_text());
    EXPECT_EQ(open_answer["path"], entry["path"]);
    EXPECT_EQ(open_answer["motor"]["id"], saved["id"]);

    // Saving back into it by the path the page holds writes that same file.
    Json again = save(bates(), entry["path"], entry["path"]);
    EXPECT_EQ(again["path"], entry["path"]);
    EXPECT_EQ(again["id"], saved["id"]);

    auto removed = call("designs_remove", {{"file", entry["file"]}});
    ASSERT_TRUE(removed.ok()) << removed.error_text();
    // The file with the odd bytes is gone and the other copy remains.
    EXPECT_FALSE(fs::exists(motors / latin1));
    EXPECT_TRUE(fs::exists(motors / "Good.kty"));
}

// A temporary file is swept when the process named in it has ended and the file is not too recent.
// The four files vary those two conditions.
TEST_F(LibraryTest, StartUpSweepsTheTemporaryFilesOfSavesCutShort) {
    // The id of a process that has ended.
    const pid_t child = ::fork();
    // The child leaves with _exit, so it does not run the test program's own exit handling a
    // second time. The parent then waits for it, since an ended child that has not been waited for
    // still holds its process id.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const auto now = fs::file_time_type::clock::now();
    // Makes a temporary file named as a save would name it, with the process and the age chosen by
    // the caller, and gives back its name.
    auto leave = [&](const std::string& name, pid_t pid, std::chrono::seconds age) {
        const std::string file = temporary_file_name(name, static_cast<std::uint64_t>(pid), 1797400000123456789u, 7);
        std::ofstream(motors / file) << "{";
        fs::last_write_time(motors / file, now - age);
        return file;
    };
    const std::string killed = leave("A.kty", child, std::chrono::seconds(120));
    const std::string killed_index = leave("index.json", child, std::chrono::seconds(90));
    // Old enough to go, but its process is this test, which is still running.
    const std::string running = leave("B.kty", ::getpid(), std::chrono::seconds(120));
    // The process has ended, but 5 seconds is too recent; the index file above, at 90 seconds, is
    // old enough.
    const std::string just_now = leave("C.kty", child, std::chrono::seconds(5));
    sweep_cut_short_saves(app);
    EXPECT_FALSE(fs::exists(motors / killed));
    EXPECT_FALSE(fs::exists(motors / killed_index));
    EXPECT_TRUE(fs::exists(motors / running));
    EXPECT_TRUE(fs::exists(motors / just_now));
}

// A save that could not be read back is refused before anything on disk changes.
TEST_F(LibraryTest, ASaveTooLargeToOpenAgainKeepsTheEarlierFile) {
    const fs::path file = motors / "Bates.kty";
    Json first = save(bates(), file.string());
    const std::string before = *read_whole_file(file);

    // A measured result of 12 MB attached to the design.
    Motor big = bates();
    // The same id as the stored design, so without the size limit this would be an ordinary save
    // over the file.
    big.id = first["id"].get<std::string>();
    ResearchResult measured;
    measured.label = "Stand firing";
    measured.kind = ResultKind::measured;
    // 400,000 points are what bring the file over the limit.
    measured.thrust.assign(400'000, TimeValue{0.125, 1234.5});
    big.research = {measured};
    // Calls save_design directly, so the large motor does not have to travel through a command's
    // payload.
    auto saved = save_design(app, SaveRequest{big, file.string(), file.string(), std::nullopt}, 0);
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().starts_with("The design would be ")) << saved.error();
    EXPECT_TRUE(saved.error().ends_with(" MB, larger than the 8 MiB Ketterly can open again; remove the research "
                                        "results attached to it (or other long texts) and save again."))
        << saved.error();
    // The earlier design is still there byte for byte.
    EXPECT_EQ(*read_whole_file(file), before);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(motors)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // The whole folder is compared, so a temporary file left by the refused save would show up as
    // a third name.
    EXPECT_EQ(names, (std::vector<std::string>{"Bates.kty", "index.json"}));
}

// Goes beyond Motors to the shared folders, where other programs keep files too. The sweep has to
// take Ketterly's own leftovers and leave files of other kinds, other programs' items and files
// still being written.
TEST_F(LibraryTest, StartUpSweepsCutShortSavesInEveryFolderKetterlyWrites) {
    // The same way of getting the id of an ended process as in the sweep test above.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const auto now = fs::file_time_type::clock::now();
    // Creates the folder when needed and makes the file 120 seconds old, so age is not what keeps
    // a file here.
    auto leave = [&](const fs::path& folder, const std::string& name, pid_t pid) {
        fs::create_directories(folder);
        const fs::path file =
            folder / temporary_file_name(name, static_cast<std::uint64_t>(pid), 1797400000123456789u, 7);
        std::ofstream(file) << "{";
        fs::last_write_time(file, now - std::chrono::seconds(120));
        return file;
    };
    const fs::path propellants = shared / "Propellants";
    const fs::path ombrant = shared / "Inbox" / "Ombrant";
    // In the inboxes the prefix of the name decides as well as the extension: kts_ for Ombrant,
    // wnq_ and wnd_ for Wendle.
    const fs::path gone[] = {
        leave(propellants, "Race.bkprop", child),
        leave(shared / "Predictions", "Bates M-TL.json", child),
        leave(shared / "Test plans", "ktd_0123456789abcdef01234567-n1.json", child),
        // The temporary file of a staged test plan.
        leave(shared / "Test plans",
              temporary_file_name("Plans n2.json", static_cast<std::uint64_t>(child), 1797400000123456789u, 0), child),
        leave(shared / "Thrust Curves" / "Ketterly", "ktd_0123456789abcdef01234567.bkmotor", child),
        leave(ombrant, "kts_20250307T090502_2b3c4d.json", child),
        // A request to Wendle and a reply to one of its suggestions.
        leave(shared / "Inbox" / "Wendle", "wnq_20250307T090502_2b3c4d.json", child),
        leave(shared / "Inbox" / "Wendle", "wnd_a.json", child),
    };
    // Each of these fails one condition: the process still runs, the extension or prefix is not
    // Ketterly's there, or the folder is not swept at all.
    const fs::path kept[] = {
        leave(propellants, "Live.bkprop", ::getpid()),       // a program still writing it
        leave(propellants, "recipes.db", child),             // not a kind of file Ketterly writes there
        leave(shared / "Batches", "B-12.json", child),       // a folder Ketterly never writes
        leave(ombrant, "bkb_20250307T090502_2b3c4d.json", child),  // another program's item
        leave(shared / "Inbox" / "Wendle", "skm_20250307T090502_2b3c4d.json", child),
        leave(shared / "Inbox" / "Wendle", "wnq_live.json", ::getpid()),
    };
    // A send cut short after delivery, and a reply being answered, when the program ended.
    const fs::path sent = shared / "Inbox" / "Ketterly" / "sent";
    const std::string item = "{\"id\": \"kts_20250307T090502_abcdef\"}\n";
    const fs::path own = shared / "Inbox" / "Ketterly";
    // The temporary file of a sent copy. Unlike the others it is to be completed under its final
    // name and not deleted.
    const fs::path cut_short = leave(sent, "kts_20250307T090502_abcdef.json", child);
    // The temporary name a reply has while it is being answered, marked by its ".claimed" ending.
    const fs::path claim = own / temporary_file_name("wnd_a.json", static_cast<std::uint64_t>(child),
                                                     1797400000123456789u, 8, ".claimed");
    // `leave` wrote a lone brace, and these two need whole content to be restored. Writing it
    // makes the files new again, so their age is set back once more.
    for (const auto& [file, bytes] : {std::pair{cut_short, item}, std::pair{claim, std::string("{}")}}) {
        std::ofstream(file) << bytes;
        fs::last_write_time(file, now - std::chrono::seconds(120));
    }
    sweep_cut_short_saves(app);
    for (const auto& f : gone) EXPECT_FALSE(fs::exists(f)) << f;
    for (const auto& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
    // The sent copy now stands under its final name with its content unchanged.
    EXPECT_EQ(*read_whole_file(sent / "kts_20250307T090502_abcdef.json"), item);
    // The reply is back under its own name, where it can be answered again, and the claimed file
    // is gone.
    EXPECT_EQ(*read_whole_file(own / "wnd_a.json"), "{}");
    EXPECT_FALSE(fs::exists(claim));
}

// Checks how the profile joins grains into one core and how file times are turned into text.
TEST(LibraryIndex, CoreProfileAndTimes) {
    Grain g;
    g.length = 0.1;
    Section s;
    s.length = 0.1;
    s.start.core_d = 0.02;
    g.sections = {s};
    // The first grain has no end size and keeps its bore of 0.02 throughout; this one widens to
    // 0.03.
    Grain tapered = g;
    tapered.sections[0].end = Dims{0.03, 0, 0, 0};
    // Positions run on from grain to grain, so the second 0.1 m grain covers 0.1 to 0.2. The joint
    // at 0.1 appears twice, once as the end of the first grain and once as the start of the
    // second, which lets the bore jump there.
    EXPECT_EQ(core_profile({g, tapered}).dump(), "[[0.0,0.02],[0.1,0.02],[0.1,0.02],[0.2,0.03]]");
    // The added 9000000 does not show in the answer, so parts of a second are cut off and not
    // rounded up.
    EXPECT_EQ(modified_utc_text(116444736000000000 + 9000000), "1970-01-01T00:00:00Z");
    // Zero gives the same start of 1970, not an earlier date.
    EXPECT_EQ(modified_utc_text(0), "1970-01-01T00:00:00Z");
}

// These rules give the index its order of names.
TEST(LibraryIndex, NamesCompareWithoutLetterCase) {
    // Letters outside ASCII are lowered too: the two bytes of É become the two bytes of é.
    EXPECT_EQ(lower_case_text("\xC3\x89TOILE.KTY"), "\xC3\xA9toile.kty");  // ÉTOILE.KTY
    // Compared byte by byte, "B" would come before "a".
    EXPECT_TRUE(case_blind_less("a.kty", "B.kty"));
    // When one name is the beginning of the other, the shorter comes first.
    EXPECT_TRUE(case_blind_less("ab", "ABC"));
    // Names that differ only in case are equal here, so neither is less than the other.
    EXPECT_FALSE(case_blind_less("A.kty", "a.kty"));
    EXPECT_EQ(lower_case_text(std::string("x\xFFY")), std::string("x\xFFy"));  // invalid bytes stay
}

// Shows what an index entry holds with a summary from the simulation and without one.
TEST(LibraryIndex, GaugePressureAndMissingSummary) {
    Motor m = template_entries()[1].motor;
    Saved summary;
    summary.peak_pressure = 3000000.0;
    OrderedJson e = motor_index_entry("x.kty", m, summary, "t");
    // The summary's pressure is absolute and the index gives gauge pressure: 3000000 less one
    // standard atmosphere of 101325 is 2898675.
    EXPECT_EQ(e["peak_pressure_gauge"], 2898675.0);
    OrderedJson none = motor_index_entry("x.kty", m, std::nullopt, "t");
    // Without a summary the impulse is 0 while the burn time is null, so a reader cannot take the
    // zero for a result by itself.
    EXPECT_EQ(none["total_impulse"], 0.0);
    EXPECT_TRUE(none["burn_time"].is_null());
    // Sizes come from the motor, so they are there without a summary.
    EXPECT_EQ(none["throat_d"], m.nozzle.throat_d);
    EXPECT_EQ(none["propellant"].dump(), R"({"name":"Wimpy Red","id":"bkp_d0699d71df579c4f8b51d9eb","revision":8})");
    // With nothing to give, these keys are left out altogether and not written as null.
    EXPECT_FALSE(none.contains("case"));
    EXPECT_FALSE(none.contains("id"));
}

}  // namespace
}  // namespace ketterly
