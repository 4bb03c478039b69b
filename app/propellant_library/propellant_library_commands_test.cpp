// The six propellant commands through the router, with a temporary Documents
// folder and dialogs answered from a queue.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>

#include "files/read_file.hpp"
#include "interop/propellant_import.hpp"
#include "json/parse.hpp"
#include "library/templates.hpp"
#include "platform/fake_platform_test_support.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/propellant_document.hpp"
#include "propellant/propellant_json.hpp"
#include "router/router.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

using test_support::FakePlatform;

// Drops the id and revision that wimpy_red() carries, so the propellant counts as a local one: its
// link state is "local", where an untouched wimpy_red() gives "missing" on an empty library.
Propellant named(std::string name) {
    Propellant p = wimpy_red();
    p.id.reset();
    p.revision.reset();
    p.name = std::move(name);
    return p;
}

// Goes through the compact text and back, which gives the same Json type that value() returns, so
// arguments and answers compare directly. The parse result is dereferenced unchecked.
Json arg(const Propellant& p) { return *parse_json(write_propellant_compact(p)); }

// Gives each test its own folder tree and a real router, so a command passes through argument
// checking and its row before it reaches the handler. The dialogs and state are members because
// the application handle points at them; they are declared before the router and so outlive it.
struct PropellantCommandsTest : ::testing::Test {
    fs::path root;
    fs::path documents;
    fs::path library;
    bool has_documents = true;
    FakePlatform dialogs;
    AppState state;
    std::unique_ptr<Router> router;

    void SetUp() override {
        root = fresh_test_folder("ketterly-propcmd");
        documents = root / "Documents";
        library = documents / "Brennock" / "Propellants";
        fs::create_directories(documents);
        AppHandle app;
        app.state = &state;
        app.platform = &dialogs;
        // Reads the flag when called, not when set up, so a test can take the Documents folder
        // away halfway through.
        app.documents_folder = [this]() -> Result<fs::path> {
            if (!has_documents) return fail("no documents");
            return documents;
        };
        router = std::make_unique<Router>(app, RouterOptions{1, 2});
    }
    void TearDown() override {
        // Ends the router while the folders it works in still exist.
        router.reset();
        fs::remove_all(root);
    }

    // Waits for the answer, so a test can check a command's effect on disk in its next statement,
    // asynchronous rows included.
    CommandAnswer call(std::string name, Json payload = Json::object()) {
        return testing_support::call_and_wait(*router, std::move(name), std::move(payload));
    }
    // The answer as the page receives it.
    static Json value(CommandAnswer a) {
        // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a
        // value. A failed command is recorded with its error text, and the null returned lets the
        // test go on.
        EXPECT_TRUE(a.ok()) << a.error_text();
        return a.ok() ? *parse_json(a.take_json_text()) : Json();
    }
    CommandAnswer open(std::optional<fs::path> chosen) {
        // The answer has to be queued before the call, because the dialog is answered while the
        // command runs. An empty optional stands for a cancel.
        dialogs.answers.push_back(chosen);
        return call("open_propellant");
    }
    CommandAnswer save(const Propellant& p, std::optional<fs::path> chosen) {
        dialogs.answers.push_back(chosen);
        return call("save_propellant", {{"propellant", arg(p)}});
    }
    void put(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the next command reads them. Binary mode keeps them unchanged.
        std::ofstream(p, std::ios::binary) << bytes;
    }
};

TEST_F(PropellantCommandsTest, LibraryCommandsRoundTrip) {
    Json empty = value(call("library_list"));
    // SetUp makes just the Documents folder, so this shows that a library nobody has used lists as
    // empty and is not an error.
    EXPECT_EQ(empty, (Json{{"folder", library.string()}, {"entries", Json::array()}, {"unreadable", Json::array()}}));

    // The name needs cleaning as a file name: the slash becomes an underscore, and the trailing
    // dot and spaces go. The listing below must still return the propellant with its raw name.
    const Json red = arg(named("LOX/AL 2.  "));
    EXPECT_EQ(value(call("library_add", {{"propellant", red}})), "LOX_AL 2.bkprop");
    // Adding the same propellant again must reuse its file, not make a numbered copy; the listing
    // then has one entry.
    EXPECT_EQ(value(call("library_add", {{"propellant", red}})), "LOX_AL 2.bkprop");

    Json listed = value(call("library_list"));
    ASSERT_EQ(listed["entries"].size(), 1u);
    EXPECT_EQ(listed["entries"][0]["file"], "LOX_AL 2.bkprop");
    EXPECT_EQ(listed["entries"][0]["generator"], "Ketterly 0.34.0");
    EXPECT_EQ(listed["entries"][0]["ombrant"], false);
    EXPECT_EQ(listed["entries"][0]["propellant"], red);
    EXPECT_FALSE(listed["entries"][0].contains("caution"));

    Json link = value(call("propellant_link", {{"propellant", red}}));
    EXPECT_EQ(link, (Json{{"state", "local"}, {"message", ""}, {"changes", Json::array()}, {"library", nullptr},
                          {"action", nullptr}, {"quiet", true}}));

    EXPECT_TRUE(value(call("library_remove", {{"file", "LOX_AL 2.bkprop"}})).is_null());
    // A second removal is an error, so the page learns that the file had already gone.
    EXPECT_EQ(call("library_remove", {{"file", "LOX_AL 2.bkprop"}}).error_text(),
              "LOX_AL 2.bkprop is no longer in the library.");
    // The name holds a backslash, which is refused as a name, with a different message from that
    // for a missing file.
    EXPECT_EQ(call("library_remove", {{"file", "sub\\x.bkprop"}}).error_text(), "That is not a library file.");
}

