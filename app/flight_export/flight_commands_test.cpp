// The flight hand-off commands through the router: what a flight motor would
// hold, the export to Skarrow's folder or a chosen file, and the re-send
// after a save.
#include "flight_export/flight_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ballistics/simulate_command.hpp"
#include "ballistics/test_motors.hpp"
#include "design/design_id.hpp"
#include "design/motor_json.hpp"
#include "flight_export/export_curve.hpp"
#include "json/parse.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "support/byte_budget.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// `copy_path` builds the copy's file name from this id, so the motors made by `saved_motor` are
// revisions of one design that share a single file in the flight program's folder.
constexpr const char* kDesignId = "ktd_0123456789abcdef01234567";
constexpr const char* kCaseId = "wcc_0123456789abcdef01234567";

// Binary mode hands back the bytes as they lie on disk, line ends included, so a test can compare
// a copy before and after a call. A file that cannot be opened gives an empty string.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The content hash is computed last, over the finished motor. A test that changes a field
// afterwards must compute it again, or the motor counts as changed since its save.
Motor saved_motor(uint32_t revision) {
    Motor m = test_motors::bates_motor();
    m.id = kDesignId;
    m.revision = revision;
    m.flight_export = FlightExport{};
    m.flight_export->diameter = 0.075;
    m.flight_export->delays = "6-8";
    m.content_sha256 = compute_design_id(m);
    return m;
}

// Goes through the motor's own JSON writer, so the commands get the motor in its written form and
// have to read it back.
Json motor_arg(const Motor& m) { return *parse_json(write_motor_compact(m)); }

struct FlightCommands : testing_support::ScriptedRouterTest {
    fs::path copy_path() const { return documents / "Brennock" / "Thrust Curves" / "Ketterly" / (std::string(kDesignId) + ".bkmotor"); }
    // A refused command marks the test as failed and gives a null Json, so the message shows the
    // refusal's own text. Tests that expect a refusal use `call` directly instead.
    Json answer_of(CommandAnswer a) {
        EXPECT_TRUE(a.ok()) << a.error_text();
        return a.ok() ? *parse_json(a.take_json_text()) : Json();
    }
    Json send(const Motor& m, const char* to = "skarrow") {
        return answer_of(call("export_skarrow", {{"motor", motor_arg(m)}, {"curve", "standard"}, {"to", to}}));
    }
    // Passes the motor alone, with no live prediction, so the only hint of an erosive curve is
    // what the copy itself holds.
    Json resend(const Motor& m) { return answer_of(call("resend_skarrow", {{"motor", motor_arg(m)}})); }
    // The file name says nothing of the case: the link has to be found through the id inside. The
    // name is empty and no length is given, so callers can see what stands in for each. The
    // hardware mass of 1.2 is what a propellant mass gets added to.
    void write_case() {
        const fs::path cases = documents / "Brennock" / "Cases";
        fs::create_directories(cases);
        std::ofstream(cases / "tube.wndl")
            << R"({"format":"brennock.wendle.design","version":1,"case":{"id":")" << kCaseId
            << R"(","revision":2,"name":""},"interface":{"case_od":0.08,"hardware_mass":1.2}})";
    }
};

