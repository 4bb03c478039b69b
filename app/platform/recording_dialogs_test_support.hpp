#pragma once
// For the tests of commands that ask dialogs: the scripted dialogs of serve
// mode (platform/scripted_dialogs.hpp), remembering what they were asked.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/scripted_dialogs.hpp"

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

}  // namespace ketterly::testing_support
