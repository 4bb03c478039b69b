#pragma once
// What start-up does apart from the window toolkit: the design link given at
// start, links handed over by a second start, the window attempts with their
// data folders, and the last steps (presence record).
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "router/router.hpp"

namespace ketterly::platform {

inline constexpr int kWindowAttempts = 7;
inline constexpr std::chrono::milliseconds kWindowAttemptWait{600};

// Stores the first design link among the start's arguments (program path
// first) as the pending link; no event, the page asks for it once loaded.
void take_start_link(AppState& state, const std::vector<std::string>& arguments);

// A second start handed over its arguments: the first design link is stored,
// the page told and the window brought forward; without one, the window is
// only brought forward.
void on_second_start(const AppHandle& app, const std::vector<std::string>& arguments,
                     const std::function<void()>& show_main_window);

// A design link arrived while running: store it, tell the page (a failure to
// tell is dropped; the id stays pending), bring the window forward.
void on_deep_link(const AppHandle& app, const std::string& design_id, const std::function<void()>& show_main_window);

// The web view's data folder for attempt n: none (the default) for 1 to 4,
// "webview-<n-4>" in the local data folder from the 5th.
std::optional<std::filesystem::path> webview_data_folder(int attempt, const std::filesystem::path& local_data);

// Moves a data folder aside ("<name>.old", replacing an earlier one), so that
// the attempt starts from an empty profile and a damaged one cannot fail every
// later start. Failures are ignored: the attempt then uses what is there.
void move_data_folder_aside(const std::filesystem::path& folder);

struct WindowAttempts {
    // Creates the window, with a data folder of its own when one is given.
    std::function<Status(int attempt, const std::optional<std::filesystem::path>& data_folder)> create;
    std::function<void(std::chrono::milliseconds)> wait;
    // The local data folder; needed from the 5th attempt.
    std::function<Result<std::filesystem::path>()> local_data;
};

// Up to seven attempts 0.6 s apart; fails with the seventh failure.
Status create_main_window(const WindowAttempts& steps);

// The steps after the window: the presence record. Failures go to standard
// error and start-up goes on.
void finish_startup(const AppHandle& app);

}  // namespace ketterly::platform