TEST_F(FlightCommands, ExportToSkarrowsFolderThenResendOnlyWhatChanged) {
    const Motor m = saved_motor(4);
    // The null answer is a success, not an error: saving a design that was never sent must neither
    // fail nor create a copy.
    EXPECT_TRUE(resend(m).is_null());  // never sent: nothing to update
    EXPECT_FALSE(fs::exists(copy_path()));

    const Json sent = send(m);
    EXPECT_EQ(sent["path"], copy_path().string());
    EXPECT_EQ(sent["shared"], true);
    EXPECT_EQ(sent["sent"]["revision"], 4);
    EXPECT_EQ(sent["sent"]["generator"], "Ketterly 0.34.0");
    // The diameter is missing from this list because it was typed; length and loaded mass were
    // neither typed nor given by a linked case. The order counts, since JSON arrays compare
    // element by element.
    EXPECT_EQ(sent["sent"]["estimated"], Json::array({"length_m", "loaded_mass_kg"}));
    const std::string text = read_bytes(copy_path());
    ASSERT_TRUE(text.ends_with("}\n") && !text.ends_with("}\n\n"));
    // Pins the indentation, two spaces at the top level and four one level down, and that `app`
    // comes first inside `design`.
    EXPECT_NE(text.find("\n  \"design\": {\n    \"app\": \"Ketterly\""), std::string::npos);
    const Json doc = *parse_json(text);
    EXPECT_EQ(doc["motor"]["diameter_m"], 0.075);  // as typed on the Export page
    // The typed text "6-8" becomes two numbers, one for each side of the dash.
    EXPECT_EQ(doc["motor"]["delays_s"], Json::array({6.0, 8.0}));

    // An unchanged design: the copy stays as it is, its time of writing too.
    const Json same = resend(m);
    EXPECT_EQ(same["updated"], false);
    EXPECT_EQ(same["failed"], false);
    EXPECT_EQ(same["message"], "Skarrow already has this motor: revision 4 with the standard simulation.");
    EXPECT_EQ(same["sent"]["revision"], 4);
    EXPECT_EQ(read_bytes(copy_path()), text);

    // The next saved revision is sent again.
    const Json updated = resend(saved_motor(5));
    // Nothing but the revision moved from 4 to 5, and that alone is enough to have the copy
    // rewritten.
    EXPECT_EQ(updated["updated"], true);
    EXPECT_EQ(updated["message"], "Skarrow's copy of this motor was updated: revision 5 with the standard simulation.");
    EXPECT_EQ((*parse_json(read_bytes(copy_path())))["design"]["revision"], 5);

    // A design changed since its save cannot be built: the copy stays.
    Motor changed = saved_motor(6);
    // The content hash is left as it was, so it no longer matches the motor. That mismatch is how
    // the change since the save shows.
    changed.nozzle.exit_d = 0.023;
    const std::string before = read_bytes(copy_path());
    const Json failed = resend(changed);
    EXPECT_EQ(failed["failed"], true);
    // The revision named is the 5 read from the copy, not the 6 of the design being saved; the
    // reason for the refusal follows the colon.
    EXPECT_EQ(failed["message"],
              "Skarrow's copy of this motor was not updated and still holds revision 5 with the standard simulation: "
              "Save your changes first, so the motor Skarrow gets is the saved revision.");
    EXPECT_EQ(read_bytes(copy_path()), before);

    // A copy that is no flight motor is said to be unreadable, and left.
    std::ofstream(copy_path()) << "{";
    const Json unreadable = resend(m);
    EXPECT_EQ(unreadable["failed"], true);
    // With nothing readable there is no record to report. When a readable copy is kept, `sent`
    // still tells what it holds.
    EXPECT_TRUE(unreadable["sent"].is_null());
    EXPECT_EQ(unreadable["message"], "The flight motor in Skarrow's folder (" + copy_path().string() +
                                         ") could not be read, so it was not updated. Send it again from the Export "
                                         "page.");
}

