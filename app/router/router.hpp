#pragma once
// The command router: the one road from the page to the program.
//
// The shell (window bridge or serve mode) hands every request of the page to
// Router::dispatch_command: a command name and its argument payload, with a
// sink that takes exactly one answer. The router matches the name exactly and
// runs the command in one of three ways:
//  - synchronous: inside dispatch_command, on the caller's thread (the window's
//    message thread), answered before it returns;
//  - answered by the router: likewise, for six small queries;
//  - asynchronous: a task on the router's asio runtime reads the arguments and
//    runs the work as one closure on the blocking pool; answered later, from a
//    pool or runtime thread.
// The shell marshals answers and events to its own main thread as it needs.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "files/chosen_paths.hpp"
#include "json/json.hpp"
#include "support/result.hpp"
#include "support/version.hpp"

namespace ketterly {

namespace platform {
class Platform;  // platform/platform.hpp: dialogs, opening URLs and folders, quitting
}

using Bytes = std::vector<std::uint8_t>;

// The argument payload of a request: a JSON object (keys a command does not
// read are ignored), or raw bytes when the shell's IPC carried bytes.
using CommandPayload = std::variant<Json, Bytes>;

struct CommandRequest {
    std::string name;
    CommandPayload payload = Json::object();
};

// The one answer of a request: a JSON value written in its record's own member
// order, raw bytes (burn_field alone), or a failure sentence.
struct CommandAnswer {
    std::variant<OrderedJson, Bytes, Error> content;

    static CommandAnswer value(OrderedJson v) { return {std::move(v)}; }
    static CommandAnswer bytes(Bytes b) { return {std::move(b)}; }
    static CommandAnswer error(std::string message) { return {Error{std::move(message)}}; }

    bool ok() const { return content.index() != 2; }
    bool is_bytes() const { return content.index() == 1; }
    const OrderedJson* json() const { return std::get_if<0>(&content); }
    const Bytes* raw() const { return std::get_if<1>(&content); }
    // The failure sentence; empty for a success.
    std::string error_text() const;
};

// Takes the answer of one request. Called exactly once per dispatched request,
// from the dispatching thread (synchronous and router kinds) or from a worker
// thread (asynchronous kind).
using AnswerSink = std::function<void(CommandAnswer)>;

// A failure as the page receives it: the message as a JSON string, nothing more.
Json sync_error_from_text(std::string_view message);

// The shell's own answer to a name the router does not know.
std::string command_not_found_text(std::string_view name);

// Events the program sends to the page.
inline constexpr std::string_view kEventCloseRequested = "close-requested";  // payload null
inline constexpr std::string_view kEventKetterlyLink = "ketterly-link";      // payload null
inline constexpr std::string_view kEventStudyProgress = "study-progress";
inline constexpr std::string_view kEventUpdateProgress = "update-progress";  // payload 0..100

// Sends one event with its payload to the page; fails when it could not be sent.
// May be called from any thread.
using EventSink = std::function<Status(std::string_view event, const Json& payload)>;

// The state shared, process-wide, by the page's commands and the shell.
// Created once by the program at start, before the router, and outliving it.
class AppState {
public:
    // Set by study_cancel, cleared when a study (not the sensitivity study)
    // starts; polled by the long computations.
    std::atomic<bool> study_cancel{false};
    // Set by set_dirty; cleared by quit_app and by a successful save. While it
    // is set, a close request is held back and "close-requested" sent.
    // Writers go through set_unsaved / clear_unsaved_since; readers load it.
    std::atomic<bool> unsaved_changes{false};

    // set_dirty: stores the flag and counts the report.
    void set_unsaved(bool dirty);
    // The count of set_dirty reports so far.
    std::uint64_t unsaved_reports() const;
    // A save's clearing of the flag: only when no set_dirty came since
    // `reports` was read, so that edits made while a save ran stay unsaved.
    // True when the flag was cleared.
    bool clear_unsaved_since(std::uint64_t reports);

    // The pending deep link: one design id, a newer one replacing it.
    void store_link(std::string design_id);
    std::optional<std::string> take_link();

    // The files the user picked in dialogs during this run.
    ChosenPaths chosen_paths;

private:
    mutable std::mutex unsaved_mutex_;
    std::uint64_t unsaved_reports_ = 0;
    std::mutex link_mutex_;
    std::optional<std::string> pending_link_;
};

struct AppHandle;

// An update command, run from the command's task rather than on the blocking
// pool: it starts its work and calls `done` exactly once, from any thread, with
// the command's JSON value or its failure sentence. Progress events go through
// AppHandle::emit.
using UpdateDone = std::function<void(Result<OrderedJson>)>;
using UpdateCommand = std::function<void(const AppHandle&, UpdateDone done)>;

// What commands receive of the running application. Owned by the shell; every
// member may be left empty in tests, and a command needing a missing service
// answers that it is not available.
struct AppHandle {
    AppState* state = nullptr;
    EventSink emit;
    platform::Platform* platform = nullptr;
    // The user's Documents folder (the shell gives platform::documents_folder);
    // empty: "Could not find the Documents folder."
    std::function<Result<std::filesystem::path>()> documents_folder;
    UpdateCommand check_update;
    UpdateCommand install_update;
};

enum class CommandKind { synchronous, router, asynchronous };

struct RouterOptions {
    unsigned task_threads = 2;      // asio runtime threads running command tasks
    unsigned blocking_threads = 0;  // blocking pool size; 0 picks from the hardware
};

class Router {
public:
    explicit Router(AppHandle app, RouterOptions options = {});
    // Waits for the tasks in flight to answer, then stops the runtime.
    ~Router();
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    // Routes one request. Returns false only for a name not in the table (then
    // nothing is answered and the shell answers command_not_found_text); for
    // every other name returns true, the answer given or to be given by a task.
    bool dispatch_command(CommandRequest request, AnswerSink answer);

    // dispatch_command, answering an unknown name with the not-found text:
    // what the shell does with every request.
    void invoke(CommandRequest request, AnswerSink answer);

    const AppHandle& app() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ketterly
