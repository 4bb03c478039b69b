/*
 * Checks publishing from the files on disk to the commands that answer with them. Most tests set
 * up a Documents folder of their own, lay down an earlier presence record or earlier registries,
 * run publishing or finish_startup, and read the files back. What decides the outcome is the
 * record the previous start left: it tells whether a newer version published, in which case
 * existing files stay. The running version is 0.34.0, and the version numbers in the cases are
 * chosen around it.
 */
#include "family/registries.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "eb/fields.hpp"
#include "eb/method_registry.hpp"
#include "erosive/input_commands.hpp"
#include "family/registry_commands.hpp"
#include "files/read_file.hpp"
#include "startup/startup.hpp"

namespace ketterly::platform {
namespace {

namespace fs = std::filesystem;

// A Documents folder that lasts as long as the object: emptied on construction, removed on
// destruction. The name keeps the tests apart and the process id keeps parallel runs apart. Two
// objects alive under one name would delete each other's files, and so would a copy.
struct Documents {
    fs::path root;
    AppHandle app;

    explicit Documents(const std::string& name)
        : root(fs::temp_directory_path() / ("ketterly-registries-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root);
        // Captures the path by value and not `this`, so a copy of the handle does not depend on
        // the object.
        app.documents_folder = [r = root]() -> Result<fs::path> { return r; };
    }
    ~Documents() { fs::remove_all(root); }

    // Only names the folder and does not create it, which lets a test put a plain file in its
    // place.
    fs::path shared() const { return root / "Brennock"; }
    // An ofstream does not create folders, so the parents are made first.
    void write(const fs::path& relative, const std::string& text) const {
        fs::create_directories((shared() / relative).parent_path());
        std::ofstream(shared() / relative, std::ios::binary) << text;
    }
    // A file that cannot be read gives the same empty string as an empty file; where the
    // difference matters, a test asks fs::exists.
    std::string read(const fs::path& relative) const {
        auto bytes = read_whole_file(shared() / relative);
        return bytes ? *bytes : std::string();
    }
    // The file is Ketterly.json whatever `app` says, so another name gives a record that lies in
    // this program's place but belongs to a different program. An empty registries_version leaves
    // the member out altogether.
    void previous_presence(const std::string& app, const std::string& version,
                           const std::string& registries_version = "") const {
        std::string text = R"({"format": "brennock.app", "version": 1, "app": ")" + app + R"(", "app_version": ")" +
                           version + "\"";
        if (!registries_version.empty()) text += R"(, "registries_version": ")" + registries_version + "\"";
        write("Apps/Ketterly.json", text + "}");
    }
};

const std::string kMethods = "eb-methods.json";
const std::string kFields = "eb-fields.json";
const std::string kReference = "eb-reference-motors.json";

// The shared folder does not exist yet, so publishing has to create it before the first file.
TEST(Registries, FirstRunWritesEveryDocumentIntoTheSharedFolder) {
    Documents docs("first");
    auto paths = publish_registries(docs.app);
    ASSERT_TRUE(paths) << paths.error();
    const std::vector<fs::path> expected{docs.shared() / kMethods, docs.shared() / kFields,
                                         docs.shared() / kReference};
    EXPECT_EQ(*paths, expected);
    for (const auto& document : registry_documents()) {
        EXPECT_EQ(docs.read(document.file_name), document.text) << document.file_name;
        EXPECT_EQ(document.text.back(), '\n');
    }
    // Nothing goes into the Apps folder but the presence records.
    EXPECT_FALSE(fs::exists(docs.shared() / "Apps" / kFields));
}

TEST(Registries, UnchangedDocumentsAreNotRewritten) {
    Documents docs("again");
    ASSERT_TRUE(publish_registries(docs.app));
    // A time one day back cannot be confused with a new write. Comparing the times of two runs in
    // quick succession could miss a rewrite on a file system with coarse time stamps.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto& name : {kMethods, kFields, kReference}) fs::last_write_time(docs.shared() / name, old_time);
    ASSERT_TRUE(publish_registries(docs.app));
    for (const auto& name : {kMethods, kFields, kReference})
        EXPECT_EQ(fs::last_write_time(docs.shared() / name), old_time) << name;
}

TEST(Registries, ANewerVersionsRegistriesStayAndADeletedOneIsWrittenAgain) {
    // A newer version published; its files stay, but one the user deleted is
    // written again.
    Documents docs("newer");
    // app_version equals the running version here, so it is registries_version, 0.40.0, that keeps
    // the files in place. The fields file is left out on purpose: it plays the deleted one.
    docs.previous_presence("Ketterly", "0.34.0", "0.40.0");
    docs.write(kMethods, "{\"from\": \"0.40.0\"}\n");
    docs.write(kReference, "{\"from\": \"0.40.0\"}\n");
    auto paths = publish_registries(docs.app);
    ASSERT_TRUE(paths) << paths.error();
    // The path is answered even though the file was left as it was.
    EXPECT_EQ(paths->front(), docs.shared() / kMethods);
    EXPECT_EQ(docs.read(kMethods), "{\"from\": \"0.40.0\"}\n");
    EXPECT_EQ(docs.read(kReference), "{\"from\": \"0.40.0\"}\n");
    EXPECT_EQ(docs.read(kFields), registry_documents()[1].text);

    // The same version, or none recorded: the missing file is written again.
    docs.previous_presence("Ketterly", "0.34.0");
    fs::remove(docs.shared() / kMethods);
    ASSERT_TRUE(publish_registries(docs.app));
    EXPECT_EQ(docs.read(kMethods), registry_documents().front().text);
    EXPECT_EQ(docs.read(kFields), registry_documents()[1].text);
}

// The order is relied on elsewhere: the path commands take the first and second published path by
// position, so moving a document would make them answer with the wrong file.
TEST(Registries, TheMethodRegistryIsPublishedFirst) {
    const auto documents = registry_documents();
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(documents[0].file_name, kMethods);
    EXPECT_EQ(documents[1].file_name, kFields);
    EXPECT_EQ(documents[2].file_name, kReference);
    EXPECT_TRUE(documents[0].text.starts_with("{\n  \"format\": \"brennock.erosive-methods\",\n  \"version\": 2,\n"));
}

// The publisher is registries_version when the record gives one, otherwise app_version, and
// writing is allowed when 0.34.0 is not below it. So a record of 0.30.0 with registries_version
// 0.40.0 forbids writing although the recorded program is older, while an equal version allows it.
TEST(Registries, VersionRule) {
    struct Case {
        std::string app, version, registries_version;
        bool may_write;
    };
    const Case cases[] = {
        {"Ketterly", "0.34.0", "", true},
        {"Ketterly", "0.33.9", "", true},
        {"Ketterly", "0.35.0", "", false},
        {"Ketterly", "0.100.0", "", false},   // numeric, not text, comparison
        {"Ketterly", "v0.100.0", "", false},  // a leading v is ignored
        {"Ketterly", "0.30.0", "0.40.0", false},
        {"Ketterly", "0.34.0", "0.33.0", true},
        {"Ombrant", "9.0.0", "", true},  // another program's record says nothing
    };
    for (const auto& c : cases) {
        // The record is filled in by hand, so the rule is tested apart from the reader of presence
        // files.
        Presence p;
        p.format = "brennock.app";
        p.version = 1;
        p.app = c.app;
        p.app_version = c.version;
        // Empty text in a case means the member is absent, which is not the same as a record that
        // names an empty version.
        if (!c.registries_version.empty()) p.registries_version = c.registries_version;
        EXPECT_EQ(may_replace_registries(p), c.may_write) << c.app << " " << c.version << " " << c.registries_version;
    }
    EXPECT_TRUE(may_replace_registries(std::nullopt));

    // The same rule through real files: a record of Ombrant 9.0.0 lying in Ketterly.json does not
    // protect the old fields file, which is replaced.
    Documents docs("foreign");
    docs.previous_presence("Ombrant", "9.0.0");
    docs.write(kFields, "old\n");
    ASSERT_TRUE(publish_registries(docs.app));
    EXPECT_EQ(docs.read(kFields), registry_documents()[1].text);
}

TEST(Registries, CommandsPublishAndAnswerThePaths) {
    Documents docs("commands");
    const Args args;
    const CommandPayload payload = Json::object();
    const CommandCall methods_call{"method_registry_path", args, payload, docs.app};
    auto methods = method_registry_path_command(methods_call);
    ASSERT_TRUE(methods.ok()) << methods.error_text();
    EXPECT_EQ(*methods.json(), (docs.shared() / kMethods).string());
    EXPECT_EQ(docs.read(kMethods), registry_documents().front().text);

    const CommandCall paths_call{"registry_paths", args, payload, docs.app};
    auto both = registry_paths_command(paths_call);
    ASSERT_TRUE(both.ok()) << both.error_text();
    // Publishing writes three files, but this command answers with the first two paths only.
    EXPECT_EQ(*both.json(), OrderedJson::array({(docs.shared() / kMethods).string(), (docs.shared() / kFields).string()}));

    // A handle without a documents_folder makes publishing fail, and the command has to pass that
    // text on unchanged.
    AppHandle none;
    const CommandCall failing{"registry_paths", args, payload, none};
    auto failed = registry_paths_command(failing);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error_text(), "Could not find the Documents folder.");
}

