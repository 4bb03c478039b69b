/*
 * Holds the reader and the writer of presence files to each other. Version numbers and record text
 * are first parsed from plain strings; the same rules are then run over real files in a temporary
 * Documents folder, reached both through the shared folder and through an AppHandle. The remaining
 * tests derive this program's own record from the previous one, print or save it, and parse the
 * result again.
 */
#include "family/presence.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "support/test_folder_test_support.hpp"

namespace ketterly::platform {
namespace {

namespace fs = std::filesystem;

// Parsing a version never fails: a part that is missing or is not a plain number counts as 0. So
// v1.2 gives 1, 2, 0 and 1.x.5 gives 1, 0, 5.
TEST(Presence, ParseVersion) {
    struct Case {
        const char* text;
        Version version;
    };
    // A number too large to hold becomes 0 instead of wrapping: 99999999999999999999 lies above
    // the 64-bit maximum of about 1.8e19, so that row expects 0, 1, 0. In -1.2 the dash ends an
    // empty first part, which moves 1 and 2 to second and third place.
    const Case cases[] = {
        {"0.34.0", {0, 34, 0}},     {"v1.2", {1, 2, 0}},       {"1.2.3-beta.4", {1, 2, 3}},
        {"0.35.0+7", {0, 35, 0}},   {"1.x.5", {1, 0, 5}},      {"", {0, 0, 0}},
        {"vv1.2", {1, 2, 0}},       {" V0.34 ", {0, 34, 0}},   {"99999999999999999999.1", {0, 1, 0}},
        {"1..3", {1, 0, 3}},        {"-1.2", {0, 1, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.version) << c.text;
    EXPECT_EQ(parse_version("V0.34"), parse_version("0.34.0"));
}

// Puts `members` just before the closing brace, so the text must be empty or begin with a comma.
// Naming a member the base already has, such as app, makes a duplicate and not a replacement.
std::string record_text(const std::string& members) {
    return R"({"format": "brennock.app", "version": 1, "app": "Ketterly", "app_version": "0.34.0")" + members + "}";
}

// Unknown members are passed over. Null stands for "absent" in deep_link_scheme and
// registries_version, but in accepts or written_utc it costs the whole record.
TEST(Presence, ReadingRules) {
    EXPECT_TRUE(parse_presence(record_text("")));
    EXPECT_TRUE(parse_presence(record_text(R"(, "extra": [1, 2])")));
    EXPECT_TRUE(parse_presence(record_text(R"(, "deep_link_scheme": null, "registries_version": null)")));
    auto no_accepts = parse_presence(record_text(""));
    ASSERT_TRUE(no_accepts);
    EXPECT_TRUE(no_accepts->accepts.empty());
    EXPECT_FALSE(parse_presence(record_text(R"(, "accepts": null)")));
    EXPECT_FALSE(parse_presence(record_text(R"(, "written_utc": null)")));
    EXPECT_FALSE(parse_presence(R"({"format": "brennock.app", "version": 2, "app": "K", "app_version": "1"})"));
    EXPECT_FALSE(parse_presence(R"({"format": "brennock.app/1", "version": 1, "app": "K", "app_version": "1"})"));
    // The version must be the integer 1; 1.5 is not cut down to it.
    EXPECT_FALSE(parse_presence(R"({"format": "brennock.app", "version": 1.5, "app": "K", "app_version": "1"})"));
    EXPECT_FALSE(parse_presence(R"({"format": "brennock.app", "version": 1, "app_version": "1"})"));
    EXPECT_FALSE(parse_presence(R"(["brennock.app", 1, "K", "1"])"));
    EXPECT_FALSE(parse_presence("not json"));
    // The base text already names app, so this gives it twice, and a known member given twice
    // refuses the record.
    EXPECT_FALSE(parse_presence(record_text(R"(, "app": "Ombrant")")));
    // The name "a" occurs twice here, but in two separate objects. A duplicate check that gathered
    // names over the whole text would refuse this record by mistake.
    EXPECT_TRUE(parse_presence(record_text(R"(, "extra": [{"a": 1}, {"a": 2}])")));
}

// A later version is told whatever else its record holds; a record of
// version 1 is read whole or not at all; one that gives its version twice
// is no record, in whichever order, and no later version either.
TEST(Presence, ALaterVersionIsToldApartFromARecordThatDoesNotRead) {
    struct Case {
        const char* text;
        bool record;
        std::optional<std::uint64_t> newer;
        // Empty when the later record gives no app_version as text.
        const char* newer_app_version;
    };
    // In the first row the repeated app_version does no harm, because the record is of version 2
    // and is not read by the rules of version 1; the last value, 5.1, is told. A repeated version
    // leaves nothing to judge by, so those two rows expect neither a record nor a later version.
    const Case cases[] = {
        {R"({"format": "brennock.app", "version": 2, "app_version": "5.0", "app_version": "5.1"})", false, 2, "5.1"},
        {R"({"format": "brennock.app", "version": 7, "app_version": 5})", false, 7, ""},
        {R"({"format": "brennock.app", "version": 2})", false, 2, ""},
        {R"({"format": "brennock.app", "version": 1, "version": 3, "app": "K", "app_version": "1"})", false, {}, ""},
        {R"({"format": "brennock.app", "version": 3, "version": 1, "app": "K", "app_version": "1"})", false, {}, ""},
        {R"({"format": "brennock.app", "version": 1, "app": "K", "app_version": 1})", false, {}, ""},
        {R"({"format": "brennock.app", "version": 1, "app": "K", "app_version": "1"})", true, {}, ""},
        {"\xEF\xBB\xBF" R"({"format": "brennock.app", "version": 1, "app": "K", "app_version": "1"})", true, {}, ""},
    };
    for (const Case& c : cases) {
        const SiblingPresence read = sibling_presence_of(c.text);
        EXPECT_EQ(read.record.has_value(), c.record) << c.text;
        EXPECT_EQ(read.newer_version, c.newer) << c.text;
        EXPECT_EQ(read.newer_app_version, c.newer_app_version) << c.text;
    }
}

TEST(Presence, OneReaderForEveryProgramsPresenceFile) {
    const fs::path docs = fresh_test_folder("ketterly-sibling-presence");
    const fs::path shared = docs / "Brennock";
    const fs::path apps = shared / "Apps";
    AppHandle app;
    // The overload that takes the handle starts from the Documents folder and must arrive at the
    // same Brennock folder as `shared`.
    app.documents_folder = [docs]() -> Result<fs::path> { return docs; };
    const auto record = [](std::string_view program, std::string_view version) {
        return R"({"format": "brennock.app", "version": )" + std::string(version) + R"(, "app": ")" +
               std::string(program) + R"(", "app_version": "2.1.0", "accepts": ["brennock.x/1"]})";
    };
    // missing and none lead to the same expectations: no record, no newer version and an empty app
    // version. They differ only in what lies on the disk.
    enum class Kind { missing, record, newer, none };
    struct Case {
        std::string what;
        std::function<void(const fs::path&, std::string_view)> place;  // puts the file, given path and program
        Kind kind;
    };
    const auto text = [&](std::string_view prefix, std::string_view version) {
        // The views are copied but still point at the string literals of the table, which outlive
        // the call; `record` is held by reference and lives until the test ends.
        return [&record, prefix, version](const fs::path& file, std::string_view program) {
            std::ofstream(file, std::ios::binary) << prefix << record(program, version);
        };
    };
    // Version 0 is no record and, not being above 1, no newer version either. Nothing writes into
    // the FIFO, so a reader that opened it in the ordinary way would hang the test.
    const Case cases[] = {
        {"missing", [](const fs::path&, std::string_view) {}, Kind::missing},
        {"valid", text("", "1"), Kind::record},
        {"byte-order mark", text("\xEF\xBB\xBF", "1"), Kind::record},
        {"newer", text("", "3"), Kind::newer},
        {"version 0", text("", "0"), Kind::none},
        {"other format",
         [](const fs::path& file, std::string_view) {
             std::ofstream(file) << R"({"format": "brennock.apps", "version": 1, "app": "X", "app_version": "1"})";
         },
         Kind::none},
        {"not JSON", [](const fs::path& file, std::string_view) { std::ofstream(file) << "{not json"; }, Kind::none},
        {"a folder", [](const fs::path& file, std::string_view) { fs::create_directory(file); }, Kind::none},
        {"a FIFO", [](const fs::path& file, std::string_view) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         Kind::none},
    };
    for (std::string_view program : {"Ombrant", "Wendle", "Skarrow"}) {
        for (const Case& c : cases) {
            // A folder or FIFO left by the case before would otherwise stand where the next file
            // goes, or be read in the missing case.
            fs::remove_all(apps);
            fs::create_directories(apps);
            const fs::path file = apps / (std::string(program) + ".json");
            c.place(file, program);
            const SiblingPresence reads[] = {read_sibling_presence(shared, program),
                                             read_sibling_presence(app, program)};
            for (const SiblingPresence& read : reads) {
                const std::string where = std::string(program) + ": " + c.what;
                EXPECT_EQ(read.record.has_value(), c.kind == Kind::record) << where;
                EXPECT_EQ(read.newer_version, c.kind == Kind::newer ? std::optional<std::uint64_t>(3) : std::nullopt)
                    << where;
                EXPECT_EQ(read.newer_app_version, c.kind == Kind::newer ? "2.1.0" : "") << where;
                if (read.record) {
                    EXPECT_EQ(read.record->app, program) << where;
                    EXPECT_TRUE(presence_accepts(read.record, "brennock.x/1")) << where;
                    // The number after the slash is part of the match: accepting brennock.x/1 does
                    // not include brennock.x/2.
                    EXPECT_FALSE(presence_accepts(read.record, "brennock.x/2")) << where;
                }
            }
        }
    }
    // No record means nothing is accepted, so the result of a failed read can be passed straight
    // in.
    EXPECT_FALSE(presence_accepts(std::nullopt, "brennock.x/1"));
    fs::remove_all(docs);
}

// The running version is 0.34.0. A previous record by 0.35.0 without registries_version counts as
// published by 0.35.0, which is kept; a named 0.33.0 is older and is dropped. If a newer version
// were lost here, the next start would see only 0.34.0 in the record and replace the newer
// registries.
TEST(Presence, RegistriesVersionIsCarriedOnlyWhenNewer) {
    struct Case {
        std::string previous;  // empty: no record
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {R"({"format": "brennock.app", "version": 1, "app": "Ketterly", "app_version": "0.35.0"})", "0.35.0"},
        {record_text(R"(, "registries_version": "0.36.1")"), "0.36.1"},
        {record_text(R"(, "registries_version": "0.33.0")"), std::nullopt},
        {R"({"format": "brennock.app", "version": 1, "app": "Ombrant", "app_version": "9.0.0"})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto previous = c.previous.empty() ? std::nullopt : parse_presence(c.previous);
        EXPECT_EQ(own_presence(previous, false, "2025-01-31T12:00:00Z").registries_version, c.kept) << c.previous;
    }
}

TEST(Presence, WrittenRecordReadsBackAndNamesTheSchemeOnlyWhenRegistered) {
    const Presence record = own_presence(std::nullopt, true, "2025-01-31T12:00:00Z");
    const std::string text = presence_text(record);
    EXPECT_EQ(text.back(), '\n');
    // The line breaks and the indent pin the layout as well as the value: one member to a line.
    EXPECT_NE(text.find("\n  \"deep_link_scheme\": \"ketterly\",\n"), std::string::npos);
    auto back = parse_presence(text);
    ASSERT_TRUE(back);
    // This is the number of entries the program lists as accepted, so it has to change together
    // with that list.
    EXPECT_EQ(back->accepts.size(), 9u);
    EXPECT_EQ(back->written_utc, "2025-01-31T12:00:00Z");
    EXPECT_NE(presence_text(own_presence(std::nullopt, false, "x")).find("\"deep_link_scheme\": null"),
              std::string::npos);
}

// Not even the Documents folder exists when the write begins, so every folder on the way to the
// file has to be created.
TEST(Presence, WriteOwnPresenceCreatesTheAppsFolder) {
    const fs::path docs = fs::temp_directory_path() / ("ketterly-presence-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    AppHandle app;
    app.documents_folder = [docs]() -> Result<fs::path> { return docs; };
    ASSERT_TRUE(write_own_presence(app).ok());
    std::ifstream in(docs / "Brennock" / "Apps" / "Ketterly.json");
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto record = parse_presence(bytes.str());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->deep_link_scheme, std::nullopt);  // no platform: not registered
    // There was no previous record, hence no newer publisher to carry on.
    EXPECT_EQ(record->registries_version, std::nullopt);
    fs::remove_all(docs);
}

}  // namespace
}  // namespace ketterly::platform