// Whether the rebuilt motor counts as the copy already there: the inputs
// hash, the revision and the estimated names must all agree.
TEST_F(FlightCommands, ResendRewritesOnlyACopyThatDiffers) {
    const Motor m = saved_motor(4);
    const Json sent = send(m);
    const std::string written = read_bytes(copy_path());
    // `change` is a plain function pointer, so the lambdas in the table can capture nothing; each
    // works only on the document it is given.
    struct Case {
        const char* what;
        void (*change)(Json&);
        bool rewritten;
    };
    // Each row differs from the written copy in at most one respect, so a failure points at one
    // part of the comparison. The time of writing must not count: a rebuilt motor has a new one,
    // and every save would then rewrite the copy.
    const Case cases[] = {
        {"as written", [](Json&) {}, false},
        {"another time of writing", [](Json& doc) { doc["written_utc"] = "2020-01-01T00:00:00Z"; }, false},
        {"no revision", [](Json& doc) { doc["design"].erase("revision"); }, true},
        {"another inputs hash", [](Json& doc) { doc["inputs_sha256"] = std::string(64, '0'); }, true},
        {"estimated in another order",
         [](Json& doc) { doc["estimated"] = Json::array({"loaded_mass_kg", "length_m"}); }, true},
        {"one estimated name fewer", [](Json& doc) { doc["estimated"] = Json::array({"length_m"}); }, true},
    };
    for (const Case& c : cases) {
        // Parsed afresh for each row, so that one row's change does not carry over into the next.
        Json copy = *parse_json(written);
        c.change(copy);
        std::ofstream(copy_path(), std::ios::binary | std::ios::trunc) << copy.dump(2) << "\n";
        // Read back after the edited copy is written, because dumping the document again may not
        // give the same bytes as `written`.
        const std::string before = read_bytes(copy_path());
        const Json report = resend(m);
        EXPECT_EQ(report["updated"], c.rewritten) << c.what;
        EXPECT_EQ(report["failed"], false) << c.what;
        if (c.rewritten) {
            EXPECT_EQ(report["message"], "Skarrow's copy of this motor was updated: revision 4 with the standard simulation.")
                << c.what;
            // The report describes the motor just built, not the copy it replaced: in the row with
            // a hash of zeros, the value here is again that of the first send.
            EXPECT_EQ(report["sent"]["inputs_sha256"], sent["sent"]["inputs_sha256"]) << c.what;
            const std::string after = read_bytes(copy_path());
            EXPECT_TRUE(after.ends_with("}\n") && !after.ends_with("}\n\n")) << c.what;
            // A second call right after the update finds the copy current.
            EXPECT_EQ(resend(m)["message"], "Skarrow already has this motor: revision 4 with the standard simulation.")
                << c.what;
            EXPECT_EQ(read_bytes(copy_path()), after) << c.what;
        } else {
            EXPECT_EQ(report["message"], "Skarrow already has this motor: revision 4 with the standard simulation.")
                << c.what;
            EXPECT_EQ(read_bytes(copy_path()), before) << c.what;
        }
    }
}

// An erosive copy keeps its curve: when the design can no longer give that
// curve, the copy is left as it is and the report says why.
TEST_F(FlightCommands, AnErosiveCopyIsNeverReplacedByTheStandardCurve) {
    const Motor m = saved_motor(4);
    send(m);
    const Json standard = *parse_json(read_bytes(copy_path()));
    // The first section names no method, so there is no prediction to run and the wording has no
    // brackets. The second names M-TL without its parameters, so a run is attempted and fails.
    const std::pair<Json, std::string> cases[] = {
        {Json{{"curve", "erosive"}, {"method", nullptr}, {"params", nullptr}},
         "Skarrow's copy of this motor was not updated and still holds revision 4 with the erosive prediction: " +
             std::string(kNoErosivePredictionToSend)},
        {Json{{"curve", "erosive"}, {"method", "M-TL"}, {"params", nullptr}},
         "Skarrow's copy of this motor was not updated and still holds revision 4 with the erosive prediction "
         "(M-TL): The erosive prediction (M-TL) could not be run: "},
    };
    for (const auto& [section, message] : cases) {
        Json copy = standard;
        // The curve a copy holds is recorded in its `ketterly` section. Replacing that section
        // turns a standard copy into an erosive one without running a prediction.
        copy["ketterly"] = section;
        std::ofstream(copy_path(), std::ios::binary | std::ios::trunc) << copy.dump(2) << "\n";
        const std::string before = read_bytes(copy_path());
        const Json report = resend(m);
        EXPECT_EQ(report["updated"], false);
        EXPECT_EQ(report["failed"], true);
        // Only the beginning is compared, because the second message goes on with the reason the
        // run itself gave.
        EXPECT_TRUE(report["message"].get<std::string>().starts_with(message)) << report["message"];
        EXPECT_EQ(report["sent"]["curve"], "erosive");
        EXPECT_EQ(report["notes"], Json::array());
        EXPECT_EQ(read_bytes(copy_path()), before);
    }
}