// Each row pairs a command with the function that writes the published document, so the command's
// answer is held to the entries in the file and only the layout may differ.
TEST(Registries, MethodAndFieldCommandsAnswerTheDocumentsEntriesCompactly) {
    Documents docs("views");
    const Args args;
    const CommandPayload payload = Json::object();
    // The counts and the first entry are fixed here: adding a method or a field, or putting
    // another one first, means changing its row.
    const struct {
        CommandAnswer (*command)(const CommandCall&);
        const char* name;
        const char* member;
        std::string (*document)();
        size_t count;
        const char* id;
        const char* first;
    } cases[] = {
        {erosive_methods_command, "erosive_methods", "methods", write_method_registry, 6, "code", "M-SRV"},
        {erosive_fields_command, "erosive_fields", "fields", write_field_registry, 22, "key", "rho_p"},
    };
    for (const auto& c : cases) {
        auto answer = c.command(CommandCall{c.name, args, payload, docs.app});
        ASSERT_TRUE(answer.ok()) << c.name;
        const std::string text = answer.take_json_text();
        EXPECT_EQ(text.find_first_of("\n"), std::string::npos) << c.name;
        const OrderedJson entries = OrderedJson::parse(text);
        // Has to end the test on a wrong count, because entries[0] below needs at least one entry.
        ASSERT_EQ(entries.size(), c.count) << c.name;
        EXPECT_EQ(entries, OrderedJson::parse(c.document())[c.member]) << c.name;
        EXPECT_EQ(entries[0][c.id], c.first) << c.name;
    }
}