TEST_F(PropellantCommandsTest, LinkReadsTheLibraryAfresh) {
    // Keeps its id and revision, unlike named(), so the link check has something to look up in the
    // library.
    Propellant shipped = wimpy_red();
    Json missing = value(call("propellant_link", {{"propellant", arg(shipped)}}));
    EXPECT_EQ(missing["state"], "missing");
    EXPECT_TRUE(missing["message"].get<std::string>().starts_with("Wimpy Red came with Ketterly.")) << missing;

    Propellant published = wimpy_red();
    published.revision = 9;
    // Written straight to disk between two commands. The state can change from "missing" to
    // "newer" only if the second call reads the folder again.
    put(library / "Wimpy Red.bkprop", *write_propellant_document(published, "Ombrant 2.0"));
    Json newer = value(call("propellant_link", {{"propellant", arg(shipped)}}));
    EXPECT_EQ(newer["state"], "newer");
    EXPECT_EQ(newer["action"], "Update to revision 9");
    EXPECT_EQ(newer["library"], arg(*parse_propellant(*read_whole_file(library / "Wimpy Red.bkprop"))));
}

TEST_F(PropellantCommandsTest, ArgumentsAndTheDocumentsFolder) {
    EXPECT_EQ(call("library_add").error_text(),
              "invalid args `propellant` for command `library_add`: command library_add missing required key "
              "propellant");
    // rfind with position 0 tests for a prefix: it returns 0 if the text starts with it. The rest
    // of the message is left open here.
    EXPECT_EQ(call("save_propellant", {{"propellant", 3}}).error_text().rfind(
                  "invalid args `propellant` for command `save_propellant`: ", 0),
              0u);
    EXPECT_EQ(call("library_remove", {{"file", nullptr}}).error_text().rfind(
                  "invalid args `file` for command `library_remove`: ", 0),
              0u);
    // A save with a bad argument must be refused before its handler can show a dialog.
    EXPECT_TRUE(dialogs.save_dialogs.empty());

    has_documents = false;
    const Json p = arg(named("P"));
    // The first element is spelled as a pair to fix the list's type. Opening and saving are absent
    // because they can work without a Documents folder. The expected text is not the fixture's "no
    // documents", so that cause stays hidden from the page.
    for (auto [name, payload] : {std::pair{"library_list", Json::object()}, {"library_add", Json{{"propellant", p}}},
                                 {"library_remove", Json{{"file", "P.bkprop"}}},
                                 {"propellant_link", Json{{"propellant", p}}}})
        EXPECT_EQ(call(name, payload).error_text(), "Could not find the Documents folder.") << name;
}