// A copy a newer Ketterly wrote tells what Skarrow has, but is never replaced
// by this one: neither the re-send after a save nor a send from the Export page.
TEST_F(FlightCommands, ACopyANewerKetterlyWroteIsNeverReplaced) {
    send(saved_motor(4));
    Json newer = *parse_json(read_bytes(copy_path()));
    // Only the version number changes, so the rest of the copy is still in the form this program
    // reads.
    newer["version"] = 99;
    std::ofstream(copy_path(), std::ios::binary | std::ios::trunc) << newer.dump(2) << "\n";
    const std::string before = read_bytes(copy_path());
    const std::string refusal =
        "Skarrow's copy of this motor (" + copy_path().string() +
        ") was written by a newer Ketterly (flight motor version 99), and this one would lose what it holds, so it "
        "was left as it is. Update Ketterly, or remove that file to send this motor again.";

    // Revision 5 against a copy of revision 4 would normally be an update, so the refusal can only
    // come from the version.
    const Json report = resend(saved_motor(5));
    EXPECT_EQ(report["updated"], false);
    EXPECT_EQ(report["failed"], true);
    EXPECT_EQ(report["message"], refusal);
    EXPECT_EQ(report["sent"]["revision"], 4);
    // The same words reach the caller in two ways: a re-send succeeds with a report marked as
    // failed, while a send is refused with an error.
    CommandAnswer sent = call("export_skarrow", {{"motor", motor_arg(saved_motor(5))}, {"curve", "standard"}, {"to", "skarrow"}});
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error_text(), refusal);
    EXPECT_EQ(read_bytes(copy_path()), before);

    // The page is told before any save, so that it says what a save will do.
    const Json state = answer_of(call("flight_state", {{"motor", motor_arg(saved_motor(5))}, {"propellantMass", 0.8}}));
    EXPECT_EQ(state["last"]["revision"], 4);
    // Being behind and being newer are reported independently: the copy holds revision 4 of a
    // design now at 5, and still no save will replace it.
    EXPECT_EQ(state["behind"], true);
    EXPECT_EQ(state["newer_version"], 99);
}

// Only a copy of a version newer than this Ketterly writes is named so.
TEST_F(FlightCommands, FlightStateNamesOnlyANewerCopysVersion) {
    send(saved_motor(4));
    const Json written = *parse_json(read_bytes(copy_path()));
    // A number above the written version is named, and 2 is already above it. 1 << 40 does not fit
    // in 32 bits, so it shows that the value is not cut short. The text "2" and the fraction 2.0
    // are not whole-number versions, so neither counts as newer.
    const std::pair<Json, Json> cases[] = {
        {written["version"], nullptr},  // as this Ketterly writes it
        {2, 2},
        {Json(std::uint64_t{1} << 40), Json(std::uint64_t{1} << 40)},
        {"2", nullptr},  // no version Ketterly ever wrote: read as the oldest
        {2.0, nullptr},
    };
    for (const auto& [version, named] : cases) {
        Json copy = written;
        copy["version"] = version;
        std::ofstream(copy_path(), std::ios::binary | std::ios::trunc) << copy.dump(2) << "\n";
        const Json state = answer_of(call("flight_state", {{"motor", motor_arg(saved_motor(4))}, {"propellantMass", 0.8}}));
        EXPECT_EQ(state["newer_version"], named) << version;
        // Whatever the version holds, the rest of the copy is still read, so the page can say
        // which revision was sent.
        EXPECT_EQ(state["last"]["revision"], 4) << version;
    }
    fs::remove(copy_path());
    EXPECT_TRUE(answer_of(call("flight_state", {{"motor", motor_arg(saved_motor(4))}, {"propellantMass", 0.8}}))["newer_version"].is_null());
}

// A check that the path merely exists would take the folder for a copy and report it as
// unreadable. The answer has to be null, as when nothing was sent.
TEST_F(FlightCommands, AFolderInPlaceOfTheCopyIsNoCopy) {
    fs::create_directories(copy_path());
    EXPECT_TRUE(resend(saved_motor(4)).is_null());
}

