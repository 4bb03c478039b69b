/*
 * Answers the page's three case-link commands from the shared folder and the arguments of the
 * call. Sharing the loads is the longest path: the linked case is looked up for its liner, the
 * loads are built and written, and then the erosive run may be stored back in the design's own
 * file. A failure before the loads are written fails the command, while a failure to store the run
 * travels beside a successful answer as memory_error. The check works from the call's arguments,
 * and the listing from the Cases folder.
 */
#include "case_link/case_link_commands.hpp"

#include <algorithm>
#include <mutex>

#include "case_link/case_check.hpp"
#include "case_link/case_design.hpp"
#include "case_link/case_id.hpp"
#include "case_link/case_list.hpp"
#include "design/design_file.hpp"
#include "design/design_id.hpp"
#include "design/erosive_run_json.hpp"
#include "files/atomic_write.hpp"
#include "files/page_paths.hpp"
#include "files/read_file.hpp"
#include "files/shared_folders.hpp"
#include "json/compact_text.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "support/exchange_folders.hpp"
#include "support/utc_time.hpp"
#include "support/version.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

Result<fs::path> cases_folder(const AppHandle& app) {
    auto shared = shared_folder(app);
    if (!shared) return std::move(shared).take_error();
    return exchange::subfolder(*shared, exchange::kCases);
}

// The linked case's liner is bonded, as the case program's file says; a
// linked case whose file cannot be read leaves it unknown, which is refused.
Result<bool> linked_liner_bonded(const Motor& motor, const fs::path& shared) {
    const LinkedCase linked = find_linked_case(motor.case_ref, exchange::subfolder(shared, exchange::kCases));
    if (!linked.unread.empty())
        return fail(linked.unread +
                    " Ketterly cannot tell whether the case's liner is bonded, which the loads depend on, so they "
                    "were not written.");
    // Reached only when nothing was unreadable, so an absent design here means that no case was
    // found, which counts as not bonded rather than as an error.
    return linked.design && linked.design->interface.liner_case_bonded;
}

// Equal in everything but the time it was made: a run made again a second
// later is no reason to write the design file again.
bool same_run(ErosiveRun a, ErosiveRun b) {
    // Both runs are taken by value, so clearing the times leaves the caller's runs as they were.
    a.run_utc.reset();
    b.run_utc.reset();
    return a == b;
}

// Puts the fresh run into the saved design file at `path` when the file holds
// this design with this content. Answers why it could not.
std::optional<std::string> keep_run_in_design_file(const AppHandle& app, const Motor& motor, const ErosiveRun& run,
                                                   const std::string& path_text, const KeepRunHooks& hooks) {
    // The path comes from the page, so it is checked before any file is touched. The sentence
    // returned here ends up as memory_error.
    auto checked = page_path(app, path_text);
    if (!checked) return checked.error();
    const fs::path path = *checked;
    std::unique_lock<std::mutex> file_lock;
    // Held until the function returns, so that the read, the comparison and the write of one file
    // cannot interleave with another call in this program. Without an app state the work goes on
    // unlocked.
    if (app.state) file_lock = app.state->design_files.lock(path);

    auto bytes = read_whole_file(path, kMaxDesignFileBytes);
    if (!bytes) return "Could not read " + path_text + ": " + bytes.error();
    auto file = read_design_file(*bytes);
    if (!file) return file.error();
    // An answer of none covers both a run that was kept and one that had no reason to be; the
    // caller cannot tell them apart.
    if (!file->motor.id || !motor.id || *file->motor.id != *motor.id) return std::nullopt;
    // The identity is computed afresh from both motors rather than taken from content_sha256. With
    // unsaved edits on the page the two differ, and the run would describe another motor than the
    // one in the file.
    if (compute_design_id(file->motor) != compute_design_id(motor)) return std::nullopt;
    if (file->motor.erosive_run && same_run(*file->motor.erosive_run, run)) return std::nullopt;

    // Starts from the file's motor, not the page's, so that the run is the one thing replaced; the
    // file's summary is passed through as well.
    Motor kept = file->motor;
    kept.erosive_run = run;
    auto text = write_design_file(kept, file->summary);
    if (!text) return text.error();
    if (hooks.before_write) hooks.before_write();
    // Another program may have saved the file since it was read: that save
    // wins, and the run waits for the next time the loads are shared.
    auto again = read_whole_file(path, kMaxDesignFileBytes);
    // A file that can no longer be read is treated like a changed one: nothing is written and no
    // reason is given.
    if (!again || *again != *bytes) return std::nullopt;
    if (auto written = write_file_atomic(path, *text); !written) return written.error();
    return std::nullopt;
}

}  // namespace

Result<fs::path> write_case_loads_file(const CaseLoadsInputs& inputs, const Motor& motor, const fs::path& folder,
                                       std::string_view generator) {
    // The document is built before the folder is made, so a design that cannot be described leaves
    // no empty folder behind.
    auto doc = build_case_loads_doc(motor, inputs, utc_now_text() + "Z", generator);
    if (!doc) return std::move(doc).take_error();
    if (auto made = create_folder(folder); !made) return made.error();
    // The id becomes the file name, so the motor must have one; write_case_loads makes sure of
    // that before calling. Sharing the same design again lands on the same file.
    const fs::path target = join_owned_path(folder, *motor.id + ".json");
    if (auto written = write_file_atomic(target, case_loads_text(*doc)); !written) return written.error();
    return target;
}

