#pragma once
// For tests: a desktop whose file dialogs answer from a queue (an empty queue
// or a none entry cancels) and remember what they were asked. A dialog that
// takes several files answers from `path_lists` (an empty list cancels). The
// URL launcher records each target it is handed, failing with `open_failure`
// when that is set.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace ketterly::test_support {

struct FakePlatform final : platform::Platform {
    std::deque<platform::DialogAnswer> answers;
    std::deque<platform::DialogAnswers> path_lists;
    std::vector<platform::SaveDialog> save_dialogs;
    std::vector<platform::OpenDialog> open_dialogs;
    std::vector<std::string> opened;
    std::optional<std::string> open_failure;

    Result<platform::DialogAnswer> ask_open_path(const platform::OpenDialog& d) override {
        open_dialogs.push_back(d);
        return next();
    }
    Result<platform::DialogAnswers> ask_open_paths(const platform::OpenDialog& d) override {
        open_dialogs.push_back(d);
        if (path_lists.empty()) return platform::DialogAnswers{};
        auto a = path_lists.front();
        path_lists.pop_front();
        return a;
    }
    Result<platform::DialogAnswer> ask_save_path(const platform::SaveDialog& d) override {
        save_dialogs.push_back(d);
        return next();
    }
    Status open_with_system(const std::string& target, const std::string& what) override {
        if (open_failure) return fail("Could not ask the system to open " + what + ": " + *open_failure);
        opened.push_back(target);
        return {};
    }
    Status open_folder(const std::filesystem::path&, const std::string&) override { return {}; }
    bool link_handler_registered() override { return false; }
    void quit(int) override {}
    void restart() override {}

private:
    platform::DialogAnswer next() {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

}  // namespace ketterly::test_support
