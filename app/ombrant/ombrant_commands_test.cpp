// The link with the propellant program through the router, with a temporary
// Documents folder, fixture presence records and a URL launcher that records
// what it was handed.
#include "ombrant/ombrant_commands.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <functional>

#include "design/motor_json.hpp"
#include "files/atomic_write.hpp"
#include "files/read_file.hpp"
#include "firings/fit_json.hpp"
#include "firings/loaded_trace_json.hpp"
#include "firings/validation_report_json.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "library/library_files.hpp"
#include "library/templates.hpp"
#include "ombrant/results_send.hpp"
#include "ombrant/value_offer.hpp"
#include "platform/fake_platform_test_support.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "prediction/result_basis.hpp"
#include "propellant_library/propellant_link.hpp"
#include "propellant_link/reply_listing.hpp"
#include "router/router.hpp"
#include "support/folder_opens_test_support.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// A well-formed id as the commands take it: "bkp_" and 24 lowercase hex digits. The opening test
// shows the same digits in capitals, or with a path added, being refused.
constexpr const char* kPropellantId = "bkp_0123456789abcdef01234567";

// Builds the text of a presence record. `accepts` and `scheme` go in as raw JSON, so a caller
// writes the quotes itself: "\"ombrant\"" gives a string, while "null" gives a JSON null.
std::string presence(const std::string& accepts, const std::string& scheme = "\"ombrant\"", int version = 1) {
    return R"({"format":"brennock.app","version":)" + std::to_string(version) +
           R"(,"app":"Ombrant","app_version":"0.66.0","deep_link_scheme":)" + scheme + R"(,"accepts":[)" + accepts +
           R"(],"written_utc":"2025-03-07T09:00:00Z"})";
}
// Takes both kinds of suggestion: offered values need brennock.inbox-suggestion/1 and results need
// /2. Tests that want one kind refused install a record that lists only the other.
const std::string kBoth = R"("brennock.propellant/1","brennock.inbox-suggestion/1","brennock.inbox-suggestion/2")";

// A clock and numbers the test chooses.
struct ScriptedIds {
    // Handed out from the front, one for each draw. A test lists them in the order it expects the
    // ids to be drawn.
    std::deque<std::uint32_t> numbers;
    // The time never moves, so two ids from one source can differ only by their number. The second
    // function keeps a pointer to this object, which must outlive the source.
    exchange::IdSource source() {
        return {[] { return std::string("2025-03-07T09:05:02"); },
                [this] {
                    // Once the script has run out each further draw gives 0, so calling front() on
                    // an empty deque is avoided.
                    const std::uint32_t n = numbers.empty() ? 0 : numbers.front();
                    if (!numbers.empty()) numbers.pop_front();
                    return n;
                }};
    }
};

// Runs the commands through a real Router over a fresh folder for each test. Ombrant is played by
// files the tests write and by the fake platform, which records the links it was asked to open in
// `desktop.opened`.
struct OmbrantTest : ::testing::Test {
    fs::path root, documents, shared;
    test_support::FakePlatform desktop;
    AppState state;
    // Holds pointers to `state` and `desktop` and a function that reads `documents`, all members
    // of this fixture. They are declared before the router, so they are still there when it is
    // destroyed.
    AppHandle app;
    std::unique_ptr<Router> router;

    // Creates Documents but not the Brennock folder inside it. Tests can therefore take a missing
    // Inbox as proof that a refused command wrote nothing.
    void SetUp() override {
        root = fresh_test_folder("ketterly-ombrant");
        documents = root / "Documents";
        shared = documents / "Brennock";
        fs::create_directories(documents);
        app.state = &state;
        app.platform = &desktop;
        // Stands in for the user's real Documents folder. It is read at each call, so whatever the
        // commands read or write through it stays under `root`.
        app.documents_folder = [this]() -> Result<fs::path> { return documents; };
        router = std::make_unique<Router>(app, RouterOptions{1, 2});
    }
    // The router goes first, since it works with `app` and with files below `root`; only then is
    // the folder removed.
    void TearDown() override {
        router.reset();
        fs::remove_all(root);
    }
    // Makes the parent folders as needed and replaces a file that is already there. Binary mode
    // keeps the bytes as given, which matters because digests and whole files are compared.
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Puts the record where Ombrant leaves its own. A second call replaces the first, which is how
    // a test changes the installed Ombrant midway.
    void install(const std::string& record) { write(shared / "Apps" / "Ombrant.json", record); }
    // The file's bytes, or why there are none.
    static std::string text_of(const fs::path& path) {
        auto bytes = read_whole_file(path);
        return bytes ? *bytes : "(" + bytes.error() + ")";
    }
    // Sends one command and waits for its answer, so a test can look at the files straight after.
    // Without a payload the command gets an empty object.
    CommandAnswer call(std::string name, Json payload = Json::object()) {
        return testing_support::call_and_wait(*router, std::move(name), std::move(payload));
    }
    // Gives success and failure as one string to compare. A success is JSON text, so a returned
    // string keeps its quotes: an id of 26 characters comes back as 28. The answer is taken by
    // value because its text is moved out of it.
    static std::string text(CommandAnswer a) { return a.ok() ? a.take_json_text() : "error: " + a.error_text(); }
    fs::path inbox() const { return shared / "Inbox" / "Ombrant"; }
    fs::path sent() const { return shared / "Inbox" / "Ketterly" / "sent"; }
    // Counts the direct entries, subfolders included. A folder that does not exist sets `ec` and
    // counts as 0, so a count of 0 does not tell an empty folder from a missing one.
    size_t files_in(const fs::path& folder) const {
        std::error_code ec;
        size_t n = 0;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
        return n;
    }
};

// Goes through the records in turn: none, a valid one, one of another format, and one with a
// higher version. The first and third both answer null, while the last must be told apart from
// them.
TEST_F(OmbrantTest, PresenceIsTheRecordNullWhenAbsentAndANewerOneAsksForAnUpdate) {
    EXPECT_EQ(text(call("ombrant_presence")), "null");
    // A record with a null scheme is still a full presence: it is an Ombrant that can take
    // suggestions but cannot be opened by a link.
    install(presence(R"("brennock.inbox-suggestion/1")", "null"));
    EXPECT_EQ(text(call("ombrant_presence")),
              R"({"format":"brennock.app","version":1,"app":"Ombrant","app_version":"0.66.0",)"
              R"("deep_link_scheme":null,"accepts":["brennock.inbox-suggestion/1"],)"
              R"("written_utc":"2025-03-07T09:00:00Z"})");
    // Only the capital A in the format differs from the real name. The format is compared exactly,
    // so this counts as no record at all.
    install(R"({"format":"brennock.App","version":1,"app":"Ombrant","app_version":"1"})");
    EXPECT_EQ(text(call("ombrant_presence")), "null");

    // A newer Ombrant is not "not installed": every command says Ketterly needs an update.
    install(presence(kBoth, "\"ombrant\"", 2));
    const Json answer = *parse_json(text(call("ombrant_presence")));
    // Nothing is listed as accepted from a record of a newer version, even though kBoth was
    // written into it. The page thus has no kind of sending to offer.
    EXPECT_EQ(answer["accepts"], Json::array());
    // The message is kept, so the other commands can be checked for giving the very same words.
    const std::string newer = answer["update_needed"];
    EXPECT_NE(newer.find("Ombrant 0.66.0 is newer than this Ketterly"), std::string::npos) << newer;
    EXPECT_NE(newer.find("Update Ketterly"), std::string::npos);
    EXPECT_EQ(text(call("open_in_ombrant", {{"id", kPropellantId}, {"field", "rho_p"}})), "error: " + newer);
    // The offer holds no values, which would be refused by itself. Getting the update message
    // instead shows that the presence is judged before the values are.
    EXPECT_EQ(text(call("push_to_ombrant", {{"propellant", {{"id", kPropellantId}, {"revision", 1}, {"name", "P"}}},
                                            {"values", Json::array()},
                                            {"reason", ""}})),
              "error: " + newer);
    EXPECT_TRUE(desktop.opened.empty());
}

