/*
 * Checks the scripted dialogs at two levels: directly, for the order of answers and the refusals,
 * and through a router, for what a command's caller receives. The tests share a temporary folder
 * named after the process id, so runs in separate processes at the same time do not overwrite each
 * other's scripts.
 */
#include "platform/scripted_dialogs.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "design/motor_json.hpp"
#include "json/parse.hpp"
#include "library/templates.hpp"
#include "router/router.hpp"

namespace ketterly::platform {
namespace {

namespace fs = std::filesystem;

fs::path temp_file(const std::string& name, const std::string& text) {
    fs::path dir = fs::temp_directory_path() / ("ketterly-dialogs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
}

TEST(ScriptedDialogs, AnswersInOrderThenRefuses) {
    // Four lines cover the four forms: a path, the word "cancel", an empty line, and a path ending
    // in a carriage return that must not become part of the name.
    const fs::path file = temp_file("answers.txt", "/tmp/a.ktd\ncancel\n\n/tmp/b.ric\r\n");
    ScriptedDialogs dialogs(file);
    auto a = dialogs.next_answer();
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(*a, DialogAnswer(fs::path("/tmp/a.ktd")));
    EXPECT_EQ(*dialogs.next_answer(), DialogAnswer{});  // "cancel"
    EXPECT_EQ(*dialogs.next_answer(), DialogAnswer{});  // empty line
    EXPECT_EQ(*dialogs.next_answer(), DialogAnswer(fs::path("/tmp/b.ric")));
    // The fifth request finds an empty file, which has to be a failure and not a cancel.
    auto none = dialogs.next_answer();
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error().find("has no answer left"), std::string::npos);
}

TEST(ScriptedDialogs, HeadlessPlatformWithoutScriptRefusesWithASentence) {
    // The empty callbacks are fine here, since neither quit nor restart is called.
    HeadlessPlatform platform(std::nullopt, nullptr, nullptr);
    auto answer = platform.ask_save_path(SaveDialog{"Save design", {{"Ketterly design", {"ktd"}}}, {}, "a.ktd"});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().back(), '.');
}

// Open and Save tell a cancelled dialog (null) from one that could not be
// shown, whose sentence the page receives.
TEST(ScriptedDialogs, OpenAndSaveAnswerTheSentenceOfADialogThatCouldNotBeShown) {
    // The placeholder file serves only to create the temporary folder and learn its path.
    const fs::path documents = temp_file("placeholder", "").parent_path() / "Documents";
    fs::create_directories(documents);
    const Json motor = *parse_json(write_motor_compact(template_entries()[1].motor));
    struct Case {
        std::optional<fs::path> answers;
        std::string error_start;  // empty: answered null, as a cancel
    };
    // The cases are no script at all, a script that cannot be read, and a script that cancels. The
    // last needs two "cancel" lines, because each case runs two commands and each command takes
    // one line.
    const Case cases[] = {
        {std::nullopt, "Ketterly cannot show a file dialog here"},
        {documents / "no-such-answers.txt", "No file dialog can be shown: the answers file"},
        {temp_file("cancel.txt", "cancel\ncancel\n"), ""},
    };
    for (const Case& c : cases) {
        HeadlessPlatform desktop(c.answers, nullptr, nullptr);
        // State, platform and router are new for each case, so nothing carries over from the case
        // before.
        AppState state;
        AppHandle app;
        app.state = &state;
        app.platform = &desktop;
        app.documents_folder = [documents]() -> Result<fs::path> { return documents; };
        Router router(app, RouterOptions{1, 1});
        for (auto [name, payload] : {std::pair{"open_design", Json::object()}, std::pair{"save_design", Json{{"motor", motor}}}}) {
            std::promise<CommandAnswer> promise;
            auto answered = promise.get_future();
            router.invoke({name, payload}, [&promise](CommandAnswer a) { promise.set_value(std::move(a)); });
            // Waiting here also keeps the promise alive while the callback, which holds it by
            // reference, still has to run.
            CommandAnswer a = answered.get();
            if (c.error_start.empty()) {
                ASSERT_TRUE(a.ok()) << name << ": " << a.error_text();
                EXPECT_EQ(a.take_json_text(), "null") << name;
            } else {
                // Only the start is compared, because the unreadable-script sentence goes on with
                // a path that differs between runs.
                EXPECT_TRUE(a.error_text().starts_with(c.error_start)) << name << ": " << a.error_text();
            }
        }
    }
}

}  // namespace
}  // namespace ketterly::platform
