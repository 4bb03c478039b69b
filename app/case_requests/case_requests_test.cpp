/*
 * Exercises case requests and case suggestions against a real folder tree that the fixture makes
 * afresh for each test. Tests put files in place as the case program would, then call the body
 * functions directly or go through the command table, and check both the answer and the files left
 * behind. Direct calls can take a scripted clock, scripted seeds and case loads steps that
 * simulate nothing, which makes ids and refusals exact. The tests on claims interrupt an answer
 * through its hooks, or date a claim back under an ended process, to show what the next look at
 * the inbox makes of it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>

#include "ballistics/test_motors.hpp"
#include "case_requests/case_request_commands.hpp"
#include "case_requests/case_suggestion_commands.hpp"
#include "command/command_args.hpp"
#include "design/design_file.hpp"
#include "design/design_id.hpp"
#include "files/atomic_write.hpp"
#include "files/ended_process_test_support.hpp"
#include "files/read_file.hpp"
#include "json/parse.hpp"
#include "library/design_listing.hpp"
#include "library/library_files.hpp"
#include "platform/fake_platform_test_support.hpp"
#include "router/command_table.hpp"
#include "support/byte_budget.hpp"
#include "support/test_folder_test_support.hpp"
#include "support/utc_time.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// The id saved_motor carries. A suggestion naming it is one for the open design, and a suggestion
// naming another id makes the listing look for that design's name.
constexpr const char* kDesign = "ktd_aaaaaaaaaaaaaaaaaaaaaaaa";
constexpr const char* kCase = "wcc_0123456789abcdef01234567";
// The time has no zone letter: the sender appends the Z in created_utc, and the request id takes
// the same time without its punctuation, as in wnq_20261217T184500_000007.
constexpr const char* kNow = "2026-12-17T18:45:00";

// The three arguments are pasted in as raw JSON, so a caller writes the quotes itself. That lets a
// test give a scheme of null, or a version that is the number 2, the string "2" or the fraction
// 2.0.
std::string presence(const std::string& accepts = R"(["brennock.case-request/1"])",
                     const std::string& scheme = R"("wendle")", const std::string& version = "1") {
    return R"({"format":"brennock.app","version":)" + version +
           R"(,"app":"Wendle","app_version":"3.2.0","deep_link_scheme":)" + scheme + R"(,"accepts":)" + accepts + "}";
}

// Only id is quoted here; motor and values are raw JSON, null meaning a suggestion tied to no
// design. Some tests look for the exact text "revision":4 and change it to 5, so the spelling
// without spaces matters, and so does the case being the only member with a revision when motor is
// null.
std::string suggestion(const std::string& id, const std::string& motor = "null", const std::string& values =
                           R"([{"key":"grain_od","value":0.05,"unit":"m","note":"liner"},{"key":"max_pressure","value":6500000,"unit":"Pa"}])") {
    return R"({"format":"brennock.case-suggestion","version":1,"id":")" + id + R"(","case":{"id":")" + kCase +
           R"(","name":"Tube","revision":4},"motor":)" + motor + R"(,"values":)" + values +
           R"(,"reason":"Liner","created_utc":"2026-12-16T10:00:00Z"})";
}

// A design as it stands after a save: it has an id, a revision and a content hash. It has two
// grains, which the shrink count and the request's grain_count rely on, and its revision 2 is what
// older suggestions and runs are judged against.
Motor saved_motor() {
    Motor m = test_motors::bates_motor(2);
    m.name = "Test BATES";
    m.id = kDesign;
    m.revision = 2;
    m.content_sha256 = std::string(64, 'b');
    return m;
}

// The members are filled by position: retention, material, hardware, spacer allowance in metres,
// and what the case is rated for. A reordering of the struct's text members would still compile
// here and change what the tests ask for.
Wants wants() { return Wants{"snap_ring", "6061-T6", "metric", 0.0, "limit"}; }

// Runs without simulating: a fixed standard run, no erosive prediction.
CaseLoadsSteps quick_steps(std::vector<std::string>* written = nullptr) {
    CaseLoadsSteps steps;
    steps.build = [](const Motor& motor, bool) -> Result<CaseLoadsInputs> {
        // An empty design is refused here because there is no simulation in these steps to refuse
        // it.
        if (motor.grains.empty()) return fail("The design has no grains.");
        CaseLoadsInputs loads;
        loads.simulation.summary.peak_pressure = 5.0e6;
        loads.simulation.summary.throat_d = 0.0085;
        return loads;
    };
    // Notes the path that would be written and creates no file, which is why tests using these
    // steps find no CaseLoads entry in the folder. The vector is held by pointer, may be null, and
    // must outlive the steps.
    steps.write = [written](const CaseLoadsInputs&, const Motor& motor, const fs::path& folder, const std::string&) -> Status {
        // The test of an unsaved design expects this very text back, which shows that the sender
        // passes on the error of a step unchanged.
        if (!motor.id) return fail("Save the design first: case loads are filed under the design's id.");
        if (written) written->push_back((folder / (*motor.id + ".json")).string());
        return {};
    };
    return steps;
}

// Gives a fixed time and then the given seeds in order. The deque is held through a shared_ptr, so
// that the lambda can pop from it without being mutable and copies of the source go on with one
// sequence rather than each starting again.
exchange::IdSource scripted_ids(std::deque<std::uint32_t> numbers) {
    auto shared = std::make_shared<std::deque<std::uint32_t>>(std::move(numbers));
    return {[] { return std::string(kNow); },
            [shared] {
                // The list must not be empty, since front is read without a check. The last number
                // stays in the queue and is given again: {1, 2} yields 1, 2, 2 and so on, so a
                // sender that draws more often than expected meets a repeated seed, not an empty
                // queue.
                const std::uint32_t n = shared->front();
                if (shared->size() > 1) shared->pop_front();
                return n;
            }};
}

// Gives each test its own documents folder with the shared folder inside it. The commands find
// that folder through app.documents_folder, while direct calls are handed shared, so both ways of
// calling work on the same files.
struct SharedFolder : ::testing::Test {
    fs::path documents, shared;
    AppHandle app;
    test_support::FakePlatform platform;
    void SetUp() override {
        documents = fresh_test_folder("ketterly-case-requests");
        shared = documents / "Brennock";
        fs::create_directories(shared);
        app.documents_folder = [d = documents]() -> Result<fs::path> { return d; };
        app.platform = &platform;
    }
    void TearDown() override { fs::remove_all(documents); }
    // Makes the missing parent folders and replaces what the file held before. The stream is a
    // temporary, so it is closed, and its bytes handed to the system, by the time put returns. A
    // failed write is not reported here.
    void put(const fs::path& relative, const std::string& bytes) {
        fs::create_directories((shared / relative).parent_path());
        std::ofstream(shared / relative, std::ios::binary) << bytes;
    }
    // A file that cannot be read comes back as its error in parentheses, so a comparison fails
    // with the reason in its output instead of ending the test program.
    std::string read(const fs::path& relative) {
        auto bytes = read_whole_file(shared / relative);
        return bytes ? *bytes : "(" + bytes.error() + ")";
    }
    // Lists files at any depth, relative to the shared folder. Folders are left out, so an empty
    // done folder does not show and needs its own check.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(shared))
            if (!e.is_directory()) out.push_back(fs::relative(e.path(), shared).string());
        // Directory order is unspecified, so the paths are sorted by bytes. Expected lists must
        // follow that order: wnd_s1.case-2.json comes before wnd_s1.case.json, because a hyphen
        // sorts before a full stop.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The command as the router runs it: arguments read by its table row.
    CommandAnswer run(std::string_view name, Json payload) {
        // ASSERT macros work only in functions returning void, so a missing handler is recorded
        // with EXPECT and then answered as an error, which keeps the null entry from being used
        // below.
        const CommandEntry* entry = find_command(name);
        EXPECT_TRUE(entry && entry->handler) << name;
        if (!entry || !entry->handler) return CommandAnswer::error("no handler");
        const CommandPayload body = std::move(payload);
        auto args = read_command_args(name, entry->args, body);
        // An argument the row cannot read ends the call here, before the handler, and its text is
        // the answer's error, as it would be for a refusal by the handler itself.
        if (!args) return CommandAnswer::error(args.error());
        // The handler is called directly whichever kind of row it has, so an async command too has
        // its answer ready when run returns.
        return entry->handler(CommandCall{name, *args, body, app});
    }
};

// The state is judged on three separate points: whether a record can be read, whether its version
// is newer, and whether it lists the exact request format. A file that cannot be parsed answers
// just as a missing one does, while a newer version counts as installed but takes no requests.
TEST_F(SharedFolder, WendleStateFromItsPresenceFile) {
    struct Case {
        std::string file;  // empty: no file
        std::string answer;
    };
    // Held in one place because the state answer and the refusal to send must give the same
    // sentence; the end of this test sends against the same record and compares the two.
    const std::string newer = "Wendle on this computer is newer than this Ketterly: its presence record is of "
                              "version 2, and Ketterly reads version 1. Update Ketterly to send Wendle a motor.";
    const Case cases[] = {
        {"", R"({"installed":false,"version":"","takes_requests":false,"newer":null})"},
        // A newer Wendle is there, and says so in the words a request is refused with.
        {presence("[]", "null", "2"),
         R"({"installed":true,"version":"3.2.0","takes_requests":false,"newer":")" + newer + R"("})"},
        {"not json", R"({"installed":false,"version":"","takes_requests":false,"newer":null})"},
        {presence(R"(["brennock.case-request/2","Brennock.case-request/1","brennock.case-request/1 "])"),
         R"({"installed":true,"version":"3.2.0","takes_requests":false,"newer":null})"},
        {presence(), R"({"installed":true,"version":"3.2.0","takes_requests":true,"newer":null})"},
    };
    for (const Case& c : cases) {
        // Clears the record of the round before, since an empty file member means that no file is
        // there. Removing a file that does not exist is no error for this overload, so the first
        // round passes too.
        fs::remove(shared / "Apps" / "Wendle.json");
        if (!c.file.empty()) put("Apps/Wendle.json", c.file);
        EXPECT_EQ(wendle_state_body(shared), c.answer) << c.file;
        // The same answer through the command shows that its handler finds the shared folder from
        // the documents folder by itself.
        EXPECT_EQ(run("wendle_state", Json::object()).take_json_text(), c.answer);
    }
    put("Apps/Wendle.json", presence("[]", "null", "2"));
    auto refused = send_case_request_body(saved_motor(), shared, std::nullopt, wants(), quick_steps(), scripted_ids({7}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), newer);
    // With no shared folder at all there is nothing to read, and the answer has the same shape as
    // for a program that is not installed.
    EXPECT_EQ(wendle_state_body(std::nullopt), R"({"installed":false,"version":"","takes_requests":false,"newer":null})");
}

// Only a whole number above 1, in a record of the right format, counts as a newer version. The
// string "2", the fraction 2.0 and the number 0 give neither a record nor a newer version, and
// neither does version 2 under another format name.
TEST_F(SharedFolder, SiblingPresenceTellsANewerProgramFromAMissingOne) {
    struct Case {
        std::string file;
        bool record;
        std::optional<std::uint64_t> newer;
    };
    const Case cases[] = {
        {presence(), true, std::nullopt},
        {presence("[]", "null", "2"), false, 2u},
        {presence("[]", "null", "7"), false, 7u},
        {presence("[]", "null", "\"2\""), false, std::nullopt},
        {presence("[]", "null", "2.0"), false, std::nullopt},
        {presence("[]", "null", "0"), false, std::nullopt},
        {R"({"format":"brennock.other","version":2})", false, std::nullopt},
        {"[1,2]", false, std::nullopt},
    };
    for (const Case& c : cases) {
        put("Apps/Wendle.json", c.file);
        const auto read = platform::read_sibling_presence(shared, "Wendle");
        EXPECT_EQ(read.record.has_value(), c.record) << c.file;
        // A record and a newer version exclude each other in these cases: version 1 gives the
        // record alone, and versions 2 and 7 give the number alone, which is what the refusal
        // sentence is made from.
        EXPECT_EQ(read.newer_version, c.newer) << c.file;
    }
    // Only a regular file is read: a FIFO in its place is refused at once.
    fs::remove(shared / "Apps" / "Wendle.json");
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that opened
    // whatever stood at this path would hang here rather than fail.
    ASSERT_EQ(::mkfifo((shared / "Apps" / "Wendle.json").c_str(), 0600), 0);
    const auto fifo = platform::read_sibling_presence(shared, "Wendle");
    EXPECT_FALSE(fifo.record || fifo.newer_version);
    EXPECT_EQ(wendle_state_body(shared), R"({"installed":false,"version":"","takes_requests":false,"newer":null})");
}

// The presence check comes first in a send. An absent file and a file that is JSON but no presence
// record get the same words, while a newer record and a record without the exact request format
// each get their own.
TEST_F(SharedFolder, SendRefusesWithoutAWendleThatTakesRequestsAndWritesNothing) {
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"", "Wendle has not been run on this computer. Install it and open it once."},
        {"{}", "Wendle has not been run on this computer. Install it and open it once."},
        {presence(R"(["brennock.case-request/1"])", R"("wendle")", "2"),
         "Wendle on this computer is newer than this Ketterly: its presence record is of version 2, and Ketterly "
         "reads version 1. Update Ketterly to send Wendle a motor."},
        {presence(R"(["brennock.case-request/2"])"),
         "Wendle 3.2.0 cannot take a motor from Ketterly yet. Update Wendle, or in Wendle use Fit to a Ketterly motor "
         "and choose this design."},
    };
    for (const Case& c : cases) {
        // Takes away the shared folder itself, not only the record. In the first case it is
        // therefore missing altogether, and in the others put makes it again as a parent folder.
        fs::remove_all(shared);
        if (!c.file.empty()) put("Apps/Wendle.json", c.file);
        std::vector<std::string> loads;
        auto sent = send_case_request_body(saved_motor(), shared, std::nullopt, wants(), quick_steps(&loads),
                                           scripted_ids({1}));
        ASSERT_FALSE(sent.ok()) << c.file;
        EXPECT_EQ(sent.error(), c.message);
        // The write step notes each call in loads, so an empty vector proves that the refusal came
        // before any case loads were written, not merely before the request was.
        EXPECT_TRUE(loads.empty());
        EXPECT_FALSE(fs::exists(shared / "Inbox")) << c.file;
    }
}

// Covers two refusals that come after the presence check has passed: one of the choices, and one
// from the step that writes the case loads. Both must leave the inbox untouched, so the request
// has to be the last thing a send writes.
TEST_F(SharedFolder, ChoicesAndUnsavedDesignsAreRefusedBeforeTheRequestIsWritten) {
    put("Apps/Wendle.json", presence());
    Wants bad = wants();
    // The accepted range is 0 up to 10 metres, so 12.0 is a plain number of the right type that
    // only the range check can refuse.
    bad.spacer_allowance = 12.0;
    auto refused = send_case_request_body(saved_motor(), shared, std::nullopt, bad, quick_steps(), scripted_ids({1}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "The spacer allowance must be from 0 up to 10 m.");
    Motor unsaved = saved_motor();
    // Without an id there is no file name for the case loads. The presence and the choices are
    // good here, so the send gets as far as the write step and stops on its error.
    unsaved.id.reset();
    auto unsaved_sent = send_case_request_body(unsaved, shared, std::nullopt, wants(), quick_steps(), scripted_ids({1}));
    ASSERT_FALSE(unsaved_sent.ok());
    EXPECT_EQ(unsaved_sent.error(), "Save the design first: case loads are filed under the design's id.");
    EXPECT_EQ(files(), std::vector<std::string>{"Apps/Wendle.json"});
}

TEST_F(SharedFolder, ARequestIdAlreadyTakenIsDrawnAgainNeverReplaced) {
    put("Apps/Wendle.json", presence());
    // The name that kNow and a seed of 1 lead to. Its content is no request at all, so the test
    // shows that a taken name is respected whatever the file holds.
    const std::string taken = "Inbox/Wendle/wnq_20261217T184500_000001.json";
    put(taken, "someone else's request");
    auto sent = send_case_request_body(saved_motor(), shared, "BATES.kty", wants(), quick_steps(),
                                       scripted_ids({(1u << 24) + 1, 2}));
    // Only the low 24 bits of a seed reach the id. The first seed, 16777217, is 2 to the power 24
    // plus 1 and becomes 000001, which is taken; the second draw gives 000002. The clock is fixed,
    // so only the seed can make the name differ.
    ASSERT_TRUE(sent.ok()) << sent.error();
    EXPECT_EQ(sent->id, "wnq_20261217T184500_000002");
    EXPECT_EQ(read(taken), "someone else's request");
    const std::string text = read("Inbox/Wendle/wnq_20261217T184500_000002.json");
    auto doc = parse_json(text);
    ASSERT_TRUE(doc.ok()) << text;
    EXPECT_EQ(doc->at("id"), "wnq_20261217T184500_000002");
    EXPECT_EQ(doc->at("created_utc"), std::string(kNow) + "Z");
    EXPECT_EQ(doc->at("motor").at("file"), "BATES.kty");
    // The document ends with a line break after its closing brace.
    EXPECT_TRUE(text.ends_with("}\n"));
    // No copy is kept anywhere else.
    EXPECT_EQ(files(), (std::vector<std::string>{"Apps/Wendle.json", taken,
                                                  "Inbox/Wendle/wnq_20261217T184500_000002.json"}));
}

// The record only decides whether a link is opened. The link is always built with the fixed
// lower-case scheme, even where the record spells it with a capital, and the request is written in
// each of these cases, linked or not.
TEST_F(SharedFolder, TheLinkUsesWendlesFixedSchemeOnlyWhenItsPresenceAnnouncesIt) {
    struct Case {
        std::string scheme;
        bool linked;
    };
    const Case cases[] = {
        {R"("wendle")", true},
        {R"("Wendle")", true},
        {"null", false},
        {R"("")", false},
        // A scheme read from the file never reaches the system's URL handler.
        {R"("calc")", false},
        {R"("file")", false},
        {R"("wendle://x; rm -rf ~ #")", false},
    };
    for (const Case& c : cases) {
        put("Apps/Wendle.json", presence(R"(["brennock.case-request/1"])", c.scheme));
        // The fake platform lasts for the whole test, so its record of opened links is emptied
        // before each round; otherwise a link of an earlier round would be counted in this one.
        platform.opened.clear();
        auto answer = run("send_case_request", Json{{"motor", motor_to_value(saved_motor())},
                                                   {"path", "/home/u/Motors/BATES.kty"},
                                                   {"wants", {{"retention", "compare"}, {"material", "6061-T6"},
                                                              {"hardware", "imperial"}, {"rate_for", "peak"}}}});
        // The wants given here have no spacer allowance and are accepted, so that member may be
        // left out.
        ASSERT_TRUE(answer.ok()) << c.scheme << answer.error_text();
        const Json out = *parse_json(answer.take_json_text());
        const std::string id = out.at("id");
        EXPECT_EQ(out.at("opened"), c.linked) << c.scheme;
        if (c.linked) {
            ASSERT_EQ(platform.opened.size(), 1u);
            EXPECT_EQ(platform.opened[0], "wendle://case-request/" + id);
        } else {
            EXPECT_TRUE(platform.opened.empty()) << c.scheme;
        }
        const Json doc = *parse_json(read("Inbox/Wendle/" + id + ".json"));
        // The command was given a full path, and only its last component goes into the request.
        EXPECT_EQ(doc.at("motor").at("file"), "BATES.kty");
        EXPECT_EQ(out.at("meop_target"), doc.at("pressure").at("meop_target"));
    }
}

// The link is opened after the request is in the inbox, so a failure to open it cannot undo the
// send. The command still succeeds and reports opened as false. The path is left out of the
// arguments here, which is accepted just as null is.
TEST_F(SharedFolder, AHandlerThatRefusesLeavesTheRequestSentButNotOpened) {
    put("Apps/Wendle.json", presence());
    platform.open_failure = "no handler";
    auto answer = run("send_case_request", Json{{"motor", motor_to_value(saved_motor())},
                                               {"wants", {{"retention", "screws"}, {"material", "7075-T6"},
                                                          {"hardware", "metric"}, {"rate_for", "limit"}}}});
    ASSERT_TRUE(answer.ok()) << answer.error_text();
    const Json out = *parse_json(answer.take_json_text());
    EXPECT_EQ(out.at("opened"), false);
    // A design that remembers no erosive run gives the state none, with method and reason present
    // as null rather than missing.
    EXPECT_EQ(out.at("erosive_status"), (Json{{"state", "none"}, {"method", nullptr}, {"reason", nullptr}}));
    EXPECT_TRUE(fs::exists(shared / "Inbox" / "Wendle" / (out.at("id").get<std::string>() + ".json")));
}

// No presence file is put in place, yet the answer is about the argument: the wants are read
// before the case program is looked for. The spacer allowance is missing as well, but only
// rate_for is named.
TEST_F(SharedFolder, MissingWantsMemberIsAnArgumentError) {
    auto answer = run("send_case_request",
                      Json{{"motor", motor_to_value(saved_motor())},
                           {"wants", {{"retention", "screws"}, {"material", "7075-T6"}, {"hardware", "metric"}}}});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error_text(), "invalid args `wants` for command `send_case_request`: missing field `rate_for`");
}

// The last component must be usable as a file name. A root path has an empty one, and two dots are
// a component but name a folder, so both give none, as does a design without a path.
TEST(DesignFileName, OnlyAPlainLastComponent) {
    EXPECT_EQ(design_file_name("/home/u/Motors/BATES.kty"), "BATES.kty");
    EXPECT_EQ(design_file_name(std::nullopt), std::nullopt);
    EXPECT_EQ(design_file_name("/"), std::nullopt);
    EXPECT_EQ(design_file_name("/home/u/.."), std::nullopt);
}

// Takes one design through three states: its limit equals the linked case's rating and its own
// limit is unknown, its own limit is known, and the case's rating is only assumed. Which state
// holds decides what the new case is rated for and which note is shown.
TEST_F(SharedFolder, PreviewNotesAndTargets) {
    Motor m = saved_motor();
    m.limits.ambient_pressure = 101325.0;
    // The design's limits are absolute and the case's rating is gauge. 6,200,000 Pa gauge plus
    // 101,325 Pa ambient is 6,301,325 Pa absolute, so the limit matches the rating in the case
    // file below once ambient is taken off.
    m.limits.max_pressure = 6.2e6 + 101325.0;  // a linked case's rating in force
    m.case_ref = CaseRef{kCase, 4, "Tube"};
    put("Cases/tube.wndl", R"({"format":"brennock.wendle.design","version":1,"case":{"id":")" + std::string(kCase) +
                               R"(","revision":4,"name":"Tube"},"interface":{"pressure_basis":"gauge","meop":6200000}})");
    auto unknown = case_request_preview_body(m, shared, quick_steps());
    ASSERT_TRUE(unknown.ok()) << unknown.error();
    const Json a = *parse_json(*unknown);
    EXPECT_EQ(a.at("own_limit_unknown"), true);
    EXPECT_EQ(a.at("limit_is_case_rating"), true);
    // With only the case's rating at hand, asking for the limit would rate the new case to the old
    // one, so the preview starts from the predicted peak.
    EXPECT_EQ(a.at("rate_for"), "peak");
    EXPECT_EQ(a.at("target_peak_basis"), "the standard simulation's peak");
    EXPECT_EQ(a.at("rate_note"),
              "The pressure limit on this design (6.20 MPa gauge) is the linked case's rating, not a limit of your "
              "own, so the new case is rated for the predicted peak unless you choose otherwise.");
    EXPECT_TRUE(a.at("peak_erosive").is_null());

    // The design now carries a limit of its own, 5,000,000 Pa absolute. Less the ambient 101,325
    // Pa that is 4,898,675 Pa gauge, which the note rounds to 4.90 MPa, while limit_own keeps the
    // absolute value.
    m.case_limits = CaseLimits{kCase, 5.0e6, Json::object()};
    const Json b = *parse_json(*case_request_preview_body(m, shared, quick_steps()));
    EXPECT_EQ(b.at("own_limit_unknown"), false);
    EXPECT_EQ(b.at("rate_for"), "limit");
    EXPECT_EQ(b.at("limit_own"), 5.0e6);
    EXPECT_EQ(b.at("target_limit"), 5.0e6 - 101325.0);
    EXPECT_EQ(b.at("target_limit_basis"), "Ketterly's pressure limit");
    EXPECT_EQ(b.at("rate_note"),
              "The limit in force (6.20 MPa gauge) is the linked case's rating; Wendle is asked for your own limit "
              "(4.90 MPa gauge), so each new case is not simply rated to the last one.");

    // An assumed rating is no rating in force.
    put("Cases/tube.wndl", R"({"format":"brennock.wendle.design","version":1,"case":{"id":")" + std::string(kCase) +
                               R"(","revision":4,"name":"Tube"},"interface":{"meop":6200000,"meop_provenance":"ASSUMED"}})");
    // Dropping the design's own limit returns it to the first state, so what changes the answer
    // this time is the case file. The limit now counts as the design's own, and no note is needed.
    m.case_limits.reset();
    const Json c = *parse_json(*case_request_preview_body(m, shared, quick_steps()));
    EXPECT_EQ(c.at("own_limit_unknown"), false);
    EXPECT_EQ(c.at("limit_is_case_rating"), false);
    EXPECT_TRUE(c.at("rate_note").is_null());
}

// The linked case's own file is read whatever else the Cases folder holds;
// one that cannot be read stops the preview with why, rather than a preview
// made as if the design had no case.
TEST_F(SharedFolder, ThePreviewTakesTheLinkedCasesOwnFileOrSaysWhyNot) {
    Motor m = saved_motor();
    m.limits.ambient_pressure = 101325.0;
    m.limits.max_pressure = 6.2e6 + 101325.0;
    m.case_ref = CaseRef{kCase, 4, "Tube"};
    // Sorts ahead of the linked case and leaves only 20 bytes of what a listing reads. If the
    // linked file were read as a part of that listing it would not fit, so a preview that knows
    // the rating shows it is looked up apart from the rest.
    put("Cases/a-junk.wndl", std::string(kListingBytes - 20, ' '));
    put("Cases/" + std::string(kCase) + ".wndl",
        R"({"format":"brennock.wendle.design","version":1,"case":{"id":")" + std::string(kCase) +
            R"(","revision":4,"name":"Tube"},"interface":{"pressure_basis":"gauge","meop":6200000}})");
    auto preview = case_request_preview_body(m, shared, quick_steps());
    ASSERT_TRUE(preview.ok()) << preview.error();
    EXPECT_EQ(parse_json(*preview)->at("limit_is_case_rating"), true);

    // The same file cut short after one bracket. The preview has to fail with the path and the
    // parse error, because a rating and a liner that cannot be read would otherwise count as
    // absent.
    put("Cases/" + std::string(kCase) + ".wndl", "[");
    preview = case_request_preview_body(m, shared, quick_steps());
    ASSERT_FALSE(preview.ok());
    EXPECT_EQ(preview.error(), "Ketterly could not read the linked case's file " +
                                   (shared / "Cases" / (std::string(kCase) + ".wndl")).string() +
                                   ". It is not valid JSON: it ends before its JSON does (line 1, column 1). The "
                                   "request depends on its rating and liner, so it is not shown.");
}

TEST_F(SharedFolder, SuggestionsListedAndJudgedForTheOpenDesign) {
    // Made for revision 1 of the open design, which stands at revision 2. It still counts as being
    // for this design, and the difference only adds the note checked below.
    put("Inbox/Ketterly/wnd_a.json", suggestion("wnd_a", R"({"id":"ktd_aaaaaaaaaaaaaaaaaaaaaaaa","revision":1})"));
    put("Inbox/Ketterly/wnd_b.json", "{");
    Motor m = saved_motor();
    // The suggested diameter is 0.05 m. A grain of 0.06 m would have to shrink and one of exactly
    // 0.05 m fits, so shrinks must be 1; a comparison that counted equal diameters would give 2.
    m.grains[0].od = 0.06;
    m.grains[1].od = 0.05;  // equal to the suggestion: fits
    const Json out = *parse_json(case_suggestions_body(m, shared));
    ASSERT_EQ(out.at("waiting").size(), 1u);
    const Json& view = out.at("waiting")[0];
    EXPECT_EQ(view.at("for_this"), true);
    EXPECT_EQ(view.at("checks")[0].at("shrinks"), 1);
    EXPECT_EQ(view.at("checks")[0].at("note"), "liner");
    EXPECT_EQ(view.at("revision_note"),
              "Wendle made this for revision 1 of this design, which is now revision 2. Check the case against the new "
              "loads in Wendle before relying on its rating.");
    EXPECT_EQ(out.at("unreadable"), (Json::array({{{"file", "wnd_b.json"},
                                                   {"reason", "It is named as a case suggestion and is not one Ketterly can read."}}})));
    // Searched for in the raw text, which also pins the order of the members and the null ones
    // that are written out, neither of which the checks on the parsed values above would notice.
    const std::string text = case_suggestions_body(m, shared);
    EXPECT_NE(text.find(R"("unit":"m","provenance":null,"basis":null,"note":"liner","code":null,"refusal":null,"shrinks":1})"),
              std::string::npos) << text;
}

// The case loads a save of design `id`, named `name`, leaves for Wendle.
void share_loads(const fs::path& shared, const std::string& id, const std::string& name) {
    // Uses the real build and write steps, so the name is found where a save would leave it. An
    // ASSERT that fails in here leaves only this helper, and the calling test goes on with its
    // loads missing.
    Motor other = saved_motor();
    other.id = id;
    other.name = name;
    auto loads = case_loads_steps().build(other, false);
    ASSERT_TRUE(loads.ok()) << loads.error();
    ASSERT_TRUE(case_loads_steps().write(*loads, other, shared / "CaseLoads", "Ketterly test").ok());
}

// Three outcomes for the name: the design with loads is named from them, the one with neither
// loads nor a library file gets null, and the suggestion for the open design also gets null
// although its design has a name.
TEST_F(SharedFolder, ASuggestionForAnotherDesignNamesItAsItsCaseLoadsDo) {
    share_loads(shared, "ktd_bbbbbbbbbbbbbbbbbbbbbbbb", "Long BATES");
    put("Inbox/Ketterly/wnd_a.json", suggestion("wnd_a", R"({"id":"ktd_bbbbbbbbbbbbbbbbbbbbbbbb"})"));
    put("Inbox/Ketterly/wnd_b.json", suggestion("wnd_b", R"({"id":"ktd_cccccccccccccccccccccccc"})"));
    put("Inbox/Ketterly/wnd_c.json", suggestion("wnd_c", std::string(R"({"id":")") + kDesign + R"("})"));
    const Json listed = *parse_json(case_suggestions_body(saved_motor(), shared));
    std::vector<std::pair<std::string, Json>> names;
    for (const Json& view : listed.at("waiting")) names.emplace_back(view.at("id").get<std::string>(), view.at("motor_name"));
    EXPECT_EQ(names, (std::vector<std::pair<std::string, Json>>{
                         {"wnd_a", "Long BATES"}, {"wnd_b", nullptr}, {"wnd_c", nullptr}}));
}

// Case loads far larger than Ketterly writes are not read for a name, which
// comes from the library's design file instead: the suggestions are asked for
// at every keystroke in the grain's outside diameter.
TEST_F(SharedFolder, ASuggestionForAnotherDesignIsNotNamedFromLoadsOfAnotherSize) {
    share_loads(shared, "ktd_bbbbbbbbbbbbbbbbbbbbbbbb", "Long BATES");
    // Case loads are filed under the design's id, so the name for a suggestion can be looked up
    // directly without going through the folder.
    const fs::path loads = shared / "CaseLoads" / "ktd_bbbbbbbbbbbbbbbbbbbbbbbb.json";
    put("Inbox/Ketterly/wnd_a.json", suggestion("wnd_a", R"({"id":"ktd_bbbbbbbbbbbbbbbbbbbbbbbb"})"));
    // Lists the inbox afresh on each call, so a change made to the files between two calls must
    // show in the second.
    const auto named = [&] {
        return parse_json(case_suggestions_body(saved_motor(), shared))->at("waiting")[0].at("motor_name");
    };
    EXPECT_EQ(named(), "Long BATES");
    // The same document padded to just under what Ketterly reads of a file.
    std::ofstream(loads, std::ios::app) << std::string(kMaxDocumentBytes - fs::file_size(loads) - 16, ' ');
    // The padded file is 16 bytes under kMaxDocumentBytes, and spaces after a JSON document leave
    // it valid. Nothing but a smaller bound kept for case loads can therefore make the name null
    // here.
    EXPECT_EQ(named(), nullptr);
    Motor other = saved_motor();
    other.id = "ktd_bbbbbbbbbbbbbbbbbbbbbbbb";
    other.name = "Long BATES, as saved";
    put("Motors/Long.kty", *write_design_file(other, std::nullopt));
    EXPECT_EQ(named(), "Long BATES, as saved");
}

// The library is searched by reading its design files, not the index. The index is first made true
// and then left behind by removing, renaming and adding files, so a name taken from it would be
// wrong for one design and would exist for another that is gone.
TEST_F(SharedFolder, ASuggestionForAnotherDesignNoLoadsNameIsNamedFromItsDesignFileWhateverTheIndexSays) {
    const fs::path motors = shared / "Motors";
    const auto save = [&](const std::string& file, const std::string& id, const std::string& name) {
        Motor m = saved_motor();
        m.id = id;
        m.name = name;
        put("Motors/" + file, *write_design_file(m, std::nullopt));
    };
    // The index as the last listing left it; the library has changed since.
    save("Long.kty", "ktd_bbbbbbbbbbbbbbbbbbbbbbbb", "Long BATES");
    save("Gone.kty", "ktd_cccccccccccccccccccccccc", "Removed since");
    // Written while only the two first designs are there. Its text is kept so that it can be put
    // back later, after the files it describes have changed.
    ASSERT_FALSE(write_motor_index(motors).index_error);
    const std::string stale_index = read("Motors/index.json");
    fs::remove(motors / "Gone.kty");
    fs::remove(motors / "Long.kty");
    save("Longer.kty", "ktd_bbbbbbbbbbbbbbbbbbbbbbbb", "Long BATES, lengthened");
    save("Loaded.kty", "ktd_dddddddddddddddddddddddd", "Loaded as filed");
    save("Unnamed.kty", "ktd_eeeeeeeeeeeeeeeeeeeeeeee", "  ");
    save("Old copy.kty", "ktd_ffffffffffffffffffffffff", "Old copy");
    save("New copy.kty", "ktd_ffffffffffffffffffffffff", "New copy");
    // Both copies were saved moments apart, so their times might not tell them apart. Setting one
    // back by an hour makes the other the newer beyond doubt.
    fs::last_write_time(motors / "Old copy.kty", fs::file_time_type::clock::now() - std::chrono::hours(1));
    // A design the loads name: they name it, whatever its file says.
    share_loads(shared, "ktd_dddddddddddddddddddddddd", "Loaded at its save");

    const std::vector<std::pair<std::string, Json>> cases = {
        {"ktd_bbbbbbbbbbbbbbbbbbbbbbbb", "Long BATES, lengthened"},  // its file renamed, and the design with it
        {"ktd_dddddddddddddddddddddddd", "Loaded at its save"},
        {"ktd_eeeeeeeeeeeeeeeeeeeeeeee", "Unnamed"},   // a blank name: as the Open dialog lists it
        {"ktd_ffffffffffffffffffffffff", "New copy"},  // two copies: the newer, as a link finds it
        {"ktd_cccccccccccccccccccccccc", nullptr},     // only in the stale index
        {"ktd_000000000000000000000000", nullptr},     // in neither
        {"KTD_BBBBBBBBBBBBBBBBBBBBBBBB", nullptr},     // no design id
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The ids run from wnd_a to wnd_g in the order of the cases. The listing comes out in the
        // order of the names, so position i in the answer is case i.
        const std::string id = "wnd_" + std::string(1, char('a' + i));
        put("Inbox/Ketterly/" + id + ".json", suggestion(id, R"({"id":")" + cases[i].first + R"("})"));
    }
    const std::vector<std::pair<std::string, std::optional<std::string>>> indexes = {
        {"stale", stale_index}, {"missing", std::nullopt}, {"not an index", "{\"motors\":7"}};
    for (const auto& [what, index] : indexes) {
        fs::remove(motors / "index.json");
        if (index) put("Motors/index.json", *index);
        const Json listed = *parse_json(case_suggestions_body(saved_motor(), shared));
        // The suggestion whose design id is in capitals must still be listed; it only goes without
        // a name. Were it dropped, the positions compared below would no longer match.
        ASSERT_EQ(listed.at("waiting").size(), cases.size()) << what;
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(listed.at("waiting")[i].at("motor_name"), cases[i].second) << what << ": " << cases[i].first;
        // Named without the index being written or changed.
        EXPECT_EQ(fs::exists(motors / "index.json"), index.has_value()) << what;
        // Listing suggestions only reads the library. A missing index stays missing, and a broken
        // one keeps its bytes instead of being made anew.
        if (index) EXPECT_EQ(read("Motors/index.json"), *index) << what;
    }
}

TEST_F(SharedFolder, ASuggestionForAnotherDesignIsNamedOnlyFromWhatOneListingReadsAtOnce) {
    Motor other = saved_motor();
    other.id = "ktd_bbbbbbbbbbbbbbbbbbbbbbbb";
    other.name = "Long BATES";
    put("Motors/Long.kty", *write_design_file(other, std::nullopt));
    put("Inbox/Ketterly/wnd_a.json", suggestion("wnd_a", R"({"id":"ktd_bbbbbbbbbbbbbbbbbbbbbbbb"})"));
    const auto named = [&] {
        return parse_json(case_suggestions_body(saved_motor(), shared))->at("waiting")[0].at("motor_name");
    };
    EXPECT_EQ(named(), "Long BATES");
    // Files listed before it take all that a listing reads of the library.
    for (const char* bulky : {"Motors/Bulky1.kty", "Motors/Bulky2.kty"}) {
        put(bulky, "");
        // Two files of half of kListingBytes each use up the whole amount, and both names sort
        // before Long.kty, so that design is never reached. Resizing gives the files their size
        // without the test having to produce the content.
        fs::resize_file(shared / bulky, kListingBytes / 2);
    }
    EXPECT_EQ(named(), nullptr);
}

// Follows one request out and one suggestion back through the commands, with the real case loads
// steps. The parts must agree with each other: the request names a loads file that exists, and the
// reply lists just the values the user decided on.
TEST_F(SharedFolder, RequestSentAndSuggestionAnsweredEndToEnd) {
    put("Apps/Wendle.json", presence());
    // The real loads: the standard simulation of the design.
    auto sent = run("send_case_request", Json{{"motor", motor_to_value(saved_motor())},
                                             {"path", "/x/BATES.kty"},
                                             {"wants", {{"retention", "compare"}, {"material", "6061-T6"},
                                                        {"hardware", "metric"}, {"rate_for", "peak"}}}});
    ASSERT_TRUE(sent.ok()) << sent.error_text();
    const Json out = *parse_json(sent.take_json_text());
    const Json request = *parse_json(read("Inbox/Wendle/" + out.at("id").get<std::string>() + ".json"));
    EXPECT_GT(request.at("pressure").at("peak_standard").get<double>(), 0.0);
    EXPECT_EQ(request.at("column").at("grain_count"), 2);
    // The case loads the request names were written with it, by the same writer as on save.
    const Json loads = *parse_json(read(request.at("loads_file").get<std::string>()));
    EXPECT_EQ(loads.at("format"), "brennock.case-loads");
    EXPECT_EQ(loads.at("motor").at("id"), kDesign);
    EXPECT_EQ(loads.at("nozzle").at("throat_d"), request.at("nozzle").at("throat_d"));
    EXPECT_EQ(out.at("erosive_status"), (Json{{"state", "none"}, {"method", nullptr}, {"reason", nullptr}}));

    // Wendle answers with a suggestion; the user takes the OD and leaves the pressure.
    const std::string suggested = suggestion("wnd_s1", R"({"id":"ktd_aaaaaaaaaaaaaaaaaaaaaaaa","revision":2})");
    // The digest passed with the answer is taken from this exact text. It ties the decisions to
    // the version the user saw, so a suggestion changed in the meantime would not be answered.
    put("Inbox/Ketterly/wnd_s1.json", suggested);
    auto answered = run("answer_case_suggestion",
                        Json{{"id", "wnd_s1"}, {"digest", suggestion_digest(suggested)},
                             {"motor", motor_to_value(saved_motor())},
                             {"decisions", Json::array({{{"key", "grain_od"}, {"accept", true}},
                                                        {{"key", "max_pressure"}, {"accept", false}}})}});
    ASSERT_TRUE(answered.ok()) << answered.error_text();
    const Json answer = *parse_json(answered.take_json_text());
    EXPECT_EQ(answer.at("accepted").size(), 1u);
    EXPECT_EQ(answer.at("case").at("revision"), 4);
    const Json reply = *parse_json(read("Inbox/Wendle/wnd_s1.json"));
    // The reply goes to the case program's inbox under the suggestion's own file name. The value
    // taken is listed by key alone, while the one turned down carries a code that says the user
    // declined it.
    EXPECT_EQ(reply.at("format"), "brennock.case-reply");
    EXPECT_EQ(reply.at("accepted"), Json::array({{{"key", "grain_od"}}}));
    EXPECT_EQ(reply.at("declined")[0].at("code"), "declined_by_user");
    // An answered suggestion is moved into done with .case.json in its name, which sets it apart
    // from one filed as unread.
    EXPECT_TRUE(fs::exists(shared / "Inbox/Ketterly/done/wnd_s1.case.json"));
    EXPECT_FALSE(fs::exists(shared / "Inbox/Ketterly/wnd_s1.json"));

    auto again = run("answer_case_suggestion", Json{{"id", "wnd_s1"}, {"digest", suggestion_digest(suggested)},
                                                    {"motor", motor_to_value(saved_motor())},
                                                    {"decisions", Json::array()}});
    // The suggestion has left the inbox, so a second answer stops before anything is written, even
    // though id and digest are still those of the first.
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error_text(), "The suggestion wnd_s1 is no longer in the inbox.");
}

// A remembered run that cannot be brought up to date does not stop the send. It goes out marked
// stale with a reason, and the same status must stand in the answer, the case loads and the
// preview.
TEST_F(SharedFolder, AnErosiveRunThatCannotBeRunAgainGoesOutStaleInTheAnswerAndTheLoads) {
    put("Apps/Wendle.json", presence());
    Motor m = saved_motor();  // revision 2
    ErosiveRun remembered;
    // A method name for which no prediction can be made again, together with revision 1 on a
    // design now at revision 2, so the remembered run cannot pass as one for the present design.
    remembered.method = "M-NONE";
    remembered.key = std::string(64, 'c');
    remembered.revision = 1;
    m.erosive_run = remembered;
    auto sent = run("send_case_request", Json{{"motor", motor_to_value(m)},
                                             {"path", nullptr},
                                             {"wants", {{"retention", "compare"}, {"material", "6061-T6"},
                                                        {"hardware", "metric"}, {"rate_for", "limit"}}}});
    ASSERT_TRUE(sent.ok()) << sent.error_text();
    const Json out = *parse_json(sent.take_json_text());
    EXPECT_EQ(out.at("erosive_status").at("state"), "stale");
    EXPECT_EQ(out.at("erosive_status").at("method"), "M-NONE");
    EXPECT_TRUE(out.at("erosive_status").at("reason").is_string());
    const Json loads = *parse_json(read(std::string("CaseLoads/") + kDesign + ".json"));
    EXPECT_EQ(loads.at("erosive_status").at("state"), "stale");
    // Only the standard run is in the loads: the stale prediction is told of in the status but
    // adds no run of its own.
    EXPECT_EQ(loads.at("runs").size(), 1u);

    const Json preview = *parse_json(*case_request_preview_body(m, shared, case_loads_steps()));
    EXPECT_EQ(preview.at("erosive_status"), out.at("erosive_status"));
    EXPECT_TRUE(preview.at("peak_erosive").is_null());
}

TEST_F(SharedFolder, AnsweringRefusesBadIdsAndMisfiledSuggestionsWritingNothing) {
    // The file name says wnd_x and the id inside says wnd_other. Asking for wnd_x must not take
    // this file, so the answer is the same as for one that is not there at all.
    put("Inbox/Ketterly/wnd_x.json", suggestion("wnd_other"));
    const auto now = [] { return std::string(kNow); };
    struct Case {
        std::string id;
        std::string message;
    };
    // The first four ids are refused for their form: a path part, a full stop, a wrong prefix, and
    // a length of 101 characters. The last two are well formed and fail only when looked up. The
    // digest is empty in each call, so both checks come before the digest is compared.
    const Case cases[] = {
        {"../wnd_x", "../wnd_x is not a case suggestion id."},
        {"wnd_a.b", "wnd_a.b is not a case suggestion id."},
        {"x_1", "x_1 is not a case suggestion id."},
        {"wnd_" + std::string(97, 'a'), "wnd_" + std::string(97, 'a') + " is not a case suggestion id."},
        {"wnd_x", "The suggestion wnd_x is no longer in the inbox."},
        {"wnd_none", "The suggestion wnd_none is no longer in the inbox."},
    };
    for (const Case& c : cases) {
        auto answer = answer_case_suggestion_body(saved_motor(), shared, c.id, "", {}, now);
        ASSERT_FALSE(answer.ok()) << c.id;
        EXPECT_EQ(answer.error(), c.message);
    }
    EXPECT_EQ(files(), std::vector<std::string>{"Inbox/Ketterly/wnd_x.json"});
}

TEST_F(SharedFolder, FilingMovesOnlyPlainInboxNamesIntoDone) {
    // The name must be a single component that reads as an inbox item. Separators of either kind,
    // a doubled full stop, a missing prefix or ending, and an empty name get the same refusal.
    for (const char* bad : {"", "notes.txt", "a\\b.json", "../x.json", "wnd_a..json", "done/x.json"})
        EXPECT_EQ(file_case_suggestion_body(shared, bad).error(), "That is not a file in Ketterly's inbox.") << bad;
    // Nothing has been put into the shared folder yet, so the absence of the inbox shows that a
    // refused name does not even cause folders to be made.
    EXPECT_FALSE(fs::exists(shared / "Inbox"));

    put("Inbox/Ketterly/wnd_a.json", "first");
    ASSERT_TRUE(file_case_suggestion_body(shared, "wnd_a.json").ok());
    put("Inbox/Ketterly/wnd_a.json", "second");
    ASSERT_TRUE(file_case_suggestion_body(shared, "wnd_a.json").ok());
    put("Inbox/Ketterly/wnd_b.JSON", "upper");
    ASSERT_TRUE(file_case_suggestion_body(shared, "wnd_b.JSON").ok());
    put("Inbox/Ketterly/wnd_c.json.json", "twice");
    ASSERT_TRUE(run("file_case_suggestion", Json{{"file", "wnd_c.json.json"}}).ok());
    // Nothing filed before is replaced: the second wnd_a takes a fresh name.
    EXPECT_EQ(read("Inbox/Ketterly/done/wnd_a.unread.json"), "first");
    EXPECT_EQ(read("Inbox/Ketterly/done/wnd_a.unread-2.json"), "second");
    // The ending is taken off only in lower case, so .JSON stays as a part of the name, while a
    // doubled .json goes altogether and wnd_c.json.json becomes wnd_c.unread.json.
    EXPECT_EQ(read("Inbox/Ketterly/done/wnd_b.JSON.unread.json"), "upper");
    EXPECT_EQ(read("Inbox/Ketterly/done/wnd_c.unread.json"), "twice");

    const Status missing = file_case_suggestion_body(shared, "wnd_gone.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().starts_with("Could not file wnd_gone.json: ")) << missing.error();
    // A folder of an inbox name is not the case program's document: it stays.
    fs::create_directories(shared / "Inbox/Ketterly/wnd_dir.json");
    // Renaming would move a folder as readily as a file, so the kind has to be checked before the
    // move.
    const Status folder = file_case_suggestion_body(shared, "wnd_dir.json");
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "Could not file wnd_dir.json: it is a folder, not a file.");
    EXPECT_TRUE(fs::is_directory(shared / "Inbox/Ketterly/wnd_dir.json"));
    EXPECT_FALSE(fs::exists(shared / "Inbox/Ketterly/done/wnd_dir.unread.json"));
}

TEST_F(SharedFolder, ASuggestionWendleRewritesWhileItIsAnsweredWaitsAndTheClaimedOneIsAnsweredAndFiled) {
    const std::string first = suggestion("wnd_s1");
    std::string second = suggestion("wnd_s1");
    // The searched text is 12 characters long, and its replacement has the same length. The two
    // versions thus differ in a single digit, which is enough to give them different digests.
    second.replace(second.find("\"revision\":4"), 12, "\"revision\":5");
    put("Inbox/Ketterly/wnd_s1.json", first);
    const auto now = [] { return std::string(kNow); };
    // Wendle writes its new version under the same name once Ketterly has taken the first.
    auto answer = answer_case_suggestion_body(saved_motor(), shared, "wnd_s1", suggestion_digest(first), {}, now,
                                              [&] { put("Inbox/Ketterly/wnd_s1.json", second); });
    // The last argument is a hook run once the first version has been claimed, which frees its
    // name in the inbox. The answer must go on from the claimed bytes: it speaks of revision 4
    // although revision 5 is already waiting under the name.
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->case_ref.revision, 4u);
    EXPECT_EQ(parse_json(read("Inbox/Wendle/wnd_s1.json"))->at("case").at("revision_seen"), 4);
    EXPECT_EQ(read("Inbox/Ketterly/done/wnd_s1.case.json"), first);
    EXPECT_EQ(read("Inbox/Ketterly/wnd_s1.json"), second);
    const Json listed = *parse_json(case_suggestions_body(saved_motor(), shared));
    ASSERT_EQ(listed.at("waiting").size(), 1u);
    EXPECT_EQ(listed.at("waiting")[0].at("case").at("revision"), 5);

    // The new version is answered in its turn: Wendle reads the newer answer
    // under the suggestion's name, and the first filed suggestion is kept.
    auto again = answer_case_suggestion_body(saved_motor(), shared, "wnd_s1", suggestion_digest(second), {}, now);
    ASSERT_TRUE(again.ok()) << again.error();
    // The reply in the case program's inbox is replaced, since it holds the answer to the newest
    // version. Filed suggestions are treated the other way round: the second takes the name case-2
    // beside the first.
    EXPECT_EQ(parse_json(read("Inbox/Wendle/wnd_s1.json"))->at("case").at("revision_seen"), 5);
    EXPECT_EQ(read("Inbox/Ketterly/done/wnd_s1.case.json"), first);
    EXPECT_EQ(read("Inbox/Ketterly/done/wnd_s1.case-2.json"), second);
    EXPECT_EQ(files(), (std::vector<std::string>{"Inbox/Ketterly/done/wnd_s1.case-2.json",
                                                  "Inbox/Ketterly/done/wnd_s1.case.json",
                                                  "Inbox/Wendle/wnd_s1.json"}));
}

// A claim has to be undone when the answer is refused. If the name in the inbox is still free the
// suggestion goes back under it; if a new version has taken the name, the claimed one is filed
// instead.
TEST_F(SharedFolder, AnAnswerThatStopsGivesTheSuggestionBackAndAStaleClaimIsFiledUnreadBesideTheNewVersion) {
    const std::string first = suggestion("wnd_s1", R"({"id":"ktd_bbbbbbbbbbbbbbbbbbbbbbbb"})");
    const std::string second = suggestion("wnd_s1");
    const auto now = [] { return std::string(kNow); };
    const std::vector<Decision> accept{{"grain_od", true}};
    // Accepting a suggestion made for another design stops the answer.
    put("Inbox/Ketterly/wnd_s1.json", first);
    auto refused = answer_case_suggestion_body(saved_motor(), shared, "wnd_s1", suggestion_digest(first), accept, now);
    ASSERT_FALSE(refused.ok());
    // Exactly one file remains: the claim is gone, no reply was written, and the suggestion is
    // back under its own name.
    EXPECT_EQ(files(), std::vector<std::string>{"Inbox/Ketterly/wnd_s1.json"});
    EXPECT_EQ(read("Inbox/Ketterly/wnd_s1.json"), first);

    // The same, while Wendle put a new version in its place: that one waits,
    // and the one read goes to done unread, never back over it.
    refused = answer_case_suggestion_body(saved_motor(), shared, "wnd_s1", suggestion_digest(first), accept, now,
                                          [&] { put("Inbox/Ketterly/wnd_s1.json", second); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(read("Inbox/Ketterly/wnd_s1.json"), second);
    // Filed as unread rather than as a case, because no answer to this version ever went out.
    EXPECT_EQ(read("Inbox/Ketterly/done/wnd_s1.unread.json"), first);
    EXPECT_EQ(files(), (std::vector<std::string>{"Inbox/Ketterly/done/wnd_s1.unread.json", "Inbox/Ketterly/wnd_s1.json"}));
}

TEST_F(SharedFolder, AnAnswerToAVersionWendleReplacedBeforeTheClaimIsGivenBackUnanswered) {
    const std::string first = suggestion("wnd_s1");
    std::string second = suggestion("wnd_s1");
    second.replace(second.find("\"revision\":4"), 12, "\"revision\":5");
    put("Inbox/Ketterly/wnd_s1.json", first);
    const auto now = [] { return std::string(kNow); };
    // Takes the digest out of the listing, as the caller of the answer command would, rather than
    // working it out from the file.
    const auto shown = [&] {
        return parse_json(case_suggestions_body(saved_motor(), shared))->at("waiting")[0].at("digest").get<std::string>();
    };
    const std::string seen = shown();
    EXPECT_EQ(seen, suggestion_digest(first));
    // Wendle puts its new version in place while the user decides on the first.
    put("Inbox/Ketterly/wnd_s1.json", second);
    // An answer with no decisions is tried beside one that accepts a value. Turning down a version
    // the user has not seen is refused just like accepting from it.
    for (const std::vector<Decision>& decisions : {std::vector<Decision>{}, std::vector<Decision>{{"grain_od", true}}}) {
        auto answer = answer_case_suggestion_body(saved_motor(), shared, "wnd_s1", seen, decisions, now);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), kSuggestionChangedText);
        EXPECT_EQ(files(), std::vector<std::string>{"Inbox/Ketterly/wnd_s1.json"});
        // The claim is made before the digest is compared, so a mismatch has to put the new
        // version back with its bytes unchanged.
        EXPECT_EQ(read("Inbox/Ketterly/wnd_s1.json"), second);
    }

    // Looked at again, the new version is the one answered.
    auto again = run("answer_case_suggestion", Json{{"id", "wnd_s1"}, {"digest", shown()},
                                                    {"motor", motor_to_value(saved_motor())},
                                                    {"decisions", Json::array()}});
    ASSERT_TRUE(again.ok()) << again.error_text();
    EXPECT_EQ(parse_json(read("Inbox/Wendle/wnd_s1.json"))->at("case").at("revision_seen"), 5);
    EXPECT_EQ(read("Inbox/Ketterly/done/wnd_s1.case.json"), second);
}

// An answer is given only when the whole inbox was read: a newer suggestion
// for the case could be among files the listing left unread.
TEST_F(SharedFolder, AnAnswerWaitsWhileTheInboxHoldsMoreThanIsReadAtOnce) {
    const std::string first = suggestion("wnd_s1");
    put("Inbox/Ketterly/wnd_s1.json", first);
    // Each file is a valid suggestion followed by 1,048,576 spaces, so the 17 together pass 17 MiB
    // and exceed what one listing reads. Their names sort after wnd_s1, so the suggestion being
    // answered is itself read; it is the unread rest that stops the answer.
    for (int i = 0; i < 17; ++i)
        put("Inbox/Ketterly/wnd_z" + std::to_string(i) + ".json",
            suggestion("wnd_z" + std::to_string(i)) + std::string(1u << 20, ' '));
    const auto now = [] { return std::string(kNow); };
    auto answer = answer_case_suggestion_body(saved_motor(), shared, "wnd_s1", suggestion_digest(first), {}, now);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(),
              "Ketterly's inbox holds more files than it reads at once, so it cannot tell whether a newer suggestion "
              "for this case is waiting. File away the files you have dealt with, then answer again.");
    EXPECT_EQ(read("Inbox/Ketterly/wnd_s1.json"), first);
    EXPECT_FALSE(fs::exists(shared / "Inbox" / "Wendle" / "wnd_s1.json"));
}

TEST_F(SharedFolder, AClaimLeftByAProgramThatEndedIsGivenBackWhenTheInboxIsListed) {
    const std::string first = suggestion("wnd_s1");
    // Claimed half a minute ago by a Ketterly that was then killed.
    const auto taken = std::chrono::duration_cast<std::chrono::nanoseconds>(
        (std::chrono::system_clock::now() - std::chrono::seconds(30)).time_since_epoch());
    // A claim's file name records the process that made it and the time in nanoseconds. An owner
    // that has ended is what marks the claim as abandoned, so the id must belong to a process that
    // is really gone.
    const auto owner = static_cast<std::uint64_t>(test_support::ended_process());
    const std::string claim =
        temporary_file_name("wnd_s1.json", owner, static_cast<std::uint64_t>(taken.count()), 4, ".claimed");
    put("Inbox/Ketterly/" + claim, first);
    const Json listed = *parse_json(case_suggestions_body(saved_motor(), shared));
    ASSERT_EQ(listed.at("waiting").size(), 1u);
    EXPECT_EQ(listed.at("waiting")[0].at("id"), "wnd_s1");
    EXPECT_EQ(files(), std::vector<std::string>{"Inbox/Ketterly/wnd_s1.json"});

    // A claim of this running program is an answer under way, and stays.
    put("Inbox/Ketterly/" + fresh_temporary_file_name("wnd_s2.json", ".claimed"), suggestion("wnd_s2"));
    // The second claim bears this process's id, so it is neither given back nor listed, and the
    // count stays at one.
    EXPECT_EQ(parse_json(case_suggestions_body(saved_motor(), shared))->at("waiting").size(), 1u);
}

// An answer killed once Wendle has its reply, before the suggestion is filed:
// the next start files the suggestion as answered, whichever look at the
// inbox comes first, and it is never answered twice. Killed before its reply
// went out, it waits to be answered again, an older answer in Wendle's inbox
// being one to an earlier version.
TEST_F(SharedFolder, AnAnswerKilledBeforeItsSuggestionIsFiledIsSettledAtTheNextStart) {
    // Thrown out of a hook to stop an answer midway. The claimed file is still in the folder
    // afterwards, as it would be after a kill, and the test then makes it look like another
    // process's.
    struct Killed {};
    const std::string suggested = suggestion("wnd_s1");
    const auto an_hour_ago = std::chrono::duration_cast<std::chrono::seconds>(
        (std::chrono::system_clock::now() - std::chrono::hours(1)).time_since_epoch());
    // Dated an hour back, while the claim is dated 30 seconds back. A reply older than the claim
    // cannot be the answer to it, so the suggestion must wait again; a reply written during the
    // test is newer than the claim and settles it.
    const std::string older_answer = R"({"format":"brennock.case-reply","version":1,"id":"wnd_s1","replied_utc":")" +
                                     utc_text_from_unix_seconds(static_cast<std::uint64_t>(an_hour_ago.count())) +
                                     R"(Z"})";
    // What a program killed while it held the claim leaves: a claim of a
    // process that has ended, taken half a minute ago.
    const auto left_by_ended_program = [&] {
        const auto owner = static_cast<std::uint64_t>(test_support::ended_process());
        const auto taken = std::chrono::duration_cast<std::chrono::nanoseconds>(
            (std::chrono::system_clock::now() - std::chrono::seconds(30)).time_since_epoch());
        // Keeps the name the claim stands for and changes only its owner and time. Without this
        // the claim would belong to the running test process and be left alone as an answer under
        // way.
        for (const auto& entry : fs::directory_iterator(shared / "Inbox/Ketterly")) {
            const std::string name = entry.path().filename().string();
            if (!name.ends_with(".claimed")) continue;
            fs::rename(entry.path(), entry.path().parent_path() /
                                         temporary_file_name(temporary_target_name(name, ".claimed"), owner,
                                                             static_cast<std::uint64_t>(taken.count()), 4, ".claimed"));
        }
    };
    // Three ways into the inbox after a restart. Each must settle the left claim on its own, so
    // each is tried as the very first look.
    const std::pair<const char*, std::function<void()>> looks[] = {
        {"start", [&] { sweep_cut_short_saves(app); }},
        {"case_suggestions", [&] { (void)run("case_suggestions", Json{{"motor", motor_to_value(saved_motor())}}); }},
        {"ombrant_replies", [&] { (void)run("ombrant_replies", Json::object()); }},
    };
    // Runs the three looks for both moments of the kill, six rounds in all, each starting from an
    // inbox folder made anew.
    for (const bool replied : {true, false}) {
        for (const auto& [look, first_look] : looks) {
            const std::string what = std::string(look) + (replied ? ", killed once replied" : ", killed once claimed");
            fs::remove_all(shared / "Inbox");
            put("Inbox/Ketterly/wnd_s1.json", suggested);
            if (!replied) put("Inbox/Wendle/wnd_s1.json", older_answer);
            std::string reply_sent;
            const auto kill = [&] { throw Killed{}; };
            // Keeps the reply's bytes before stopping, so that the checks can tell whether a later
            // step wrote the reply a second time.
            const auto keep_and_kill = [&] {
                reply_sent = read("Inbox/Wendle/wnd_s1.json");
                throw Killed{};
            };
            // Just one hook throws in a round: the first runs after the claim and before the
            // reply, the second after the reply and before the filing.
            EXPECT_THROW((void)answer_case_suggestion_body(saved_motor(), shared, "wnd_s1", suggestion_digest(suggested),
                                                           {}, utc_now_text, replied ? std::function<void()>{} : kill,
                                                           replied ? std::function<void()>{keep_and_kill} : nullptr),
                         Killed)
                << what;
            left_by_ended_program();

            first_look();
            const Json listed = *parse_json(case_suggestions_body(saved_motor(), shared));
            // Once the reply is out the suggestion must not show again; without a reply it must,
            // or the user's decision would be lost unseen.
            EXPECT_EQ(listed.at("waiting").size(), replied ? 0u : 1u) << what;
            if (replied) {
                EXPECT_EQ(files(), (std::vector<std::string>{"Inbox/Ketterly/done/wnd_s1.case.json",
                                                              "Inbox/Wendle/wnd_s1.json"}))
                    << what;
                EXPECT_EQ(read("Inbox/Ketterly/done/wnd_s1.case.json"), suggested) << what;
                // The listing and the settling may file the suggestion but must not touch the
                // reply, which the case program may already have read.
                EXPECT_EQ(read("Inbox/Wendle/wnd_s1.json"), reply_sent) << what;
                auto again = answer_case_suggestion_body(saved_motor(), shared, "wnd_s1", suggestion_digest(suggested),
                                                         {}, utc_now_text);
                ASSERT_FALSE(again.ok()) << what;
                EXPECT_EQ(again.error(), "The suggestion wnd_s1 is no longer in the inbox.") << what;
                EXPECT_EQ(read("Inbox/Wendle/wnd_s1.json"), reply_sent) << what;
            } else {
                EXPECT_EQ(files(), (std::vector<std::string>{"Inbox/Ketterly/wnd_s1.json", "Inbox/Wendle/wnd_s1.json"}))
                    << what;
                EXPECT_EQ(read("Inbox/Ketterly/wnd_s1.json"), suggested) << what;
                EXPECT_EQ(read("Inbox/Wendle/wnd_s1.json"), older_answer) << what;
            }
        }
    }
}

// A claim of no inbox item's name is never given back: given back as a file
// "done", it would stop every answer from being filed after its reply went out.
TEST_F(SharedFolder, AnAnswerGoesOutOnlyWhenItsSuggestionCanBeFiled) {
    const std::string first = suggestion("wnd_s1");
    const auto now = [] { return std::string(kNow); };
    const auto taken = std::chrono::duration_cast<std::chrono::nanoseconds>(
        (std::chrono::system_clock::now() - std::chrono::seconds(30)).time_since_epoch());
    const auto owner = static_cast<std::uint64_t>(test_support::ended_process());
    // A claim for the name done, abandoned by an ended process. Were it given back like the
    // others, a plain file would stand where the folder for filed suggestions has to be made.
    put("Inbox/Ketterly/" + temporary_file_name("done", owner, static_cast<std::uint64_t>(taken.count()), 4, ".claimed"),
        "left by another program");
    put("Inbox/Ketterly/wnd_s1.json", first);
    // The listing is the look that gives back abandoned claims, so it has to run before the check
    // that no file named done has appeared.
    ASSERT_EQ(parse_json(case_suggestions_body(saved_motor(), shared))->at("waiting").size(), 1u);
    EXPECT_FALSE(fs::exists(shared / "Inbox/Ketterly/done"));
    auto answer = answer_case_suggestion_body(saved_motor(), shared, "wnd_s1", suggestion_digest(first), {}, now);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(read("Inbox/Ketterly/done/wnd_s1.case.json"), first);
    EXPECT_TRUE(fs::exists(shared / "Inbox/Wendle/wnd_s1.json"));

    // Where done cannot be made, no reply goes out and the suggestion waits.
    fs::remove_all(shared / "Inbox");
    put("Inbox/Ketterly/done", "not a folder");
    put("Inbox/Ketterly/wnd_s1.json", first);
    // The done folder is made before the reply is written. With a plain file in its place the
    // answer stops there, and a reply can never be out for a suggestion that could not be filed.
    auto refused = answer_case_suggestion_body(saved_motor(), shared, "wnd_s1", suggestion_digest(first), {}, now);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().starts_with("Could not create " + (shared / "Inbox/Ketterly/done").string() + ": "))
        << refused.error();
    EXPECT_EQ(files(), (std::vector<std::string>{"Inbox/Ketterly/done", "Inbox/Ketterly/wnd_s1.json"}));
    EXPECT_EQ(read("Inbox/Ketterly/wnd_s1.json"), first);
}

// Filing by hand also makes the done folder before it moves anything, so a failure leaves the file
// under its name in the inbox.
TEST_F(SharedFolder, FilingWhenDoneIsAFileMovesNothing) {
    put("Inbox/Ketterly/done", "not a folder");
    put("Inbox/Ketterly/wnd_a.json", "x");
    const Status filed = file_case_suggestion_body(shared, "wnd_a.json");
    ASSERT_FALSE(filed.ok());
    EXPECT_TRUE(filed.error().starts_with("Could not create " + (shared / "Inbox/Ketterly/done").string())) << filed.error();
    EXPECT_EQ(read("Inbox/Ketterly/wnd_a.json"), "x");
}

// The answer is JSON null while no request of the design waits, even though no inbox folder exists
// yet. After a send it gives that request's id and the design's revision at the time, with older
// at 0 because it is the only request there.
TEST_F(SharedFolder, WaitingRequestOfTheDesign) {
    EXPECT_EQ(run("case_request_waiting", Json{{"id", kDesign}}).take_json_text(), "null");
    put("Apps/Wendle.json", presence());
    auto sent = send_case_request_body(saved_motor(), shared, std::nullopt, wants(), quick_steps(), scripted_ids({7}));
    ASSERT_TRUE(sent.ok()) << sent.error();
    const Json waiting = *parse_json(run("case_request_waiting", Json{{"id", kDesign}}).take_json_text());
    EXPECT_EQ(waiting.at("id"), "wnq_20261217T184500_000007");
    EXPECT_EQ(waiting.at("revision"), 2);
    EXPECT_EQ(waiting.at("older"), 0);
}

}  // namespace
}  // namespace ketterly