// Each part of the link is checked before anything reaches the platform: the scheme in the record,
// then the id, then the field. The refusals are run first, so the list of opened links can be
// compared once at the end.
TEST_F(OmbrantTest, OpeningOmbrantHandsOnlyACheckedLinkOfTheFixedScheme) {
    const std::string no_links = "error: This version of Ombrant does not take links yet.";
    const std::string no_id =
        "error: This propellant has no Ombrant id, so Ombrant cannot be asked to open it. Open the recipe in Ombrant "
        "yourself.";
    struct Case {
        std::string record;  // empty: no presence file
        std::string id, field, answer;
    };
    // The first three have no usable scheme: no record, a capital letter, and another program's
    // scheme. The next two have an id with capitals or with a path after it. Then come a field in
    // the wrong case and one carrying an extra query parameter; only the last case is right in
    // every part.
    const Case cases[] = {
        {"", kPropellantId, "rho_p", no_links},
        {presence(kBoth, "\"Ombrant\""), kPropellantId, "rho_p", no_links},
        {presence(kBoth, "\"calc\""), kPropellantId, "rho_p", no_links},
        {presence(kBoth), "bkp_0123456789ABCDEF01234567", "rho_p", no_id},
        {presence(kBoth), "bkp_0123456789abcdef01234567/../../x", "rho_p", no_id},
        {presence(kBoth), kPropellantId, "rho_P", "error: rho_P is not a field Ombrant knows."},
        {presence(kBoth), kPropellantId, "rho_p&x=1", "error: rho_p&x=1 is not a field Ombrant knows."},
        {presence(kBoth), kPropellantId, "rho_p",
         "\"ombrant://formulation/bkp_0123456789abcdef01234567/erosive?field=rho_p\""},
    };
    // The Apps folder is cleared each time, so that the case with an empty record does not see the
    // one installed before it.
    for (const Case& c : cases) {
        fs::remove_all(shared / "Apps");
        if (!c.record.empty()) install(c.record);
        EXPECT_EQ(text(call("open_in_ombrant", {{"id", c.id}, {"field", c.field}})), c.answer) << c.id << c.field;
    }
    // Compared as a whole list: the seven refused cases before it must have handed nothing to the
    // platform, and the good one exactly one link.
    EXPECT_EQ(desktop.opened,
              std::vector<std::string>{"ombrant://formulation/bkp_0123456789abcdef01234567/erosive?field=rho_p"});
    // Makes the platform refuse the same link that was just opened, so the failure can only come
    // from the launcher. Its reason is passed on to the page.
    desktop.open_failure = "no handler";
    EXPECT_EQ(text(call("open_in_ombrant", {{"id", kPropellantId}, {"field", "rho_p"}})),
              "error: Could not ask the system to open Ombrant: no handler");
}

// Complete arguments for push_to_ombrant, around the values given. Tests start from these and
// spoil one member at a time, so that a refusal has a single cause unless the case adds another.
Json offer(const Json& values) {
    return {{"propellant", {{"id", kPropellantId}, {"revision", 7}, {"name", "Blue 7"}}},
            {"values", values},
            {"known", nullptr},
            {"reason", "Measured in our lab"}};
}

// Follows one offer all the way: refused by an Ombrant that takes only results, then written to
// both folders, then listed as waiting. After that come malformed arguments.
TEST_F(OmbrantTest, PushedValuesLandInOmbrantsInboxAndTheSentFolderAlike) {
    // The unit is left empty and the value is a whole number on purpose. The document must come
    // out with the field's own unit, kg/m3, and with 1700.0; the null citation must not appear in
    // it.
    const Json values = Json::array({{{"key", "rho_p"}, {"value", 1700}, {"unit", ""}, {"provenance", "measured"},
                                      {"citation", nullptr}}});
    install(presence(R"("brennock.inbox-suggestion/2")"));
    EXPECT_EQ(text(call("push_to_ombrant", offer(values))),
              "error: This version of Ombrant cannot receive values yet. Enter them in Ombrant yourself; the values "
              "stay here until you do.");
    // The refusal comes before any folder is made, not only before the file is written.
    EXPECT_FALSE(fs::exists(shared / "Inbox"));

    install(presence(kBoth));
    const std::string answer = text(call("push_to_ombrant", offer(values)));
    // An id has 26 characters: "kts_" (4), date and time such as 20250307T090502 (15), "_" (1) and
    // six hex digits (6). The quotes of the JSON string make it 28.
    ASSERT_EQ(answer.size(), 28u) << answer;
    // Skips the opening quote and leaves out the closing one, which gives the bare id that both
    // files are named after.
    const std::string id = answer.substr(1, 26);
    EXPECT_TRUE(id.starts_with("kts_"));
    auto delivered = read_whole_file(inbox() / (id + ".json"));
    auto kept = read_whole_file(sent() / (id + ".json"));
    ASSERT_TRUE(delivered && kept);
    // Byte for byte the same. Ketterly later reads its own copy to tell what was offered, so it
    // must say exactly what Ombrant was given.
    EXPECT_EQ(*delivered, *kept);
    const Json doc = *parse_json(*delivered);
    EXPECT_EQ(doc["id"], id);
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["reason"], "Measured in our lab");
    // The keys stand in alphabetical order because that is how the JSON type stores an object, not
    // in the order they were pushed.
    EXPECT_EQ(to_compact(doc["values"]), R"([{"key":"rho_p","provenance":"measured","unit":"kg/m3","value":1700.0}])");
    EXPECT_TRUE(delivered->ends_with("}\n"));

    // The item still lies in Ombrant's inbox and has no reply, so it is listed as waiting with
    // `in_inbox` true.
    const std::string listed = text(call("ombrant_replies"));
    EXPECT_NE(listed.find(R"x("what":"1 value (rho_p)")x"), std::string::npos) << listed;
    EXPECT_NE(listed.find(R"("in_inbox":true)"), std::string::npos);

    // Arguments the page got wrong are refused before anything is looked at.
    Json bad = offer(values);
    // Equal to 7 as a number, but JSON keeps 7.0 as a floating-point value. A revision must be an
    // integer, so it is refused without rounding.
    bad["propellant"]["revision"] = 7.0;
    EXPECT_EQ(text(call("push_to_ombrant", bad)).rfind("error: invalid args `propellant` for command `push_to_ombrant`", 0), 0u);
    bad = offer(values);
    // A known value must be a number. An unknown one is left out of the map; it is not given as
    // null.
    bad["known"] = {{"rho_p", nullptr}};
    EXPECT_EQ(text(call("push_to_ombrant", bad)).rfind("error: invalid args `known`", 0), 0u);
    bad = offer(values);
    // A null recipe is accepted, as the cases of the next test show, but an array is not.
    bad["recipe"] = Json::array();
    EXPECT_EQ(text(call("push_to_ombrant", bad)).rfind("error: invalid args `recipe`", 0), 0u);
}

