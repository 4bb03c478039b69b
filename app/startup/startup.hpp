#pragma once
// What start-up does apart from the window toolkit: the design link given at
// start, links handed over by a second start, the window attempts with their
// data folders, and the last steps (registries and presence record).
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"

namespace ketterly::platform {

inline constexpr int kWindowAttempts = 7;
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// The shell's context, built once from the fixed configuration before the
// event loop runs: the page the window shows and the policy served with every
// page file.
struct ShellContext {
    std::string page;    // "/index.html"
    std::string policy;  // the Content-Security-Policy, script digests included
};

// Fails when the window's page is not among the program's files.
Result<ShellContext> build_shell_context(std::string_view own_source);

// Runs `work` on a thread of its own whose stack is 8 MiB and waits for it;
// "unable to create thread with 8MiB stack" when no such thread can be made.
Status run_on_large_stack(const std::function<void()>& work);

// build_shell_context on that thread. The failure texts are the lines start-up
// writes to standard error before it ends with exit code 101.
Result<ShellContext> build_shell_context_on_own_thread(std::string_view own_source);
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

struct WindowAttempts {
    // Creates the window, with a data folder of its own when one is given.
    std::function<Status(int attempt, const std::optional<std::filesystem::path>& data_folder)> create;
    std::function<void(std::chrono::milliseconds)> wait;
    // The local data folder; needed from the 5th attempt.
    std::function<Result<std::filesystem::path>()> local_data;
};

// Moves a data folder aside ("<name>.old", replacing an earlier one), so that
// the attempt starts from an empty profile and a damaged one cannot fail every
// later start; the old profile stays on disk. Failures are ignored: the attempt
// then uses what is there.
void move_data_folder_aside(const std::filesystem::path& folder);

// Up to seven attempts 0.6 s apart; fails with the seventh failure. From the
// fifth, each attempt starts in a fresh data folder of its own.
Status create_main_window(const WindowAttempts& steps);

// The steps after the window: the registries published, then the presence
// record written (publishing reads the record the previous start left).
// Failures go to standard error and start-up goes on.
void finish_startup(const AppHandle& app);

}  // namespace ketterly::platform
