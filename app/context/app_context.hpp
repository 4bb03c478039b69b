#pragma once
// The application's shared context: the state every command and the shell see
// for the whole run, the handle through which commands reach the shell's
// services, and the events the program sends to the page.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ballistics/run_memo.hpp"
#include "context/chosen_paths.hpp"
#include "context/design_file_locks.hpp"
#include "json/json.hpp"
#include "support/cancel_token.hpp"
#include "support/result.hpp"

namespace ketterly {

namespace platform {
class Platform;  // platform/platform.hpp: dialogs, opening URLs and folders, quitting
}

// Events the program sends to the page.
inline constexpr std::string_view kEventCloseRequested = "close-requested";  // payload null
inline constexpr std::string_view kEventKetterlyLink = "ketterly-link";      // payload null
inline constexpr std::string_view kEventStudyProgress = "study-progress";  // studies/progress_events.hpp
inline constexpr std::string_view kEventUpdateProgress = "update-progress";  // payload 0..100

// Sends one event with its payload to the page; fails when it could not be sent.
// May be called from any thread.
using EventSink = std::function<Status(std::string_view event, const Json& payload)>;

// The stop tokens of the studies running now. Each study enters its own token
// when it starts and leaves when it ends, so a Stop reaches exactly the
// studies that were running when it was pressed and no start can undo it.
class RunningStudies {
public:
    class Entry;
    // Registers the token until the returned entry is dropped. A study that
    // was asked for before a Stop that came while it waited to start
    // (`stops_when_asked` below stops()) enters already cancelled.
    [[nodiscard]] Entry enter(CancelToken token, std::uint64_t stops_when_asked);
    // Cancels every registered study; answers how many there were.
    size_t cancel_all();
    size_t count() const;
    // How many times every study has been stopped.
    std::uint64_t stops() const;

private:
    void leave(std::uint64_t id);
    mutable std::mutex mutex_;
    std::uint64_t next_id_ = 0;
    std::uint64_t stops_ = 0;
    std::vector<std::pair<std::uint64_t, CancelToken>> tokens_;
};

class RunningStudies::Entry {
public:
    Entry(RunningStudies* studies, std::uint64_t id) : studies_(studies), id_(id) {}
    Entry(Entry&& other) noexcept : studies_(std::exchange(other.studies_, nullptr)), id_(other.id_) {}
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    Entry& operator=(Entry&&) = delete;
    ~Entry() {
        if (studies_) studies_->leave(id_);
    }

private:
    RunningStudies* studies_;
    std::uint64_t id_;
};

// The state shared, process-wide, by the page's commands and the shell.
// Created once by the program at start, before the router, and outliving it.
class AppState {
public:
    // Stopped together by study_cancel.
    RunningStudies studies;
    // The last design's burn map and standard run, shared by every command
    // that runs that design.
    RunMemo runs;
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

    // Held while a design file is read and written back.
    DesignFileLocks design_files;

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
    // The updater has an address and key to update from: the page asks for an
    // update at start only then.
    bool can_update = false;
};

// The application's kept burn map and standard run, or none in a test
// without state.
inline RunMemo* runs_of(const AppHandle& app) { return app.state ? &app.state->runs : nullptr; }
inline BurnMapMemo* burn_maps_of(const AppHandle& app) { return app.state ? &app.state->runs.maps : nullptr; }

}  // namespace ketterly