// No presence record is installed, so sound arguments end at the answer that Ombrant cannot
// receive values. Any other answer shows that the arguments were judged first.
TEST_F(OmbrantTest, PushArgumentsAreJudgedInThePagesOrderBeforeOmbrantIsLookedFor) {
    const Json good_values = Json::array({{{"key", "rho_p"}, {"value", 1700}, {"unit", ""}, {"provenance", "measured"}}});
    const std::string no_values =
        "error: This version of Ombrant cannot receive values yet. Enter them in Ombrant yourself; the values stay "
        "here until you do.";
    // The part of the message that the command itself words. What follows it may come from the
    // JSON reader, so the cases that use this prefix compare only the beginning.
    const auto args_error = [](const std::string& key) {
        return "error: invalid args `" + key + "` for command `push_to_ombrant`: ";
    };
    // The complete message for an absent argument. It names the key twice, and since all of its
    // wording is known it can be compared as a whole.
    const auto missing = [&](const std::string& key) {
        return args_error(key) + "command push_to_ombrant missing required key " + key;
    };
    // Replaces one top-level member of good arguments, or adds it. Whatever stood under that key
    // is dropped as a whole, not merged.
    const auto with = [&](const char* key, Json value) {
        Json args = offer(good_values);
        args[key] = std::move(value);
        return args;
    };
    // Lays the members of `more` over the arguments, so a case can hold a second fault beside the
    // first and show which of the two is named.
    const auto merged = [](Json args, const Json& more) {
        args.update(more);
        return args;
    };
    const auto without = [](Json args, const char* key) {
        args.erase(key);
        return args;
    };
    struct Case {
        Json args;
        std::string answer;  // the whole answer, or its beginning for the reader's own causes
    };
    // The revision is missing and everything else is sound. Cases that also drop the reason or the
    // values must still be refused for the propellant.
    Json faulty_propellant = with("propellant", {{"id", kPropellantId}, {"name", "Blue 7"}});
    // The order is propellant, values, known, reason. With values "rho_p" and no propellant, for
    // example, both are wrong and the answer names the propellant. A revision must also fit 32
    // unsigned bits: 4294967296 is one more than the largest, 4294967295.
    const Case cases[] = {
        // A faulty propellant is named before faulty values, known values or reason after it.
        {with("values", "rho_p"), args_error("values")},
        {without(with("values", "rho_p"), "propellant"), missing("propellant")},
        {merged(with("values", "rho_p"), {{"propellant", faulty_propellant["propellant"]}}), args_error("propellant")},
        {without(faulty_propellant, "reason"), args_error("propellant")},
        {without(faulty_propellant, "values"), args_error("propellant")},
        {without(offer(good_values), "values"), missing("values")},
        {with("values", nullptr), args_error("values")},
        {without(with("values", Json::array({{{"key", "rho_p"}, {"value", 1700}}})), "reason"), args_error("values")},
        {without(with("known", {{"rho_p", "x"}}), "reason"), args_error("known")},
        {without(offer(good_values), "reason"), missing("reason")},
        {with("reason", nullptr), args_error("reason")},
        {with("propellant", {{"id", kPropellantId}, {"revision", 7.5}, {"name", "P"}}), args_error("propellant")},
        {with("propellant", {{"id", kPropellantId}, {"revision", -1}, {"name", "P"}}), args_error("propellant")},
        {with("propellant", {{"id", kPropellantId}, {"revision", 4294967296}, {"name", "P"}}), args_error("propellant")},
        // Sound arguments (an empty list, an empty reason) reach the presence check.
        {merged(with("values", Json::array()), {{"reason", ""}}), no_values},
        {merged(with("known", Json::object()), {{"recipe", nullptr}}), no_values},
    };
    // `c.answer` may be only a beginning, so the answer is cut to its length before comparing. The
    // arguments and the full answer are printed when a case fails.
    for (const Case& c : cases) {
        const std::string got = text(call("push_to_ombrant", c.args));
        EXPECT_EQ(got.substr(0, c.answer.size()), c.answer) << c.args.dump() << "\n" << got;
        // These answers are known to the last character, so nothing may follow them either; the
        // cut comparison above would let a longer text pass.
        if (c.answer == no_values || c.answer.ends_with("key reason") || c.answer.ends_with("key values") ||
            c.answer.ends_with("key propellant"))
            EXPECT_EQ(got, c.answer);
    }
    EXPECT_FALSE(fs::exists(shared / "Inbox"));
}

// A delivery that fails must not leave a copy in the sent folder, or the page would list a
// suggestion as waiting that Ombrant never received.
TEST_F(OmbrantTest, AnInboxThatCannotBeWrittenLeavesNothingShownAsSent) {
    install(presence(kBoth));
    // With a plain file at the path of the inbox folder, creating that folder fails. This stops
    // the delivery without depending on file permissions.
    write(inbox(), "a file where the inbox folder should be");
    const Json values = Json::array({{{"key", "rho_p"}, {"value", 1700}, {"unit", "kg/m3"}, {"provenance", "measured"}}});
    EXPECT_EQ(text(call("push_to_ombrant", offer(values))).rfind("error: Could not create", 0), 0u);
    // This counts every entry, so a copy left under a temporary name would be noticed as well as
    // one under its final name.
    EXPECT_EQ(files_in(sent()), 0u);
    EXPECT_EQ(text(call("ombrant_replies")), R"({"replies":[],"waiting":[],"unreadable":[]})");
}

// A value without the two optional members at its end; the checks below are about key, number,
// unit and provenance.
OfferedValue val(std::string key, double value, std::string unit, std::string provenance) {
    return {std::move(key), value, std::move(unit), std::move(provenance), std::nullopt, std::nullopt};
}

// An offer to a propellant with an id of Ombrant's own form, so that the origin check passes and a
// refusal comes from the values.
ValueOffer value_offer(std::vector<OfferedValue> values) {
    ValueOffer o;
    o.target = {kPropellantId, 7, "Blue 7"};
    o.values = std::move(values);
    return o;
}

// Each row holds one offer and the exact sentence that refuses it, or nothing when it is accepted.
// The rows call the check directly, without files or a router.
TEST(ValueOfferChecks, TheFirstRefusedValueRefusesTheWholeOffer) {
    struct Case {
        std::vector<OfferedValue> values;
        std::optional<std::map<std::string, double>> known;
        std::string refusal;  // empty: accepted
    };
    // Both ends of a range belong to it: 800 and 4500 pass together and 4500.5 is refused. The
    // order of the two temperatures is strict, so a surface at 900 K is refused against a known
    // flame of 900. A value of 0 K gets its own sentence, not the one about the plausible range.
    const Case cases[] = {
        {{val("rho_x", 1.0, "", "measured")}, {}, "rho_x is not a field in eb-fields.json."},
        {{val("G", 1.0, "kg/(m2 s)", "measured")}, {},
         "Port mass flux is set per firing or worked out at prediction time, so it does not belong in a formulation."},
        {{val("rho_p", 1.7, "g/cm3", "measured")}, {},
         "Propellant density is offered in g/cm3; Ombrant takes it only in kg/m3, unconverted."},
        {{val("rho_p", 1700, "", "Measured")}, {}, "Only measured, literature or estimated values can be offered, not Measured."},
        {{val("rho_p", 1700, "", "fitted")}, {}, "Only measured, literature or estimated values can be offered, not fitted."},
        {{val("T_flame", 0.0, "K", "literature")}, {}, "Flame temperature = 0 K is not physically possible."},
        {{val("T_flame", 800.0, "K", "literature"), val("T_flame", 4500.0, "K", "literature")}, {}, ""},
        {{val("T_flame", 4500.5, "K", "literature")}, {},
         "Flame temperature = 4500.5 K is outside the plausible 800\u20134500. Check the value and its unit."},
        {{val("T_surface", 900.0, "K", "estimated")}, std::map<std::string, double>{{"T_flame", 900.0}},
         "Burning-surface temperature = 900 K must be below the recipe's Flame temperature, 900."},
        {{val("T_flame", 1000.0, "K", "estimated")}, std::map<std::string, double>{{"T_surface", 1000.0}},
         "Flame temperature = 1000 K must be above the recipe's Burning-surface temperature, 1000."},
        {{}, {}, "There are no values entered here to offer."},
    };
    for (const Case& c : cases) {
        // `known` holds values the recipe already has. Setting it lets one offered temperature be
        // compared with the other, which is not part of the offer.
        ValueOffer o = value_offer(c.values);
        o.known = c.known;
        // No refusal is turned into an empty string, so accepted and refused rows go through the
        // same comparison.
        EXPECT_EQ(check_value_offer(o).value_or(""), c.refusal) << c.refusal;
    }
    // The offer has a foreign id and no values, so two refusals are possible. The one about the
    // library must win: the target is checked before the list of values.
    ValueOffer foreign = value_offer({});
    foreign.target.id = "p_01";
    EXPECT_EQ(check_value_offer(foreign).value_or(""),
              "This propellant did not come from Ombrant's library, so there is no formulation to offer the values to. "
              "Enter them in Ombrant yourself.");
}

// Two offers get the same first number under a clock that stands still. The second must notice
// that the name is taken and draw again, because writing over the first would lose a suggestion
// Ombrant may not have read.
TEST(ValueOfferSending, ACollidingIdIsDrawnAfreshAndTheEarlierSuggestionStays) {
    // The process id in the name keeps two runs of the tests at the same time out of each other's
    // folder.
    const fs::path root = fs::temp_directory_path() / ("ketterly-offer-ids-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const exchange::InboxTarget folders{root / "Ombrant", root / "Ketterly" / "sent"};
    // The id takes the last six hex digits of each number. 439041101 is 1a2b3c4d in hex and gives
    // 2b3c4d; 11259375 is abcdef. The first offer uses the first number, the second draws the same
    // one, finds the name taken, and goes on to the third.
    ScriptedIds ids{{439'041'101, 439'041'101, 11'259'375}};
    const auto values = std::vector<OfferedValue>{val("rho_p", 1700, "kg/m3", "measured")};
    auto first = offer_values_to_ombrant(value_offer(values), folders, ids.source());
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, "kts_20250307T090502_2b3c4d");
    // Read before the second offer is made, so the comparison at the end would show any change to
    // the first document.
    const std::string earlier = *read_whole_file(folders.inbox / (*first + ".json"));
    ValueOffer second_offer = value_offer(values);
    // A different reason makes the two documents differ, so that a replaced first file could not
    // pass for an unchanged one.
    second_offer.reason = "another";
    auto second = offer_values_to_ombrant(second_offer, folders, ids.source());
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second, "kts_20250307T090502_abcdef");
    EXPECT_EQ(*read_whole_file(folders.inbox / (*first + ".json")), earlier);
    fs::remove_all(root);
}