Result<std::optional<CaseLoadsWritten>> write_case_loads(const AppHandle& app, const Motor& motor,
                                                         const std::optional<std::string>& path,
                                                         const KeepRunHooks& hooks) {
    auto shared = shared_folder(app);
    if (!shared) return std::move(shared).take_error();
    // The empty answer is a success, not a failure. It comes after the shared folder has been
    // found, so a missing folder is an error even for an unsaved design.
    if (!motor.id || !is_design_id(*motor.id)) return std::optional<CaseLoadsWritten>{};
    auto bonded = linked_liner_bonded(motor, *shared);
    if (!bonded) return std::move(bonded).take_error();
    auto inputs = build_case_loads(motor, *bonded, runs_of(app));
    if (!inputs) return std::move(inputs).take_error();
    auto written =
        write_case_loads_file(*inputs, motor, exchange::subfolder(*shared, exchange::kCaseLoads), kGeneratorText);
    if (!written) return std::move(written).take_error();

    CaseLoadsWritten out;
    out.path = page_text_of_path(written->native());
    out.erosive_status = inputs->erosive_status;
    out.erosive_run = inputs->erosive_run;
    // A run in any other state is still reported to the page but not stored in the design file.
    if (path && !path->empty() && inputs->erosive_run && inputs->erosive_status.state == "current") {
        out.memory_error = keep_run_in_design_file(app, motor, *inputs->erosive_run, *path, hooks);
    }
    return std::optional<CaseLoadsWritten>{std::move(out)};
}

// An absent run or memory error is written as null, not left out, so the answer has the same keys
// each time.
std::string write_case_loads_answer(const CaseLoadsWritten& w) {
    std::string out = "{";
    open_field(out, "path");
    append_json_string(out, w.path);
    write_case_state(out, "erosive_status", w.erosive_status);
    open_field(out, "erosive_run");
    out += w.erosive_run ? to_compact(write_erosive_run(*w.erosive_run)) : "null";
    open_field(out, "memory_error");
    if (w.memory_error) append_json_string(out, *w.memory_error);
    else out += "null";
    out += '}';
    return out;
}

CommandAnswer cases_list_command(const CommandCall& call) {
    auto folder = cases_folder(call.app);
    if (!folder) return CommandAnswer::error(folder.error());
    CaseDesignListing listing = read_case_design(*folder);
    listing.folder = page_text_of_path(folder->native());
    return CommandAnswer::written(write_cases_list(listing));
}

// The reads must keep the order of the command row: a call with peakPressure "high" and a faulty
// erosive value is refused for peakPressure.
CommandAnswer check_case_command(const CommandCall& call) {
    const Motor& motor = call.args.motor();
    auto refused = [&](std::string_view key, const std::string& reason) {
        return CommandAnswer::error(invalid_args_text(call.name, key, reason));
    };
    auto interface = read_interface_value(call.args.json("interface"));
    if (!interface) return refused("interface", interface.error());
    CaseCheckInputs inputs;
    if (const Json& unread = call.args.json("unread"); !unread.is_null()) {
        auto names = list_of(read_text)(unread);
        if (!names) return refused("unread", names.error());
        inputs.unread = std::move(*names);
    }
    // Returns the refusal, or none when the value was read. Null is no fault and leaves the target
    // empty, which keeps "not given" apart from zero.
    auto number = [&](std::string_view key, std::optional<double>& into) -> std::optional<CommandAnswer> {
        const Json& v = call.args.json(key);
        if (v.is_null()) return std::nullopt;
        auto x = read_f64(v);
        if (!x) return refused(key, x.error());
        into = *x;
        return std::nullopt;
    };
    if (auto fault = number("peakPressure", inputs.peak_pressure)) return std::move(*fault);
    if (const Json& erosive = call.args.json("erosive"); !erosive.is_null()) {
        auto peak = read_erosive_peak(erosive);
        if (!peak) return refused("erosive", peak.error());
        inputs.erosive = std::move(*peak);
    }
    if (auto fault = number("throatD", inputs.throat_d)) return std::move(*fault);
    if (auto fault = number("throatDEnd", inputs.throat_d_end)) return std::move(*fault);
    return CommandAnswer::written(write_case_check(check_case_findings(motor, *interface, inputs)));
}

CommandAnswer write_case_loads_command(const CommandCall& call) {
    auto written = write_case_loads(call.app, call.args.motor(), call.args.text_or_null("path"));
    if (!written) return CommandAnswer::error(written.error());
    // The outer result is the failure, the inner optional the unsaved design, which the page
    // receives as a JSON null.
    if (!*written) return CommandAnswer::written("null");
    return CommandAnswer::written(write_case_loads_answer(**written));
}

}  // namespace ketterly