TEST_F(FlightCommands, ExportToAChosenFileLeavesSkarrowsCopyAlone) {
    Motor m = saved_motor(4);
    // The suggested file name is made from this: the outer spaces go, and the slash and the colon
    // each become an underscore, giving a_b_c.
    m.name = " a/b:c ";
    m.content_sha256 = compute_design_id(m);
    answer(root / "chosen.bkmotor");
    const Json saved = send(m, "Skarrow");  // only the exact word means Skarrow's folder
    EXPECT_EQ(saved["shared"], false);
    // `sent` describes a copy in the flight program's folder, so a motor saved elsewhere leaves it
    // null and later saves have nothing to update.
    EXPECT_TRUE(saved["sent"].is_null());
    EXPECT_FALSE(fs::exists(copy_path()));
    // Stops the test here when no dialog was asked for, since the next lines read the first entry.
    ASSERT_EQ(desktop->asked_saves.size(), 1u);
    EXPECT_EQ(desktop->asked_saves[0].file_name, "a_b_c.bkmotor");
    EXPECT_EQ(desktop->asked_saves[0].title, "Save flight motor");
    EXPECT_EQ((*parse_json(read_bytes(root / "chosen.bkmotor")))["format"], "brennock.flight-motor");

    answer("");  // cancelled: nothing written, null answered
    auto cancelled = call("export_skarrow", {{"motor", motor_arg(m)}, {"curve", "standard"}, {"to", "file"}});
    ASSERT_TRUE(cancelled.ok());
    EXPECT_EQ(cancelled.take_json_text(), "null");
}

TEST_F(FlightCommands, RefusalsBeforeAnythingIsWritten) {
    Motor unsaved = test_motors::bates_motor();
    const auto refused = [&](Json payload) {
        // The payload is taken by value and moved on, so each call gets its own. The error text is
        // returned for the caller to compare in full or by its beginning.
        auto a = call("export_skarrow", std::move(payload));
        EXPECT_FALSE(a.ok());
        return a.error_text();
    };
    EXPECT_EQ(refused({{"motor", motor_arg(unsaved)}, {"curve", "standard"}, {"to", "skarrow"}}),
              "Save the design first. Skarrow keeps track of a motor by the saved design's id and revision.");
    EXPECT_EQ(refused({{"motor", motor_arg(saved_motor(4))}, {"curve", "standard"}}),
              "invalid args `to` for command `export_skarrow`: command export_skarrow missing required key to");
    EXPECT_EQ(refused({{"motor", motor_arg(saved_motor(4))}, {"curve", "standard"}, {"erosive", {{"x", 1}}},
                       {"to", "skarrow"}}),
              "invalid args `erosive` for command `export_skarrow`: missing field `method`");
    Motor zero = saved_motor(4);
    zero.flight_export->diameter = 0.0;
    // This call also asks for the erosive curve without giving a prediction, and the answer is
    // still about the diameter.
    EXPECT_EQ(refused({{"motor", motor_arg(zero)}, {"curve", "erosive"}, {"to", "skarrow"}}),
              "The motor diameter typed on the Export page is not a number above zero. Type it again, or clear the "
              "box to use the linked case's or Ketterly's estimate.");
    // A typed diameter smaller than the grains, said in the page's units.
    Motor narrow = saved_motor(4);
    narrow.flight_export->diameter = 0.05;
    narrow.content_sha256 = compute_design_id(narrow);
    // 0.05 m is 50.0 mm, and 0.05 / 0.0254 = 1.969 in; the grain's 54.0 mm is 2.126 in. Null units
    // read the same as none given, which means SI.
    const std::pair<Json, std::string> units[] = {
        {nullptr, "The motor diameter (50.0 mm) is smaller than the widest grain (54.0 mm)."},
        {"imperial", "The motor diameter (1.969 in) is smaller than the widest grain (2.126 in)."},
    };
    for (const auto& [system, words] : units) {
        // Both destinations must refuse alike. For a file, the refusal has to come before the save
        // dialog, so that the user is not asked for a name in vain; the empty list of dialogs at
        // the end checks this.
        for (const char* to : {"skarrow", "file"}) {
            const std::string text = refused({{"motor", motor_arg(narrow)}, {"curve", "standard"}, {"to", to}, {"units", system}});
            EXPECT_TRUE(text.starts_with(words)) << text;
        }
    }
    // The motor is still too narrow here, yet the complaint is about the units: arguments are read
    // before the motor is looked at.
    EXPECT_TRUE(refused({{"motor", motor_arg(narrow)}, {"curve", "standard"}, {"to", "skarrow"}, {"units", 3}})
                    .starts_with("invalid args `units` for command `export_skarrow`: "));
    // Even the folder must not appear, so it may be created only after the checks have passed.
    EXPECT_FALSE(fs::exists(documents / "Brennock" / "Thrust Curves"));
    EXPECT_TRUE(desktop->asked_saves.empty());
}