// A fit that may be sent: G_th is 300, below the 625.73 that the firings reached, and no constant
// is marked as standing at the end of its range. Tests change single members to make it unfit.
Fit calibration(const Basis& basis) {
    Fit f;
    f.method = "M-TL";
    f.method_version = "1.0";
    f.params = {{"G_th", 300.0}, {"k_G", 2e-4}};
    f.units = {{"G_th", "kg/(m2 s)"}, {"k_G", "m2 s/kg"}};
    f.valid_g = {0.0, 625.73};
    f.peak_eps = 1.065;
    f.tests = {"T1", "T2"};
    f.provenance = ProvenanceKind::measured;
    f.window = "early_erosive";
    f.metric = "log_pressure";
    f.basis = basis;
    return f;
}

// Sends one fit and one validation, first to an Ombrant that takes only values and then to one
// that takes results too. After that the batches are looked at, and last a request with nothing in
// it.
TEST_F(OmbrantTest, ResultsGoOnlyToAnOmbrantThatTakesThemAndCarryTheRecordIds) {
    Motor design = template_entries().front().motor;
    design.propellant = wimpy_red();
    // The fit and the validation must carry the basis of the very propellant in the design, so it
    // is worked out once here and given to both.
    auto basis = result_revision_note(design.propellant);
    ASSERT_TRUE(basis) << basis.error();
    ValidationReport check;
    check.method = "M-TL";
    check.validated = true;
    check.basis = *basis;
    check.per_test.push_back(TestValidation{.test_id = "T3", .window_s = {0.0, 0.5}, .samples = 10, .pass = true});
    // T2 gets no record id on purpose. In the document T1 and T3 appear under their record ids,
    // while T2 keeps its own name.
    std::vector<LoadedTrace> traces(3);
    traces[0].id = "T1";
    traces[0].record_id = "TAM-0001";
    traces[1].id = "T2";
    traces[2].id = "T3";
    traces[2].record_id = "TAM-0003";
    // The same JSON the page would hand over, made by the writers of the program itself, so that
    // the command's readers get their usual form.
    const Json args{{"motor", to_value(write_motor(design))},
                    {"method", "M-TL"},
                    {"fit", to_value(write_fit(calibration(*basis)))},
                    {"validation", to_value(write_validation_reports({check}))},
                    {"traces", to_value(write_loaded_traces(traces))}};

    install(presence(R"("brennock.inbox-suggestion/1")"));
    const std::string refusal = text(call("send_results_to_ombrant", args));
    EXPECT_EQ(refusal.rfind("error: This version of Ombrant cannot receive calibrations yet. Install Ombrant 0.66 or later", 0), 0u)
        << refusal;
    EXPECT_FALSE(fs::exists(shared / "Inbox"));

    install(presence(kBoth));
    const std::string answer = text(call("send_results_to_ombrant", args));
    ASSERT_EQ(answer.size(), 28u) << answer;
    const std::string id = answer.substr(1, 26);
    auto delivered = read_whole_file(inbox() / (id + ".json"));
    ASSERT_TRUE(delivered);
    EXPECT_EQ(*delivered, *read_whole_file(sent() / (id + ".json")));
    const Json doc = *parse_json(*delivered);
    // Offered values go out as version 1 and results as version 2, in line with the two suggestion
    // formats a presence record can list.
    EXPECT_EQ(doc["version"], 2);
    // The sentence is made from the results and uses the names of the tests, T1 and T2, whereas
    // the items below use the record ids.
    EXPECT_EQ(doc["reason"], "M-TL calibrated from T1, T2; M-TL validated against T3");
    EXPECT_EQ(doc["items"][0]["calibration"]["test_ids"], Json::array({"TAM-0001", "T2"}));
    EXPECT_EQ(doc["items"][1]["test_ids"], Json::array({"TAM-0003"}));

    // The items name the batches the firing records beside the traces name.
    for (int i = 0; i < 3; ++i) {
        // Each trace gets its own folder under Firings, the place traces may be read from. The
        // evidence file lies beside samples.csv and names the batch.
        const fs::path folder = shared / "Firings" / ("T" + std::to_string(i + 1));
        fs::create_directories(folder);
        // T1 and T2 name revision 2 of the batch and T3 names revision 3, so there are two
        // different references among three firings.
        std::ofstream(folder / "samples.evidence.json")
            << R"({"schema":"brennock.erosive","schema_version":2,"test_id":"T)" << i + 1
            << R"(","batch":"bkb_one","batch_revision":)" << (i == 2 ? 3 : 2) << "}";
        std::ofstream(folder / "samples.csv") << "t_s,P_head_Pa\n";
        // The batch is found through this path. The first sending left the paths empty and so had
        // no record to look beside.
        traces[i].path = (folder / "samples.csv").string();
    }
    Json with_batches = args;
    with_batches["traces"] = to_value(write_loaded_traces(traces));
    const std::string batched = text(call("send_results_to_ombrant", with_batches));
    ASSERT_EQ(batched.size(), 28u) << batched;
    const Json named = *parse_json(*read_whole_file(inbox() / (batched.substr(1, 26) + ".json")));
    // Three firings give two entries, as T1 and T2 share one reference. Revision 3 comes from T3,
    // which the fit does not list among its tests: the batches are gathered from the traces handed
    // over, not from the fit's own list.
    EXPECT_EQ(named["items"][0]["calibration"]["batches"], Json::array({Json{{"id", "bkb_one"}, {"revision", 2}},
                                                        Json{{"id", "bkb_one"}, {"revision", 3}}}))
        << named.dump();
    // Both files of this sending are taken away, so that the count at the end of the test covers
    // only the first one.
    fs::remove(inbox() / (batched.substr(1, 26) + ".json"));
    fs::remove(sent() / (batched.substr(1, 26) + ".json"));

    // With nothing to send, nothing is written.
    Json nothing = args;
    // A null fit and an absent validation both mean that there is none. The traces are still
    // there, but traces alone are not a result to send.
    nothing["fit"] = nullptr;
    nothing.erase("validation");
    EXPECT_EQ(text(call("send_results_to_ombrant", nothing)), "error: There is no calibration or validation of M-TL to send.");
    // The one file is the first sending; the refused request has added nothing.
    EXPECT_EQ(files_in(inbox()), 1u);
}

