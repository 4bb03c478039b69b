/*
 * Answers file dialogs from a text file used as a queue, and passes the other desktop requests on
 * to GIO or to callbacks. Open and save dialogs draw on the same queue, so the script's lines must
 * follow the order in which dialogs are asked, whatever their kind.
 */
#include "platform/scripted_dialogs.hpp"

#include <cstdlib>

#include "files/atomic_write.hpp"
#include "files/read_file.hpp"

namespace ketterly::platform {

namespace fs = std::filesystem;

ScriptedDialogs::ScriptedDialogs(fs::path answers_file) : file_(std::move(answers_file)) {}

Result<DialogAnswer> ScriptedDialogs::next_answer() {
    // Reading the file and writing back the remainder must be one step, or two workers could take
    // the same answer.
    std::lock_guard lock(mutex_);
    auto read = read_whole_file(file_);
    if (!read) return fail("No file dialog can be shown: the answers file " + file_.string() + " cannot be read.");
    const std::string_view all = *read;
    if (all.empty())
        return fail("No file dialog can be shown: the answers file " + file_.string() + " has no answer left.");

    const auto end = all.find('\n');
    // "a.ktd\nb.ktd\n" splits into "a.ktd" and "b.ktd\n". A last line without a newline is taken
    // whole and leaves an empty file.
    std::string line(all.substr(0, end));
    std::string rest(end == std::string_view::npos ? std::string_view() : all.substr(end + 1));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The line is removed before it is answered. If the file cannot be rewritten the dialog fails,
    // so an answer still in the script is not also handed out.
    if (auto written = write_file_atomic(file_, rest); !written)
        return fail("No file dialog can be shown: " + written.error());

    if (line.empty() || line == "cancel") return DialogAnswer{};
    return DialogAnswer{fs::path(line)};
}

std::optional<fs::path> dialog_answers_from_environment() {
    const char* value = std::getenv(kDialogAnswersVariable);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return fs::path(value);
}

HeadlessPlatform::HeadlessPlatform(std::optional<fs::path> answers_file, std::function<void(int)> on_quit,
                                   std::function<void()> on_restart)
    : on_quit_(std::move(on_quit)), on_restart_(std::move(on_restart)) {
    // Built in place, because the mutex inside makes the object impossible to copy or move.
    if (answers_file) dialogs_.emplace(std::move(*answers_file));
}

namespace {
Error no_dialogs() {
    return fail(
        "Ketterly cannot show a file dialog here: it runs without a desktop window. "
        "Start it on a desktop to choose files.");
}
}  // namespace

Result<DialogAnswer> HeadlessPlatform::ask_open_path(const OpenDialog&) {
    if (!dialogs_) return no_dialogs();
    return dialogs_->next_answer();
}

Result<DialogAnswers> HeadlessPlatform::ask_open_paths(const OpenDialog& dialog) {
    if (!dialogs_) return no_dialogs();
    auto line = dialogs_->next_answer();
    if (!line) return std::move(line).take_error();
    DialogAnswers chosen;
    if (!*line) return chosen;
    const std::string all = (*line)->string();
    // Without `multiple` the line is one path, and a tab in it is part of the name.
    if (!dialog.multiple) return DialogAnswers{fs::path(all)};
    // "a\t\tb" gives a and b: the empty piece between the tabs is dropped. The piece after the
    // last tab is handled before the loop ends.
    for (size_t start = 0;;) {
        const auto tab = all.find('\t', start);
        std::string one = all.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (!one.empty()) chosen.emplace_back(std::move(one));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return chosen;
}

Result<DialogAnswer> HeadlessPlatform::ask_save_path(const SaveDialog&) {
    if (!dialogs_) return no_dialogs();
    return dialogs_->next_answer();
}

Status HeadlessPlatform::open_with_system(const std::string& target, const std::string& what) {
    return gio_open(target, what);
}

Status HeadlessPlatform::open_folder(const fs::path& folder, const std::string& what) {
    return gio_open(folder.string(), what);
}

bool HeadlessPlatform::link_handler_registered() {
    auto own = own_program_path();
    return own && gio_link_handler_is(*own);
}

void HeadlessPlatform::quit(int exit_code) {
    // The callback may be empty, and calling an empty std::function would throw.
    if (on_quit_) on_quit_(exit_code);
}

void HeadlessPlatform::restart() {
    if (on_restart_) on_restart_();
}

}  // namespace ketterly::platform