TEST(Registries, FailuresNameTheirCause) {
    AppHandle none;
    auto missing = publish_registries(none);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Could not find the Documents folder.");

    // A file where the shared folder should be.
    Documents docs("blocked");
    // This works because the constructor creates only the root, so the name Brennock is still free
    // for a plain file.
    std::ofstream(docs.shared()) << "not a folder";
    auto blocked = publish_registries(docs.app);
    ASSERT_FALSE(blocked);
    // Only the beginning is compared; the rest is the system's own message.
    EXPECT_TRUE(blocked.error().starts_with("Could not create " + docs.shared().string() + ": ")) << blocked.error();
}

TEST(Registries, StartUpPublishesBeforeItWritesThePresenceRecord) {
    // A newer version published before this start: the record it left is
    // what publishing reads, and the new record carries that version on.
    Documents docs("order");
    docs.previous_presence("Ketterly", "0.35.0");
    docs.write(kFields, "from 0.35.0\n");
    finish_startup(docs.app);
    EXPECT_EQ(docs.read(kFields), "from 0.35.0\n");
    auto record = parse_presence(docs.read("Apps/Ketterly.json"));
    ASSERT_TRUE(record);
    // app_version falls back to the running 0.34.0, so the newer publisher is now remembered in
    // registries_version alone. Without it the next start would replace the files of 0.35.0.
    EXPECT_EQ(record->app_version, "0.34.0");
    EXPECT_EQ(record->registries_version, "0.35.0");
}