// The batch of a firing goes to Ombrant from the record beside its trace: a
// trace outside the firing folders, named plainly, through ".." or through a
// linked folder in Firings, is refused before that record is read, and
// nothing is sent.
TEST_F(OmbrantTest, ResultsAreNotSentWithWhatLiesBesideATraceOutsideTheFiringFolders) {
    // The results themselves are sound, as in the sending test above, so the only thing left to
    // refuse is the path of a trace.
    Motor design = template_entries().front().motor;
    design.propellant = wimpy_red();
    auto basis = result_revision_note(design.propellant);
    ASSERT_TRUE(basis) << basis.error();
    // Inside the test's folder but beside Documents, so not below any folder that traces may come
    // from.
    const fs::path outside = root / "elsewhere" / "run";
    write(outside / "samples.csv", "t_s,P_head_Pa\n");
    // The ids are words that can be searched for: if either shows up in an answer, the record
    // beside the trace was read.
    write(outside / "samples.evidence.json",
          R"({"schema":"brennock.erosive","schema_version":2,"test_id":"SECRET-1","batch":"bkb_secret"})");
    const fs::path firings = shared / "Firings";
    fs::create_directories(firings);
    // By its name run_2 lies inside Firings, but it leads to `outside`. A check of the path's text
    // alone would let it pass.
    fs::create_directory_symlink(outside, firings / "run_2");
    install(presence(kBoth));
    const std::string outside_firings = "error: Ketterly loads traces only from the firing folders in " +
                                        firings.string() + " and from files you chose, and ";
    // The second path does reach the existing file: three steps up from Firings lead through
    // Brennock and Documents to the root. It is refused for containing ".." at all, with a message
    // of its own. The linked folder is judged by where it leads, so it gets the same answer as the
    // plain path.
    const std::pair<fs::path, std::string> cases[] = {
        {outside / "samples.csv", outside_firings},
        {firings / ".." / ".." / ".." / "elsewhere" / "run" / "samples.csv",
         "error: Ketterly does not follow \"..\" in a path: "},
        {firings / "run_2" / "samples.csv", outside_firings},
    };
    // Started after the files were written, so that the test's own writing is not counted. If the
    // watch could not be set up, an empty list below would prove nothing, hence the assertion.
    test_support::FolderOpens opens(outside);
    ASSERT_TRUE(opens.watching());
    for (const auto& [path, starts] : cases) {
        std::vector<LoadedTrace> traces(2);
        traces[0].id = "T1";
        traces[0].path = path.string();
        // The second trace has an id but no path. The request as a whole is still refused because
        // of the first.
        traces[1].id = "T2";
        const Json args{{"motor", to_value(write_motor(design))},
                        {"method", "M-TL"},
                        {"fit", to_value(write_fit(calibration(*basis)))},
                        {"traces", to_value(write_loaded_traces(traces))}};
        const std::string refusal = text(call("send_results_to_ombrant", args));
        EXPECT_TRUE(refusal.starts_with(starts)) << refusal;
        EXPECT_EQ(refusal.find("SECRET"), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find("bkb_secret"), std::string::npos) << refusal;
        // A refusal alone would not be enough: the folder must not even have been opened while the
        // request was judged.
        EXPECT_EQ(opens.take(), std::vector<std::string>{}) << path;
        EXPECT_FALSE(fs::exists(shared / "Inbox")) << refusal;
    }
}

// A constant can be left open in two ways: the search stopped at the end of its range, or the
// value lies above the flux the firings reached. Both must be refused, and a fit with neither
// trouble must still go through.
TEST_F(OmbrantTest, AFitWhoseFiringsLeftAConstantOpenIsNotSentAsACalibration) {
    Motor design = template_entries().front().motor;
    design.propellant = wimpy_red();
    auto basis = result_revision_note(design.propellant);
    ASSERT_TRUE(basis) << basis.error();
    install(presence(kBoth));
    std::vector<LoadedTrace> traces(2);
    traces[0].id = "T1";
    traces[1].id = "T2";

    // The fit says itself that beta stopped at the upper end, through `at_bound`. Its value of 500
    // is then only where the search ended, and the refusal quotes it as such.
    Fit at_edge = calibration(*basis);
    at_edge.method = "M-LR";
    at_edge.params = {{"beta", 500.0}};
    at_edge.units = {{"beta", "-"}};
    at_edge.at_bound = {{"beta", "upper"}};
    // A threshold of 1.504 lb/in²·s, above the 0.89 lb/in²·s the firings reached.
    Fit above = calibration(*basis);
    // Nothing is marked as being at a bound here. The refusal comes from comparing G_th, 1057.4,
    // with the upper end of `valid_g`, 625.73, both in kg/(m2 s).
    above.params = {{"G_th", 1057.4}, {"k_G", 2e-4}};
    above.units = {{"G_th", "kg/(m2 s)"}, {"k_G", "m2 s/kg"}};
    above.valid_g = {0.0, 625.73};
    const std::pair<Fit, std::string> cases[] = {
        {at_edge, "beta ended at 500, the upper end of the range it was searched over: the firings show less erosion "
                  "than M-LR gives anywhere in that range, so they do not determine it."},
        {above, "G_th is 1057.4 kg/(m2 s), above the 625.73 kg/(m2 s) the firings reached, so they do not determine "
                "it."},
    };
    // The opening differs with the cause and the closing advice is shared. The whole text is
    // compared, so each fit is shown to be refused for its own reason.
    for (const auto& [fit, opening] : cases) {
        const Json args{{"motor", to_value(write_motor(design))},
                        {"method", fit.method},
                        {"fit", to_value(write_fit(fit))},
                        {"traces", to_value(write_loaded_traces(traces))}};
        const std::string refusal = text(call("send_results_to_ombrant", args));
        EXPECT_EQ(refusal, "error: " + opening +
                               " A constant the firings do not determine is no calibration for Ombrant to keep; fit "
                               "again with firings that reach a higher mass flux.");
        EXPECT_FALSE(fs::exists(shared / "Inbox")) << refusal;
    }
    // Fitted inside its range and below the flux reached, it goes.
    above.params["G_th"] = 300.0;
    const Json args{{"motor", to_value(write_motor(design))},
                    {"method", "M-TL"},
                    {"fit", to_value(write_fit(above))},
                    {"traces", to_value(write_loaded_traces(traces))}};
    EXPECT_EQ(text(call("send_results_to_ombrant", args)).size(), 28u);
    // One file, from the accepted request; the two refusals before it left none.
    EXPECT_EQ(files_in(inbox()), 1u);
}

// Traces may repeat an id or a batch, or have no record at all. The two helpers are called
// directly, with a loader that reads no files.
TEST(ResultsSending, TraceIdsAndBatchesAreGatheredOnce) {
    std::vector<LoadedTrace> traces(4);
    traces[0] = {.id = "A", .path = "f1", .record_id = "R1"};
    traces[1] = {.id = "A", .path = "f2"};
    traces[2] = {.id = "B", .path = "gone"};
    traces[3] = {.id = "C", .path = "f3"};
    // A occurs twice, first with record id R1 and then with none. The map holds one entry for it
    // and the later trace decides, so A stands for itself and R1 does not appear.
    EXPECT_EQ(trace_record_ids(traces), (TestIdMap{{"A", "A"}, {"B", "B"}, {"C", "C"}}));
    // Plays the reading of evidence files: f1 and f2 share one reference, f3 names the same batch
    // without a revision, and the path "gone" has nothing beside it.
    const BatchLoader load = [](const std::string& path) -> std::optional<BatchRef> {
        if (path == "f1" || path == "f2") return BatchRef{"b-1", 2};
        if (path == "f3") return BatchRef{"b-1", std::nullopt};
        return std::nullopt;
    };
    // Four traces give two references. The equal ones are merged and the missing one is skipped. A
    // batch without a revision is not the same as its revision 2, and it comes first although its
    // trace is the last, so the result is sorted.
    EXPECT_EQ(batch_references(traces, load), (std::vector<BatchRef>{{"b-1", std::nullopt}, {"b-1", 2}}));
}