TEST_F(FlightCommands, FlightStateTellsWhereEachValueComesFrom) {
    Motor m = saved_motor(4);
    m.flight_export->delays.clear();
    // The link remembers revision 1 and an old name, while the case file holds revision 2 and an
    // empty name, so the answers show which of the two was used.
    m.case_ref = CaseRef{kCaseId, 1, "Old name"};
    m.content_sha256 = compute_design_id(m);
    write_case();
    // `extra` is laid over the two required arguments, so a call can add a prediction without
    // repeating them.
    const auto state = [&](const Motor& motor, Json extra = Json::object()) {
        Json payload{{"motor", motor_arg(motor)}, {"propellantMass", 0.8}};
        payload.update(extra);
        return answer_of(call("flight_state", payload));
    };
    Json s = state(m);
    // The typed value wins, although the linked case offers a diameter of 0.08.
    EXPECT_EQ(s["diameter"], (Json{{"value", 0.075}, {"source", "typed"}}));
    EXPECT_EQ(s["length"], (Json{{"value", 0.25}, {"source", "estimate"}}));
    // The propellant mass passed in plus the case's hardware mass: 0.8 + 1.2 = 2.0.
    EXPECT_EQ(s["loaded_mass"], (Json{{"value", 2.0}, {"source", "case"}}));
    // Both parts come from the file: its revision 2 rather than the link's 1, and its id in place
    // of the empty name.
    EXPECT_EQ(s["case"], std::string(kCaseId) + " (revision 2)");
    EXPECT_EQ(s["curve"], "standard");
    EXPECT_TRUE(s["erosive_method"].is_null());
    EXPECT_TRUE(s["last"].is_null());
    EXPECT_EQ(s["behind"], false);
    auto first = call("flight_state", {{"motor", motor_arg(m)}, {"propellantMass", 0.8}});
    // Compared as raw text, because comparing parsed objects would not notice a change in the
    // order of the keys.
    EXPECT_TRUE(first.take_json_text().starts_with(R"({"diameter":{"value":0.075,"source":"typed"},"length":{)"));

    s = state(m, {{"erosive", {{"method", "M-TL"}}}});
    EXPECT_EQ(s["curve"], "erosive");
    EXPECT_EQ(s["erosive_method"], "M-TL");

    m.flight_export->diameter.reset();
    m.content_sha256 = compute_design_id(m);
    send(m);
    // This motor has no linked case and a typed diameter, unlike the one just sent. `last`
    // therefore comes from the copy, while the dimensions come from the design passed in.
    s = state(saved_motor(5));
    EXPECT_EQ(s["last"]["revision"], 4);
    EXPECT_EQ(s["behind"], true);
    EXPECT_EQ(s["diameter"]["source"], "typed");

    auto missing = call("flight_state", {{"motor", motor_arg(m)}});
    EXPECT_EQ(missing.error_text(),
              "invalid args `propellantMass` for command `flight_state`: command flight_state missing required key "
              "propellantMass");
}

