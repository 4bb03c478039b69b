#pragma once
// What the commands need of the desktop: file dialogs, handing a URL or a
// folder to the system, the user's folders and the deep-link registration.
// Commands, the router and the tests see only this interface; the GTK window
// and the scripted answerer of serve mode and tests implement it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace ketterly::platform {

// The scheme of this program's own deep links.
inline constexpr const char* kLinkScheme = "ketterly";

// One entry of a dialog's file-type list: "Ketterly design" with {"ktd"}.
// Extensions are written without the dot; an empty list means any file.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct OpenDialog {
    std::string title;
    std::vector<FileFilter> filters;
    std::optional<std::filesystem::path> folder;  // where the dialog starts
    bool multiple = false;                        // several files may be chosen (ask_open_paths)
};

struct SaveDialog {
    std::string title;
    std::vector<FileFilter> filters;
    std::optional<std::filesystem::path> folder;  // where the dialog starts
    std::string file_name;                        // suggested name, with extension
};

// The user's answer: the chosen path, or nothing when the dialog was cancelled.
using DialogAnswer = std::optional<std::filesystem::path>;
// The chosen paths of a dialog that takes several, in the dialog's order;
// empty when it was cancelled.
using DialogAnswers = std::vector<std::filesystem::path>;

class Platform {
public:
    virtual ~Platform() = default;

    // Both dialogs block the calling thread (a blocking-pool worker, never the
    // main thread) until the user answers; the dialog itself runs on the main
    // thread. A failure means no dialog could be shown at all.
    virtual Result<DialogAnswer> ask_open_path(const OpenDialog& dialog) = 0;
    virtual Result<DialogAnswer> ask_save_path(const SaveDialog& dialog) = 0;
    // An open dialog in which several files may be chosen when
    // `dialog.multiple` is set. A desktop that offers no such dialog answers
    // with the one file of ask_open_path.
    virtual Result<DialogAnswers> ask_open_paths(const OpenDialog& dialog) {
        auto one = ask_open_path(dialog);
        if (!one) return std::move(one).take_error();
        return *one ? DialogAnswers{**one} : DialogAnswers{};
    }

    // Hands a URL (a peer's deep link, a web address) or a file path to the
    // program the desktop has registered for it, without waiting for it.
    // `what` names the thing opened in the failure sentence:
    // "Could not ask the system to open <what>: <system error>".
    virtual Status open_with_system(const std::string& target, const std::string& what) = 0;

    // Shows a folder in the desktop's file manager, the same way.
    virtual Status open_folder(const std::filesystem::path& folder, const std::string& what) = 0;

    // True when the desktop's handler for ketterly: links is this very program.
    virtual bool link_handler_registered() = 0;

    // Ends the program with the exit code once the current command has answered.
    virtual void quit(int exit_code) = 0;

    // Ends the program and starts it again (after an installed update).
    virtual void restart() = 0;
};

// The desktop implementation of everything but the dialogs and the quit and
// restart of the event loop: opening through GIO (an argument vector, never a
// shell) and the registered-handler check. Used by the window and serve mode.
Status gio_open(const std::string& target, const std::string& what);
// The argument vector gio_open starts: `program` ("…/gio" adds "open"), then
// the target. Neither gio nor xdg-open takes "--" as the end of its options
// (gio opens a file named "--"), so a target starting with "-" is given as
// "./<target>", the same file, never read as an option.
std::vector<std::string> open_arguments(const std::string& program, const std::string& target);
bool gio_link_handler_is(const std::filesystem::path& program);

// The user's folders (XDG base directories).
// Documents: the XDG documents folder, else $HOME/Documents;
// "Could not find the Documents folder." when neither can be told.
Result<std::filesystem::path> documents_folder();
// $XDG_DATA_HOME (else $HOME/.local/share) joined with the application id.
Result<std::filesystem::path> data_folder();
// $XDG_CONFIG_HOME (else $HOME/.config) joined with the application id.
Result<std::filesystem::path> config_folder();

// The application identifier used for these folders, the desktop file and
// single-instance registration.
inline constexpr const char* kAppId = "org.brennock.Ketterly";

// The path of the running program's file.
Result<std::filesystem::path> own_program_path();

}  // namespace ketterly::platform