// Results belong to a published revision of a propellant. If the design has been edited since,
// sending them under that revision would be wrong, so the difference is looked for before any
// writing.
TEST(ResultsSending, ADesignWhosePropellantDiffersFromItsLibraryCopyIsStoppedFirst) {
    Motor design = template_entries().front().motor;
    design.propellant = wimpy_red();
    LibraryEntry entry;
    entry.propellant = wimpy_red();
    entry.file = "Wimpy Red.bkprop";
    entry.generator = "Ombrant 0.66.0";
    entry.ombrant = true;
    const LibraryListing listing{"Propellants", {entry}, {}};
    // The unchanged design is checked first, so the refusal that follows can only come from the
    // changed density.
    EXPECT_EQ(check_result_revision(design.propellant, listing), std::nullopt);
    design.propellant.density += 50;
    const auto refusal = check_result_revision(design.propellant, listing);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("is not what Ombrant published as revision 8"), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find(". It differs in: "), std::string::npos) << *refusal;
    EXPECT_TRUE(refusal->ends_with(". Press Use Ombrant's revision 8 on the Propellant page, then run this again.")) << *refusal;
    // Nothing is sent for it.
    const fs::path root = fs::temp_directory_path() / ("ketterly-results-differ-" + std::to_string(::getpid()));
    // There is neither a fit nor a validation in it, yet the answer is the one about the
    // propellant. That check therefore comes before the question whether there is anything to
    // send.
    ResultsToSend results{design, "M-TL", std::nullopt, {}, {}};
    auto sent = send_results_to_ombrant(results, listing, {root / "Ombrant", root / "sent"}, {});
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), *refusal);
    // The folders are named for the call but never made, so the refusal came before any file work.
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(OmbrantTest, ArchivingFilesTheListedReplyAndSaysWhenThereWasNothingToFile) {
    const fs::path own = shared / "Inbox" / "Ketterly";
    // The reply names kts_b inside, while its file is called kts_a.json below. Replies are matched
    // with the sent copy by the id inside.
    const std::string reply = R"({"format":"brennock.inbox-reply","version":1,"id":"kts_b",)"
                              R"("propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":4}})";
    // A reply named apart from the suggestion it answers, listed with its file.
    write(own / "kts_a.json", reply);
    write(own / "sent" / "kts_b.json", R"({"values":[{"key":"rho_p"}]})");
    // Takes the name the reply would get in done, to show that filing does not replace it.
    write(own / "done" / "kts_b.json", "filed before");
    const Json listing = *parse_json(text(call("ombrant_replies")));
    ASSERT_EQ(listing["replies"].size(), 1u);
    EXPECT_EQ(listing["replies"][0]["file"], "kts_a.json");
    // The sent copy was found although the reply's file has another name: kts_a.json answers
    // kts_b, so it is shown with sent/kts_b.json.
    EXPECT_EQ(listing["replies"][0]["sent"]["values"][0]["key"], "rho_p");

    // Hands back the file and the digest just as the listing gave them, the way the page does. The
    // digest ties the request to the bytes that were shown.
    EXPECT_EQ(text(call("archive_reply", {{"id", "kts_b"}, {"file", "kts_a.json"}, {"digest", listing["replies"][0]["digest"]}})),
              "null");
    EXPECT_FALSE(fs::exists(own / "kts_a.json"));
    // What was filed before stays; the reply takes a fresh name beside it.
    EXPECT_EQ(*read_whole_file(own / "done" / "kts_b.json"), "filed before");
    // The name kts_b.json was taken, so the reply became kts_b-2.json. Its sent copy was free to
    // use kts_b.sent.json.
    EXPECT_EQ(*read_whole_file(own / "done" / "kts_b-2.json"), reply);
    EXPECT_TRUE(fs::exists(own / "done" / "kts_b.sent.json"));
    EXPECT_EQ(text(call("ombrant_replies")), R"({"replies":[],"waiting":[],"unreadable":[]})");

    struct Case {
        Json args;
        std::string answer;
    };
    // The first id is valid but everything of it has been filed by now. The next two break the
    // form of an id, by a hyphen and by capitals. The last three are not plain names of JSON
    // files: one leads to another folder, one has another ending, and one is nothing but the
    // ending.
    const Case cases[] = {
        {{{"id", "kts_b"}}, "error: There was nothing to file away for kts_b"},
        {{{"id", "kts_a-b"}}, "error: kts_a-b is not a suggestion id."},
        {{{"id", "KTS_a"}}, "error: KTS_a is not a suggestion id."},
        {{{"id", "kts_b"}, {"file", "../Ombrant/kts_b.json"}}, "error: ../Ombrant/kts_b.json is not a reply file"},
        {{{"id", "kts_b"}, {"file", "kts_b.bkprop"}}, "error: kts_b.bkprop is not a reply file"},
        {{{"id", "kts_b"}, {"file", ".json"}}, "error: .json is not a reply file"},
    };
    for (const Case& c : cases) {
        const std::string got = text(call("archive_reply", c.args));
        EXPECT_EQ(got.substr(0, c.answer.size()), c.answer) << got;
    }
    // A reply file named in capitals is one the listing shows, so it is filed too.
    write(own / "kts_c.JSON", reply);
    EXPECT_EQ(text(call("archive_reply", {{"id", "kts_c"}, {"file", "kts_c.JSON"}, {"digest", reply_digest(reply)}})),
              "null");
    EXPECT_TRUE(fs::exists(own / "done" / "kts_c.json"));

    // Only the reply to that suggestion is filed under its id: a case
    // suggestion or another suggestion's reply named by the page stays.
    write(own / "wnd_case.json", R"({"format":"brennock.case-suggestion"})");
    write(own / "kts_other.json", reply);  // answers kts_b, not kts_d
    // A document of another kind that has a reply's members for kts_d.
    std::string foreign = reply;
    // Both replacements have the length of what they replace, 5 and 11 characters. The result has
    // the right id for kts_d and all the members of a reply; only its format says that it is
    // something else.
    foreign.replace(foreign.find("kts_b"), 5, "kts_d");
    foreign.replace(foreign.find("inbox-reply"), 11, "inbox-suggestion");
    write(own / "kts_foreign.json", foreign);
    write(own / "sent" / "kts_d.json", "{}");
    for (const char* file : {"wnd_case.json", "kts_other.json", "kts_foreign.json"}) {
        // Each file is named with its own correct digest, so the refusal cannot come from a
        // changed reply; it must come from what the document is or whom it answers.
        const std::string shown = reply_digest(*read_whole_file(own / file));
        const std::string got = text(call("archive_reply", {{"id", "kts_d"}, {"file", file}, {"digest", shown}}));
        EXPECT_EQ(got, "error: " + std::string(file) + " in " + own.string() +
                           " is not the reply to kts_d; nothing was moved. List the replies again and dismiss the one "
                           "shown.");
        // The reply is claimed before it is checked, so a refused file has to be back under its
        // own name afterwards.
        EXPECT_TRUE(fs::exists(own / file));
    }
    EXPECT_TRUE(fs::exists(own / "sent" / "kts_d.json"));
    EXPECT_FALSE(fs::exists(own / "done" / "kts_d.json"));
}

