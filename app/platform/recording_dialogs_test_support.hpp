#pragma once
// For the tests of commands that ask dialogs: the scripted dialogs of serve
// mode (platform/scripted_dialogs.hpp), remembering what they were asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/scripted_dialogs.hpp"
#include "router/router.hpp"

namespace ketterly::testing_support {

struct RecordingDialogs final : platform::Platform {
    platform::HeadlessPlatform script;
    std::vector<platform::OpenDialog> asked;        // open dialogs, in order
    std::vector<platform::SaveDialog> asked_saves;  // save dialogs, in order

    explicit RecordingDialogs(std::filesystem::path answers) : script(std::move(answers), nullptr, nullptr) {}

    Result<platform::DialogAnswer> ask_open_path(const platform::OpenDialog& d) override {
        asked.push_back(d);
        return script.ask_open_path(d);
    }
    Result<platform::DialogAnswers> ask_open_paths(const platform::OpenDialog& d) override {
        asked.push_back(d);
        return script.ask_open_paths(d);
    }
    Result<platform::DialogAnswer> ask_save_path(const platform::SaveDialog& d) override {
        asked_saves.push_back(d);
        return script.ask_save_path(d);
    }
    Status open_with_system(const std::string&, const std::string&) override { return {}; }
    Status open_folder(const std::filesystem::path&, const std::string&) override { return {}; }
    bool link_handler_registered() override { return false; }
    void quit(int) override {}
    void restart() override {}
};

// Runs one command through the router and waits for its answer.
inline CommandAnswer call_and_wait(Router& router, std::string name, Json payload) {
    std::promise<CommandAnswer> answered;
    auto future = answered.get_future();
    router.invoke({std::move(name), std::move(payload)},
                  [&answered](CommandAnswer a) { answered.set_value(std::move(a)); });
    return future.get();
}

// A router whose dialogs answer from a script, in a temporary folder of the
// running test's own. The Documents folder is root/Documents, not created.
struct ScriptedRouterTest : ::testing::Test {
    std::filesystem::path root;
    std::filesystem::path documents;
    std::filesystem::path answers;
    std::unique_ptr<RecordingDialogs> desktop;
    AppState state;
    AppHandle app;
    std::unique_ptr<Router> router;

    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() / ("ketterly-" + std::string(test->test_suite_name()) + "-" +
                                                         std::to_string(::getpid()) + "-" + test->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        documents = root / "Documents";
        answers = root / "answers.txt";
        std::ofstream(answers).flush();
        desktop = std::make_unique<RecordingDialogs>(answers);
        app.state = &state;
        app.platform = desktop.get();
        app.documents_folder = [this]() -> Result<std::filesystem::path> { return documents; };
        router = std::make_unique<Router>(app, RouterOptions{1, 2});
    }
    void TearDown() override {
        router.reset();
        std::filesystem::remove_all(root);
    }

    // The next dialog answers `path`, or is cancelled when it is empty.
    void answer(const std::filesystem::path& path) {
        std::ofstream(answers, std::ios::app) << (path.empty() ? std::string("cancel") : path.string()) << "\n";
    }

    CommandAnswer call(std::string name, Json payload = Json::object()) {
        return testing_support::call_and_wait(*router, std::move(name), std::move(payload));
    }
};

}  // namespace ketterly::testing_support