TEST(Registries, KetterlysOwnRecordIsReadByTheSameRulesAsEverySiblings) {
    // What publishing and the new presence record make of the record the
    // previous start left: a newer version published, so the registries
    // stay and the new record carries that version on; any file that is not
    // a readable record of version 1 counts as no record at all.
    const std::string newer_published =
        R"({"format": "brennock.app", "version": 1, "app": "Ketterly", "app_version": "0.34.0", )"
        R"("registries_version": "0.40.0"})";
    // Changes the first occurrence only. `from` must occur in the text, as replace throws
    // std::out_of_range for a position of npos. The deduced return type is a string, so the caller
    // gets a copy and not a reference to the local.
    const auto with = [&](std::string_view from, std::string_view to) {
        std::string changed = newer_published;
        return changed.replace(changed.find(from), from.size(), to);
    };
    struct Case {
        std::string what;
        std::function<void(const fs::path&)> place;
        bool read;
        bool folder;  // in the record's place: the new record cannot be written
    };
    const auto text = [](std::string bytes) {
        // The bytes are captured by value, since the parameter is gone by the time a case places
        // its file.
        return [bytes](const fs::path& file) { std::ofstream(file, std::ios::binary) << bytes; };
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, false, false},
        {"valid", text(newer_published), true, false},
        {"byte-order mark", text("\xEF\xBB\xBF" + newer_published), true, false},
        {"newer version", text(with("\"version\": 1", "\"version\": 2")), false, false},
        {"another kind", text(with("brennock.app", "brennock.apps")), false, false},
        {"not JSON", text("{" + newer_published), false, false},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, false, true},
    };
    for (const Case& c : cases) {
        // Destroyed at the end of each pass, also after `continue`, so the next case starts from
        // an empty folder under the same name.
        Documents docs("own");
        const fs::path own = docs.shared() / "Apps" / "Ketterly.json";
        fs::create_directories(own.parent_path());
        c.place(own);
        // This file is the probe: it survives publishing only if the record was read and its
        // 0.40.0 was found to be newer.
        docs.write(kFields, "from 0.40.0\n");

        ASSERT_TRUE(publish_registries(docs.app)) << c.what;
        EXPECT_EQ(docs.read(kFields), c.read ? "from 0.40.0\n" : registry_documents()[1].text) << c.what;

        const Status written = write_own_presence(docs.app);
        // Publishing got past the folder because it only reads at that path. Saving cannot, since
        // a file is not renamed over a folder, and the system's message for that appears in the
        // error text.
        if (c.folder) {
            ASSERT_FALSE(written.ok()) << c.what;
            EXPECT_EQ(written.error(), "Could not save " + own.string() +
                                           ": Is a directory. Another program may be holding the file (OneDrive, or "
                                           "another Brennock program); try again in a moment.");
            continue;
        }
        ASSERT_TRUE(written.ok()) << c.what;
        const auto record = parse_presence(docs.read("Apps/Ketterly.json"));
        ASSERT_TRUE(record) << c.what;
        EXPECT_EQ(record->registries_version, c.read ? std::optional<std::string>("0.40.0") : std::nullopt)
            << c.what;
    }
}

TEST(Registries, APipeWhereThePresenceRecordLiesDoesNotStopStartUp) {
    // Nothing ever writes into the pipe: an ordinary open of it would wait for ever.
    Documents docs("pipe");
    fs::create_directories(docs.shared() / "Apps");
    ASSERT_EQ(::mkfifo((docs.shared() / "Apps" / "Ketterly.json").c_str(), 0600), 0);
    // Start-up must get past the pipe and also replace it: the new record is renamed over the
    // name, which is why an ordinary read works afterwards.
    finish_startup(docs.app);
    auto record = parse_presence(docs.read("Apps/Ketterly.json"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->app_version, "0.34.0");
    // A pipe counts as no record, so nothing holds publishing back.
    EXPECT_FALSE(docs.read(kFields).empty());
}

// A failure to publish must not keep the presence step from being tried. The two lines on stderr
// show that both ran, and in which order.
TEST(Registries, WithoutADocumentsFolderStartUpReportsBothAndGoesOn) {
    AppHandle none;
    ::testing::internal::CaptureStderr();
    finish_startup(none);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "Could not publish the erosive registries: Could not find the Documents folder.\n"
              "Could not write the presence file: Could not find the Documents folder.\n");
}

}  // namespace
}  // namespace ketterly::platform