TEST_F(OmbrantTest, AReplyOmbrantRewritesWhileItIsFiledWaitsAndOnlyTheOneCheckedIsFiled) {
    const fs::path own = shared / "Inbox" / "Ketterly";
    const std::string reply = R"({"format":"brennock.inbox-reply","version":1,"id":"kts_b",)"
                              R"("propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":4}})";
    const std::string other = R"({"format":"brennock.inbox-reply","version":1,"id":"kts_z",)"
                              R"("propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":5}})";
    write(own / "kts_a.json", reply);
    write(own / "sent" / "kts_b.json", "{}");
    // Ombrant writes a reply to another suggestion under the same name once Ketterly has taken the first.
    const Status filed =
        archive_reply(own, "kts_b", "kts_a.json", reply_digest(reply), [&] { write(own / "kts_a.json", other); });
    ASSERT_TRUE(filed.ok()) << filed.error();
    // The bytes the digest was made of are the ones filed, and the newcomer stays in the inbox,
    // where the next listing shows it as the reply to kts_z.
    EXPECT_EQ(*read_whole_file(own / "done" / "kts_b.json"), reply);
    EXPECT_EQ(*read_whole_file(own / "kts_a.json"), other);
    const Json listing = *parse_json(text(call("ombrant_replies")));
    ASSERT_EQ(listing["replies"].size(), 1u);
    EXPECT_EQ(listing["replies"][0]["reply"]["id"], "kts_z");

    // A file that turns out not to be the reply goes back, beside a newer one
    // written meanwhile rather than over it.
    write(own / "sent" / "kts_d.json", "{}");
    // Now kts_a.json holds the reply to kts_z and the digest fits it, but the request is for
    // kts_d, so it must be given back. Meanwhile a new file has taken its name.
    const Status refused =
        archive_reply(own, "kts_d", "kts_a.json", reply_digest(other), [&] { write(own / "kts_a.json", reply); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(*read_whole_file(own / "kts_a.json"), reply);
    // Its old place is occupied, so the claimed reply is kept in done as kts_a.unread.json.
    // Neither of the two replies is lost.
    EXPECT_EQ(*read_whole_file(own / "done" / "kts_a.unread.json"), other);
    EXPECT_TRUE(fs::exists(own / "sent" / "kts_d.json"));
}

TEST_F(OmbrantTest, AReplyOmbrantReplacedSinceItWasShownIsNotFiledAway) {
    const fs::path own = shared / "Inbox" / "Ketterly";
    // The time of the reply is the same whatever was accepted, so two answers made by this differ
    // only in that list. Only a digest of the bytes can tell them apart.
    auto reply = [](const std::string& accepted) {
        return R"({"format":"brennock.inbox-reply","version":1,"id":"kts_b",)"
               R"("propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":4},"accepted":[)" +
               accepted + R"(],"replied_utc":"2025-03-08T10:00:00Z"})";
    };
    write(own / "kts_b.json", reply(""));
    write(own / "sent" / "kts_b.json", R"({"values":[{"key":"rho_p"}]})");
    const Json shown = *parse_json(text(call("ombrant_replies")));
    ASSERT_EQ(shown["replies"].size(), 1u);
    // The page showed the first answer; Ombrant answered again within the same second.
    write(own / "kts_b.json", reply(R"({"key":"rho_p"})"));
    // Sent without a file name, so the reply is looked for as kts_b.json. The digest is still that
    // of the first answer, and the file no longer matches it.
    const std::string got = text(call("archive_reply", {{"id", "kts_b"}, {"digest", shown["replies"][0]["digest"]}}));
    EXPECT_EQ(got, "error: Ombrant changed its reply on 1 value (Propellant density) while you were filing it away; "
                   "nothing was moved. Look at its reply again.");
    EXPECT_EQ(text_of(own / "kts_b.json"), reply(R"({"key":"rho_p"})"));
    EXPECT_TRUE(fs::exists(own / "sent" / "kts_b.json"));
    // Not even the folder for filed replies is left behind by the refusal.
    EXPECT_FALSE(fs::exists(own / "done"));

    const Json again = *parse_json(text(call("ombrant_replies")));
    ASSERT_EQ(again["replies"].size(), 1u);
    // The same request with the digest of the new listing succeeds, so the refusal before it
    // lasted only until the changed reply had been shown.
    EXPECT_EQ(text(call("archive_reply", {{"id", "kts_b"}, {"digest", again["replies"][0]["digest"]}})), "null");
    EXPECT_EQ(text_of(own / "done" / "kts_b.json"), reply(R"({"key":"rho_p"})"));
    EXPECT_TRUE(fs::exists(own / "done" / "kts_b.sent.json"));
}

// The page names every value of the answer as the field registry does,
// whatever it has read itself: each carries its field's label and symbol.
TEST_F(OmbrantTest, TheRepliesAnswerNamesEachValueByTheFieldRegistry) {
    const fs::path own = shared / "Inbox" / "Ketterly";
    write(own / "sent" / "kts_b.json",
          R"({"propellant":{"id":"bkp_0123456789abcdef01234567"},"values":[{"key":"rho_p"},{"key":"k_solid"}]})");
    // mu_gas was accepted although it was never offered, and rho_q is unknown to the registry. The
    // labels must therefore come from the registry and not from the sent copy.
    write(own / "kts_b.json", R"({"format":"brennock.inbox-reply","version":1,"id":"kts_b",)"
                              R"("propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":4},)"
                              R"("accepted":[{"key":"rho_p"},{"key":"mu_gas"}],)"
                              R"("declined":[{"key":"k_solid","code":"needs_citation"},{"key":"rho_q","code":"x"}]})");
    // Has no reply, so it is listed as waiting. It brings its values under `fields`, with rho_q
    // among them as an unknown key.
    write(own / "sent" / "kts_w.json", R"({"propellant":{"id":"bkp_0123456789abcdef01234567"},)"
                                       R"("values":[{"key":"T_surface"},{"key":"Pr"},{"key":"rho_q"}]})");
    const Json listing = *parse_json(text(call("ombrant_replies")));
    ASSERT_EQ(listing["replies"].size(), 1u);
    ASSERT_EQ(listing["waiting"].size(), 1u);
    const Json& reply = listing["replies"][0]["reply"];
    // Each entry read member by member, so that a member left out fails the row rather than the test.
    const Json none = "no such member";
    const Json fields =
        listing["waiting"][0].value("fields", Json::array({Json::object(), Json::object(), Json::object()}));
    // `entry` refers into `listing` or `fields` and copies nothing, so both must live as long as
    // the cases do.
    struct Case {
        const Json& entry;
        const char* key;
        Json label, symbol;
    };
    const Case cases[] = {
        {reply["accepted"][0], "rho_p", "Propellant density", "ρp"},
        {reply["accepted"][1], "mu_gas", "Gas viscosity at chamber temperature", "μ"},
        {reply["declined"][0], "k_solid", "Solid thermal conductivity", "k_s"},
        {reply["declined"][1], "rho_q", nullptr, nullptr},  // no field of the registry
        {fields.at(0), "T_surface", "Burning-surface temperature", "T_s"},
        {fields.at(1), "Pr", "Prandtl number", "Pr"},
        {fields.at(2), "rho_q", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.entry.value("key", none), c.key);
        EXPECT_EQ(c.entry.value("label", none), c.label) << c.key;
        EXPECT_EQ(c.entry.value("symbol", none), c.symbol) << c.key;
    }
    // The members the page read before keep their form.
    EXPECT_EQ(reply["declined"][0]["code"], "needs_citation");
    // The short summary keeps the bare keys, including the unknown one; labels are added only to
    // the single entries.
    EXPECT_EQ(listing["waiting"][0]["what"], "3 values (T_surface, Pr, rho_q)");
}

// "Stop waiting" hands no digest: it files the sent copy only, and a reply
// that came since the suggestion was listed as waiting is left to be seen.
TEST_F(OmbrantTest, StopWaitingFilesOnlyTheSentCopyAndNeverAReplyTheUserHasNotSeen) {
    const fs::path own = shared / "Inbox" / "Ketterly";
    const std::string copy = R"({"propellant":{"id":"bkp_0123456789abcdef01234567"},"values":[{"key":"rho_p"}]})";
    write(own / "sent" / "kts_b.json", copy);
    write(own / "sent" / "kts_c.json", copy);
    const Json listing = *parse_json(text(call("ombrant_replies")));
    ASSERT_EQ(listing["waiting"].size(), 2u);

    // Without a digest the request says that the user has seen no reply, so only the sent copy may
    // be moved.
    EXPECT_EQ(text(call("archive_reply", {{"id", "kts_b"}})), "null");
    EXPECT_EQ(text_of(own / "done" / "kts_b.sent.json"), copy);
    EXPECT_FALSE(fs::exists(own / "sent" / "kts_b.json"));

    // Ombrant answers kts_c while the page still shows it waiting.
    const std::string reply = R"({"format":"brennock.inbox-reply","version":1,"id":"kts_c",)"
                              R"("propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":4}})";
    write(own / "kts_c.json", reply);
    // The same request as for kts_b, but now a reply lies in the inbox. It is refused as a whole,
    // so the sent copy stays too and the reply can still be shown beside what was offered.
    EXPECT_EQ(text(call("archive_reply", {{"id", "kts_c"}})),
              "error: Ombrant has answered 1 value (Propellant density) meanwhile, so nothing was filed away. Look at "
              "its reply, then dismiss it.");
    EXPECT_EQ(text_of(own / "kts_c.json"), reply);
    EXPECT_EQ(text_of(own / "sent" / "kts_c.json"), copy);
    EXPECT_FALSE(fs::exists(own / "done" / "kts_c.json"));
}

// Filing a reply away killed once the reply is in done, before its sent
// copy followed: the next start files the copy beside it, so the suggestion
// is not listed as waiting for the answer it has had.
TEST_F(OmbrantTest, AFilingKilledBetweenTheReplyAndItsSentCopyIsSettledAtTheNextStart) {
    // A type of its own, so the check for the exception cannot be met by some other error from the
    // filing.
    struct Killed {};
    const fs::path own = shared / "Inbox" / "Ketterly";
    const std::string reply = R"({"format":"brennock.inbox-reply","version":1,"id":"kts_b",)"
                              R"("propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":4}})";
    const std::string copy = R"({"propellant":{"id":"bkp_0123456789abcdef01234567"},"values":[{"key":"rho_p"}]})";
    // Two ways to be the first to look at the folders after the interruption: the sweep run at the
    // start, and a listing. Each must be able to settle the filing.
    const std::pair<const char*, std::function<void()>> looks[] = {
        {"start", [&] { sweep_cut_short_saves(app); }},
        {"ombrant_replies", [&] { (void)call("ombrant_replies"); }},
    };
    for (const auto& [look, first_look] : looks) {
        fs::remove_all(shared / "Inbox");
        write(own / "kts_b.json", reply);
        write(own / "sent" / "kts_b.json", copy);
        // The empty function skips the hook after the claim, and the last argument throws once the
        // reply is in done. At that moment the sent copy still lies in the sent folder, which by
        // itself looks like a suggestion without an answer.
        EXPECT_THROW((void)archive_reply(own, "kts_b", std::nullopt, reply_digest(reply), {}, [] { throw Killed{}; }),
                     Killed)
            << look;
        first_look();
        EXPECT_EQ(text(call("ombrant_replies")), R"({"replies":[],"waiting":[],"unreadable":[]})") << look;
        EXPECT_EQ(text_of(own / "done" / "kts_b.json"), reply) << look;
        EXPECT_EQ(text_of(own / "done" / "kts_b.sent.json"), copy) << look;
        // The reply and its copy and nothing more: settling must not file either of them twice
        // under a fresh name.
        EXPECT_EQ(files_in(own / "done"), 2u) << look;
        EXPECT_EQ(files_in(own / "sent"), 0u) << look;
        EXPECT_EQ(files_in(own), 2u) << look;  // done and sent alone
        EXPECT_FALSE(fs::exists(inbox())) << look;  // nothing went to Ombrant again
    }
}

// The id of a process that has ended.
pid_t ended_process() {
    // The child leaves through _exit, which skips the exit handlers and buffers it shares with the
    // test. Waiting for it matters as well: until then the ended process keeps its entry and its
    // id would still be found.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A send stopped once its item was delivered, before its copy took its name:
// the listing shows nothing as sent while the program that sent it runs, and
// once that program has ended the next listing keeps the copy and matches the
// reply to it. An older Ketterly left the copy as a temporary file instead.
TEST_F(OmbrantTest, ASendStoppedAfterDeliveryIsListedOnceSettledAndItsReplyKeepsItsCopy) {
    struct Stopped {};
    const std::string id = "kts_20250307T090502_2b3c4d";
    const std::string document = R"({"id":")" + id + R"(","propellant":{"id":"bkp_0123456789abcdef01234567"}})" "\n";
    const exchange::InboxTarget folders{inbox(), sent()};
    // The same course for the two endings a copy can have been left with. Both must be recognised
    // and settled alike.
    for (const std::string_view ending : {exchange::kPendingEnding, std::string_view(".tmp")}) {
        fs::remove_all(shared / "Inbox");
        // Stops the sending by an exception at the `delivered` step. The item is then in Ombrant's
        // inbox while the copy still has its pending name in the sent folder.
        EXPECT_THROW((void)exchange::write_inbox_item(folders, id, document, [](exchange::SendStep step) {
                         if (step == exchange::SendStep::delivered) throw Stopped{};
                     }),
                     Stopped);
        // The pending name belongs to this process, which is still running, so the sending might
        // yet finish. The listing must leave the copy alone and not show it.
        EXPECT_EQ(text(call("ombrant_replies")), R"({"replies":[],"waiting":[],"unreadable":[]})") << ending;

        // The program ends; Ombrant takes the item and answers it.
        const pid_t gone = ended_process();
        for (const auto& entry : fs::directory_iterator(sent())) {
            // Gives the copy the name it would have if the ended process had written it, and then
            // sets its time back by two minutes. Both its owner and its age now show it as left
            // over.
            const fs::path left = sent() / temporary_file_name(id + ".json", static_cast<std::uint64_t>(gone),
                                                               1797400000123456789u, 3, ending);
            fs::rename(entry.path(), left);
            fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::seconds(120));
        }
        // Ombrant has taken the item, so the inbox is no proof of the delivery any more. The reply
        // written next is what shows that it arrived.
        fs::remove(inbox() / (id + ".json"));
        write(shared / "Inbox" / "Ketterly" / (id + ".json"),
              R"({"format":"brennock.inbox-reply","version":1,"id":")" + id +
                  R"(","propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":4},"accepted":[{"key":"rho_p"}]})");

        const Json listing = *parse_json(text(call("ombrant_replies")));
        ASSERT_EQ(listing["replies"].size(), 1u) << ending;
        // The whole document is compared, so the reply is shown with the copy recovered from the
        // pending file.
        EXPECT_EQ(listing["replies"][0]["sent"], *parse_json(document)) << ending;
        EXPECT_EQ(*read_whole_file(sent() / (id + ".json")), document) << ending;
        // The copy was renamed and not duplicated: its final name is there and the temporary one
        // is gone.
        EXPECT_EQ(files_in(sent()), 1u) << ending;
        EXPECT_FALSE(fs::exists(inbox() / (id + ".json"))) << ending;  // taken once: not delivered again
    }
}