TEST_F(PropellantCommandsTest, OpenReadsByTheExtensionAlone) {
    const Propellant red = named("Red");
    const std::string doc = *write_propellant_document(red, "Ombrant 2.0");
    const fs::path dir = root / "picked";
    // The same valid document under each name, so any difference in the outcome comes from the
    // name alone.
    for (const char* name : {"Mix.BKPROP", ".bkprop", "bkprop", "Mix.", "mix.json"}) put(dir / name, doc);

    Json opened = value(open(dir / "Mix.BKPROP"));
    EXPECT_EQ(opened, (Json{{"path", (dir / "Mix.BKPROP").string()}, {"propellants", Json::array({arg(red)})}}));
    // Stops the test here if no dialog was recorded, since the next lines index into the list.
    ASSERT_EQ(dialogs.open_dialogs.size(), 1u);
    EXPECT_EQ(dialogs.open_dialogs[0].title, "Open a propellant");
    ASSERT_EQ(dialogs.open_dialogs[0].filters.size(), 4u);
    EXPECT_EQ(dialogs.open_dialogs[0].filters[0].name, "All propellant files");
    EXPECT_EQ(dialogs.open_dialogs[0].filters[0].extensions,
              (std::vector<std::string>{"bkprop", "yaml", "yml", "ric", "xml", "bsx"}));
    EXPECT_EQ(dialogs.open_dialogs[0].filters[1].name, "Ombrant propellant (*.bkprop)");
    EXPECT_FALSE(dialogs.open_dialogs[0].folder.has_value());

    // The first three names yield an empty kind (a dot only in front, no dot, a dot at the end)
    // and the last yields "json". They are refused although the contents would parse.
    for (const char* name : {".bkprop", "bkprop", "Mix.", "mix.json"})
        EXPECT_EQ(open(dir / name).error_text(), kUnreadablePropellantKind) << name;

    EXPECT_TRUE(value(open(std::nullopt)).is_null());
}

TEST_F(PropellantCommandsTest, OpenHandsOtherKindsToTheImporter) {
    const std::string tab = "  - {a: 3.5e-05, n: 0.33, k: 1.21, m: 23.67, t: 3500.0, minPressure: 0, maxPressure: 1.0e+7}\n";
    const std::string two = "data:\n- name: Cherry\n  density: 1890.0\n  tabs:\n" + tab +
                            "- name: Apple\n  density: 1800.0\n  tabs:\n" + tab;
    // The upper-case extension also shows that the kind is lower-cased before the importer sees
    // it.
    put(root / "Lib.YAML", two);
    put(root / "Empty.yml", "data: []\n");
    // The same bytes as Lib.YAML, so the refusal below can come only from the extension.
    put(root / "Lib.txt", two);

    Json opened = value(open(root / "Lib.YAML"));
    EXPECT_EQ(opened["path"], (root / "Lib.YAML").string());
    ASSERT_EQ(opened["propellants"].size(), 2u);
    // The file's order, not the names'.
    EXPECT_EQ(opened["propellants"][0]["name"], "Cherry");
    EXPECT_EQ(opened["propellants"][1]["name"], "Apple");
    EXPECT_EQ(opened["propellants"][0]["source"], "openMotor");

    EXPECT_EQ(open(root / "Empty.yml").error_text(), "No propellants were found in that file.");
    EXPECT_EQ(open(root / "Lib.txt").error_text(), kUnreadablePropellantKind);
}

TEST_F(PropellantCommandsTest, OpenRefusalsNameTheCause) {
    put(root / "bad.bkprop", "{\"format\":\"brennock.propellant\"}");
    // A plain blocking open of a FIFO waits for a writer, so a reader that skipped the file type
    // check would hang here instead of failing.
    ASSERT_EQ(::mkfifo((root / "pipe.bkprop").c_str(), 0600), 0);
    // The expected texts are built from the parser, the system error and the reader's constant, so
    // the test checks that causes are passed on without fixing their wording.
    const struct {
        fs::path chosen;
        std::string error;
    } cases[] = {
        {root / "bad.bkprop", parse_propellant("{\"format\":\"brennock.propellant\"}").error()},
        {root / "gone.bkprop",
         "Could not read the file: " + std::make_error_code(std::errc::no_such_file_or_directory).message()},
        {root / "pipe.bkprop", std::string("Could not read the file: ") + kNotRegularFileText},
    };
    for (const auto& c : cases) EXPECT_EQ(open(c.chosen).error_text(), c.error) << c.chosen;
}

TEST_F(PropellantCommandsTest, SaveSuggestsTheLibraryFileName) {
    // Pairs of propellant name and suggested file name. Inner spaces stay, outer ones go;
    // characters such as "/", ":" and "?" become underscores; a blank name falls back to
    // "Propellant"; and UTF-8 letters pass through.
    const std::pair<std::string, std::string> cases[] = {
        {"  PBAN 12/3 ", "PBAN 12_3.bkprop"}, {"Mix/B:2", "Mix_B_2.bkprop"},     {"   ", "Propellant.bkprop"},
        {"x?", "x_.bkprop"},                   {"\xC3\x89toile", "\xC3\x89toile.bkprop"},
        // Control characters and trailing dots never reach the suggestion.
        {"a\tb\x01", "a_b_.bkprop"},          {"LOX/AL 2.  ", "LOX_AL 2.bkprop"}, {"v2..", "v2.bkprop"},
    };
    for (const auto& [name, file] : cases) {
        // Each dialog is cancelled: the suggestion is recorded when the dialog is asked for, so
        // nothing has to be written.
        EXPECT_TRUE(value(save(named(name), std::nullopt)).is_null());
        ASSERT_FALSE(dialogs.save_dialogs.empty());
        EXPECT_EQ(dialogs.save_dialogs.back().file_name, file) << name;
    }
    const auto& d = dialogs.save_dialogs.back();
    EXPECT_EQ(d.title, "Save propellant");
    ASSERT_EQ(d.filters.size(), 1u);
    EXPECT_EQ(d.filters[0].name, "Brennock propellant");
    EXPECT_EQ(d.filters[0].extensions, std::vector<std::string>{"bkprop"});
    EXPECT_FALSE(d.folder.has_value());
}

