/*
 * Handles design links and window creation at start-up, with the window toolkit reached only
 * through callbacks. A link found in the arguments is stored in the application state; one that
 * arrives later is also announced to the page. Window creation repeats the caller's create step,
 * and its later attempts each get a fresh data folder.
 */
#include "platform/startup.hpp"

#include <iostream>
#include <system_error>

#include "platform/deep_link.hpp"
#include "platform/presence.hpp"

namespace ketterly::platform {

namespace fs = std::filesystem;

void take_start_link(AppState& state, const std::vector<std::string>& arguments) {
    // Skips the program path. The check for an empty list matters because begin() + 1 would then
    // be past the end.
    std::vector<std::string> candidates(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    if (auto id = first_design_link(candidates)) state.store_link(std::move(*id));
}

void on_deep_link(const AppHandle& app, const std::string& design_id, const std::function<void()>& show_main_window) {
    // Stored before the event goes out, so a page that asks for the link on hearing of it finds it
    // there.
    if (app.state) app.state->store_link(design_id);
    if (app.emit) (void)app.emit(kEventKetterlyLink, Json());
    if (show_main_window) show_main_window();
}

void on_second_start(const AppHandle& app, const std::vector<std::string>& arguments,
                     const std::function<void()>& show_main_window) {
    if (auto id = first_design_link(arguments)) {
        on_deep_link(app, *id, show_main_window);
    } else if (show_main_window) {
        show_main_window();
    }
}

std::optional<fs::path> webview_data_folder(int attempt, const fs::path& local_data) {
    // Attempt 5 gives "webview-1" and attempt 7 "webview-3".
    if (attempt < 5) return std::nullopt;
    return local_data / ("webview-" + std::to_string(attempt - 4));
}

void move_data_folder_aside(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return;
    fs::path aside = folder;
    aside += ".old";
    // The earlier copy goes first, since a rename cannot replace a folder that has content.
    fs::remove_all(aside, ec);
    fs::rename(folder, aside, ec);
}

Status create_main_window(const WindowAttempts& steps) {
    Status last;
    for (int attempt = 1; attempt <= kWindowAttempts; ++attempt) {
        std::optional<fs::path> data_folder;
        if (attempt >= 5) {
            auto local = steps.local_data();
            // Without a local data folder the remaining attempts are given up at once, with this
            // error.
            if (!local) return std::move(local).take_error();
            data_folder = webview_data_folder(attempt, *local);
            move_data_folder_aside(*data_folder);
        }
        last = steps.create(attempt, data_folder);
        if (last) return {};
        // No wait follows the last attempt, so seven failures cost six waits, 3.6 s in all.
        if (attempt < kWindowAttempts) steps.wait(kWindowAttemptWait);
    }
    return last;
}

void finish_startup(const AppHandle& app) {
    if (auto written = write_own_presence(app); !written)
        std::cerr << "Could not write the presence file: " << written.error() << "\n";
}

}  // namespace ketterly::platform
