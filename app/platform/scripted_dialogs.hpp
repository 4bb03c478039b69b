#pragma once
// File dialogs answered from a script instead of a person: a text file named
// by KETTERLY_DIALOG_ANSWERS holds one answer per line, taken in order. A line
// holds the chosen path; an empty line or "cancel" cancels the dialog. Used by
// A dialog that takes several files reads its paths from one line, separated
// by tab characters. Used by
// the tests and by serve mode, which has no desktop to show a dialog on.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/platform.hpp"

namespace ketterly::platform {

inline constexpr const char* kDialogAnswersVariable = "KETTERLY_DIALOG_ANSWERS";

class ScriptedDialogs {
public:
    explicit ScriptedDialogs(std::filesystem::path answers_file);

    // Takes the first answer and removes it from the file, so that a script
    // may add answers while the program runs.
    Result<DialogAnswer> next_answer();

private:
    std::filesystem::path file_;
    std::mutex mutex_;
};

// The platform of serve mode (and of tests): dialogs from the script when the
// variable names one, else refused with a sentence; opening through GIO;
// quit and restart handed to the caller.
class HeadlessPlatform final : public Platform {
public:
    HeadlessPlatform(std::optional<std::filesystem::path> answers_file, std::function<void(int)> on_quit,
                     std::function<void()> on_restart);

    Result<DialogAnswer> ask_open_path(const OpenDialog& dialog) override;
    Result<DialogAnswer> ask_save_path(const SaveDialog& dialog) override;
    Result<DialogAnswers> ask_open_paths(const OpenDialog& dialog) override;
    Status open_with_system(const std::string& target, const std::string& what) override;
    Status open_folder(const std::filesystem::path& folder, const std::string& what) override;
    bool link_handler_registered() override;
    void quit(int exit_code) override;
    void restart() override;

private:
    std::optional<ScriptedDialogs> dialogs_;
    std::function<void(int)> on_quit_;
    std::function<void()> on_restart_;
};

// The answers file named by the environment, if any.
std::optional<std::filesystem::path> dialog_answers_from_environment();

}  // namespace ketterly::platform