TEST_F(PropellantCommandsTest, SaveRefusesAnInvalidPropellantBeforeAnyDialog) {
    Propellant bad = named("Bad");
    bad.density = -1;
    // A usable path is queued, so an error here comes from the validation and not from a cancel.
    EXPECT_EQ(save(bad, root / "Bad.bkprop").error_text(), *validate_propellant(bad));
    EXPECT_TRUE(dialogs.save_dialogs.empty());
}

TEST_F(PropellantCommandsTest, SaveOutsideTheLibraryWritesAnyName) {
    const Propellant p = named("Mix/B");
    fs::create_directories(library / "Old");
    // The second place lies below the library but not directly in it. Its parent is "Old", so the
    // rule about names does not apply and "any name" is accepted.
    const fs::path places[] = {root / "elsewhere.bkprop", library / "Old" / "any name.bkprop"};
    for (const auto& place : places) {
        fs::create_directories(place.parent_path());
        EXPECT_EQ(value(save(p, place)), place.string());
        auto doc = parse_propellant_document(*read_whole_file(place));
        ASSERT_TRUE(doc.ok()) << doc.error();
        EXPECT_EQ(doc->generator, "Ketterly 0.34.0");
        // The slash survives in the document; cleaning affects file names, not the stored name.
        EXPECT_EQ(doc->propellant.name, "Mix/B");
    }
    // The folder "no" was not created, and a save does not create it: the write fails and its
    // cause follows the prefix.
    EXPECT_EQ(save(p, root / "no" / "x.bkprop").error_text().rfind("Could not save: Could not write ", 0), 0u);

    // Without a Documents folder there is no library to guard.
    has_documents = false;
    fs::create_directories(library);
    // With the Documents folder available this name would be refused, as "x.bkprop" is not
    // "Mix_B.bkprop".
    EXPECT_EQ(value(save(p, library / "x.bkprop")), (library / "x.bkprop").string());
}

TEST_F(PropellantCommandsTest, SaveIntoTheLibraryFilesUnderTheLibraryName) {
    const Propellant p = named("Mix/B");
    const std::string refusal =
        "In the library folder a propellant is filed under its own name, Mix_B.bkprop. Use Add this propellant on "
        "the Propellant page, or save the file somewhere else.";
    fs::create_directories(library);
    // Near misses that differ in case, in a space for the underscore, and in the case of the
    // extension.
    for (const char* wrong : {"mix_b.bkprop", "Mix B.bkprop", "Mix_B.BKPROP"})
        EXPECT_EQ(save(p, library / wrong).error_text(), refusal) << wrong;
    // A refusal must leave nothing behind. The folder was created above because is_empty throws on
    // a missing path.
    EXPECT_TRUE(fs::is_empty(library));

    EXPECT_EQ(value(save(p, library / "Mix_B.bkprop")), (library / "Mix_B.bkprop").string());
    EXPECT_EQ(parse_propellant_document(*read_whole_file(library / "Mix_B.bkprop"))->generator, "Ketterly 0.34.0");

    // The library's rules hold: Ombrant's file of that name stays.
    put(library / "Theirs.bkprop", *write_propellant_document(named("Theirs"), "Ombrant 2.0"));
    // The file name is the right one here, so the save gets past the name check and the refusal is
    // the library's own, passed on to the page.
    EXPECT_TRUE(save(named("Theirs"), library / "Theirs.bkprop")
                    .error_text()
                    .starts_with("The library already holds Theirs.bkprop, which Ombrant published."));
    // The same folder reached through another spelling of its path is still the library.
    EXPECT_EQ(save(p, documents / "Brennock" / "." / "Propellants" / "Mix_B .bkprop").error_text(), refusal);
}

}  // namespace
}  // namespace ketterly
