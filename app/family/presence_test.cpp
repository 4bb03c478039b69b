#include "family/presence.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ketterly::platform {
namespace {

namespace fs = std::filesystem;

TEST(Presence, ParseVersion) {
    struct Case {
        const char* text;
        Version version;
    };
    const Case cases[] = {
        {"0.34.0", {0, 34, 0}},     {"v1.2", {1, 2, 0}},       {"1.2.3-beta.4", {1, 2, 3}},
        {"0.35.0+7", {0, 35, 0}},   {"1.x.5", {1, 0, 5}},      {"", {0, 0, 0}},
        {"vv1.2", {1, 2, 0}},       {" V0.34 ", {0, 34, 0}},   {"99999999999999999999.1", {0, 1, 0}},
        {"1..3", {1, 0, 3}},        {"-1.2", {0, 1, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.version) << c.text;
    EXPECT_EQ(parse_version("V0.34"), parse_version("0.34.0"));
}

std::string record_text(const std::string& members) {
    return R"({"format": "brennock.app", "version": 1, "app": "Ketterly", "app_version": "0.34.0")" + members + "}";
}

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
    EXPECT_FALSE(parse_presence(R"({"format": "brennock.app", "version": 1.5, "app": "K", "app_version": "1"})"));
    EXPECT_FALSE(parse_presence(R"({"format": "brennock.app", "version": 1, "app_version": "1"})"));
    EXPECT_FALSE(parse_presence(R"(["brennock.app", 1, "K", "1"])"));
    EXPECT_FALSE(parse_presence("not json"));
    EXPECT_FALSE(parse_presence(record_text(R"(, "app": "Ombrant")")));
    EXPECT_TRUE(parse_presence(record_text(R"(, "extra": [{"a": 1}, {"a": 2}])")));
}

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
    EXPECT_NE(text.find("\n  \"deep_link_scheme\": \"ketterly\",\n"), std::string::npos);
    auto back = parse_presence(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accepts.size(), 9u);
    EXPECT_EQ(back->written_utc, "2025-01-31T12:00:00Z");
    EXPECT_NE(presence_text(own_presence(std::nullopt, false, "x")).find("\"deep_link_scheme\": null"),
              std::string::npos);
}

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
    EXPECT_EQ(record->registries_version, std::nullopt);
    fs::remove_all(docs);
}

}  // namespace
}  // namespace ketterly::platform
