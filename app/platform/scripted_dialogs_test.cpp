#include "platform/scripted_dialogs.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace ketterly::platform {
namespace {

namespace fs = std::filesystem;

fs::path temp_file(const std::string& name, const std::string& text) {
    fs::path dir = fs::temp_directory_path() / ("ketterly-dialogs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
}

TEST(ScriptedDialogs, AnswersInOrderThenRefuses) {
    const fs::path file = temp_file("answers.txt", "/tmp/a.ktd\ncancel\n\n/tmp/b.ric\r\n");
    ScriptedDialogs dialogs(file);
    auto a = dialogs.next_answer();
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(*a, DialogAnswer(fs::path("/tmp/a.ktd")));
    EXPECT_EQ(*dialogs.next_answer(), DialogAnswer{});  // "cancel"
    EXPECT_EQ(*dialogs.next_answer(), DialogAnswer{});  // empty line
    EXPECT_EQ(*dialogs.next_answer(), DialogAnswer(fs::path("/tmp/b.ric")));
    auto none = dialogs.next_answer();
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error().find("has no answer left"), std::string::npos);
}

TEST(ScriptedDialogs, HeadlessPlatformWithoutScriptRefusesWithASentence) {
    HeadlessPlatform platform(std::nullopt, nullptr, nullptr);
    auto answer = platform.ask_save_path(SaveDialog{"Save design", {{"Ketterly design", {"ktd"}}}, {}, "a.ktd"});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().back(), '.');
}

}  // namespace
}  // namespace ketterly::platform