// A file of the Cases folder that takes all a listing reads, sorting first,
// leaves the linked case's own file read all the same; a linked case whose
// file cannot be read is said to be so, naming it, never to be absent.
TEST_F(FlightCommands, TheLinkedCaseIsReadByItsOwnNameWhateverElseTheFolderHolds) {
    const fs::path cases = documents / "Brennock" / "Cases";
    fs::create_directories(cases);
    // Leaves only 20 bytes of the listing's budget, fewer than the case file needs. A search that
    // read the folder in order would use up its budget on this file and miss the case.
    std::ofstream(cases / "a-junk.wndl") << std::string(kListingBytes - 20, ' ');
    // Named after the case's id, which is what lets it be opened directly without going through
    // the listing.
    const fs::path own = cases / (std::string(kCaseId) + ".wndl");
    std::ofstream(own) << R"({"format":"brennock.wendle.design","version":1,"case":{"id":")" << kCaseId
                       << R"(","revision":2,"name":"Tube"},"interface":{"case_od":0.08,"hardware_mass":1.2}})";
    Motor m = saved_motor(4);
    m.flight_export->diameter.reset();
    m.case_ref = CaseRef{kCaseId, 2, "Tube"};
    m.content_sha256 = compute_design_id(m);
    const auto state = [&] { return answer_of(call("flight_state", {{"motor", motor_arg(m)}, {"propellantMass", 0.8}})); };
    Json s = state();
    // With the typed value cleared, the case's own 0.08 is used, which proves that its file was
    // read.
    EXPECT_EQ(s["diameter"], (Json{{"value", 0.08}, {"source", "case"}}));
    EXPECT_TRUE(s["case_unread"].is_null());
    Json sent = send(m);
    EXPECT_EQ((*parse_json(read_bytes(copy_path())))["motor"]["diameter_m"], 0.08);
    for (const Json& note : sent["notes"]) EXPECT_EQ(note.get<std::string>().find("Cases"), std::string::npos) << note;

    // The text breaks off after 35 characters, right behind the comma, which is where the
    // message's column 35 comes from.
    std::ofstream(own, std::ios::trunc) << R"({"format":"brennock.wendle.design",)";
    const std::string unread = "Ketterly could not read the linked case's file " + own.string() +
                               ". It is not valid JSON: it ends before its JSON does (line 1, column 35).";
    s = state();
    // An unreadable case does not stop the answer: the diameter falls back to the estimate, and
    // `case_unread` carries the reason.
    EXPECT_EQ(s["diameter"]["source"], "estimate");
    EXPECT_EQ(s["case_unread"], unread);
    sent = send(m);
    // The motor is still sent. The note repeats the reason word for word and adds what was left
    // out because of it, so the two texts must stay in step.
    EXPECT_NE(std::find(sent["notes"].begin(), sent["notes"].end(),
                        Json(unread + " Its mass, length and centre of mass were not used.")),
              sent["notes"].end())
        << sent["notes"];
}

// The desktop as open_flight_folder meets it: the folders it was asked to show.
struct FolderDesktop final : platform::Platform {
    std::vector<fs::path> shown;
    Result<platform::DialogAnswer> ask_open_path(const platform::OpenDialog&) override { return platform::DialogAnswer{}; }
    Result<platform::DialogAnswer> ask_save_path(const platform::SaveDialog&) override { return platform::DialogAnswer{}; }
    Status open_with_system(const std::string&, const std::string&) override { return {}; }
    Status open_folder(const fs::path& folder, const std::string& what) override {
        shown.push_back(folder);
        // Fails on an empty description, so the command must also pass words for what it is
        // opening, not just the path.
        if (what.empty()) return fail("no words for the folder");
        return {};
    }
    bool link_handler_registered() override { return false; }
    void quit(int) override {}
    void restart() override {}
};

TEST_F(FlightCommands, OpenFlightFolderMakesTheFolderAndShowsIt) {
    FolderDesktop folders;
    // Works on a copy of the handle, so the fixture's own router keeps its desktop. `folders` is
    // declared before the router that points to it and so outlives it.
    AppHandle handle = app;
    handle.platform = &folders;
    Router own(handle, RouterOptions{1, 1});
    auto opened = testing_support::call_and_wait(own, "open_flight_folder", Json::object());
    ASSERT_TRUE(opened.ok()) << opened.error_text();
    EXPECT_EQ(opened.take_json_text(), "null");
    const fs::path folder = documents / "Brennock" / "Thrust Curves" / "Ketterly";
    // Nothing in this test creates the folder beforehand, so the command has to make it before
    // showing it, as for a user who has not yet sent a motor.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(folders.shown, std::vector<fs::path>{folder});
}

}  // namespace
}  // namespace ketterly