// A send killed once its item was delivered, then, before the next start
// settles it, Ombrant takes the item into its own done folder (the user is
// still reviewing it), or answers it and the user files the reply away. The
// next listing shows it waiting without delivering it again, or not at all,
// its copy filed beside its reply.
TEST_F(OmbrantTest, ASendKilledAfterDeliveryIsSettledWhereverOmbrantOrTheUserPutItsItem) {
    struct Stopped {};
    const std::string id = "kts_20250307T090502_2b3c4d";
    const std::string file = id + ".json";
    const std::string document = R"({"id":")" + id + R"(","propellant":{"id":"bkp_0123456789abcdef01234567"},)"
                                 R"("values":[{"key":"rho_p"}]})" "\n";
    const fs::path own = shared / "Inbox" / "Ketterly";
    const exchange::InboxTarget folders{inbox(), sent()};
    // Leaves the folders as a killed sending would: the item in the inbox and a pending copy that
    // belongs to an ended process. It clears the Inbox folder first, so it can be used again for
    // the second course.
    const auto send_and_kill = [&] {
        fs::remove_all(shared / "Inbox");
        EXPECT_THROW((void)exchange::write_inbox_item(folders, id, document, [](exchange::SendStep step) {
                         if (step == exchange::SendStep::delivered) throw Stopped{};
                     }),
                     Stopped);
        // The pending copy, as the killed program left it.
        const pid_t gone = ended_process();
        for (const auto& entry : fs::directory_iterator(sent())) {
            const fs::path left = sent() / temporary_file_name(file, static_cast<std::uint64_t>(gone),
                                                               1797400000123456789u, 3, exchange::kPendingEnding);
            fs::rename(entry.path(), left);
            fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::seconds(120));
        }
    };

    send_and_kill();
    fs::create_directories(inbox() / "done");
    // The item is in Ombrant's own done folder and there is no reply yet. Looking only in the
    // inbox would make it seem undelivered.
    fs::rename(inbox() / file, inbox() / "done" / file);
    const Json waiting = *parse_json(text(call("ombrant_replies")));
    ASSERT_EQ(waiting["waiting"].size(), 1u);
    EXPECT_EQ(waiting["waiting"][0]["id"], id);
    // The item counts as delivered but no longer as lying in the inbox, so it is listed as waiting
    // with false here.
    EXPECT_EQ(waiting["waiting"][0]["in_inbox"], false);
    EXPECT_FALSE(fs::exists(inbox() / file));  // not delivered a second time
    EXPECT_EQ(text_of(sent() / file), document);

    send_and_kill();
    fs::remove(inbox() / file);
    const std::string reply = R"({"format":"brennock.inbox-reply","version":1,"id":")" + id +
                              R"(","propellant":{"id":"bkp_0123456789abcdef01234567","revision_seen":4}})";
    write(own / file, reply);
    // Filed before any listing has settled the copy, which still has its pending name. The digest
    // is therefore computed here and not taken from a listing.
    EXPECT_EQ(text(call("archive_reply", {{"id", id}, {"digest", reply_digest(reply)}})), "null");
    EXPECT_EQ(text(call("ombrant_replies")), R"({"replies":[],"waiting":[],"unreadable":[]})");
    EXPECT_EQ(text_of(own / "done" / file), reply);
    // The pending copy ended up beside the reply it belongs to. Had it been given its normal name
    // in the sent folder, the answered suggestion would be listed as waiting again.
    EXPECT_EQ(text_of(own / "done" / (id + ".sent.json")), document);
    EXPECT_EQ(files_in(sent()), 0u);
    EXPECT_FALSE(fs::exists(inbox() / file));
}

}  // namespace
}  // namespace ketterly
