#pragma once
// Writing a file whole and atomically: the bytes go to a temporary file in the
// target's folder, reach the disk, and the temporary file is renamed over the
// target, the folder then flushed too. A reader sees the old content or the
// new, never a mixture, and a crash at any point leaves no partial target.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "support/result.hpp"

namespace ketterly {

// The steps of a write that tests replace to play out failures without
// waiting: the rename, and the wait before each new rename attempt.
struct AtomicWriteSteps {
    std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)> rename;
    std::function<void(std::chrono::milliseconds)> wait;
};

// The system's own steps: rename(2) and sleeping.
AtomicWriteSteps system_write_steps();

// Writes exactly `bytes` to `target`. Failures:
//  "Could not write <path>: the path holds a NUL character." (nothing is written);
//  "Could not write <path>: <error>" (creating, writing or flushing failed);
//  "Could not save <path>: <error>. Another program may be holding the file
//   (OneDrive, or another Brennock program); try again in a moment."
//   (the rename failed five times, 40, 120, 300 and 600 ms apart).
// The replaced file's permission bits are kept. After a successful write,
// temporary files of earlier writes of the same target older than 600 seconds
// are removed.
Status write_file_atomic(const std::filesystem::path& target, std::string_view bytes);
Status write_file_atomic(const std::filesystem::path& target, std::string_view bytes, const AtomicWriteSteps& steps);

// Whether create_file_atomic made the file or found its name taken.
enum class FileCreation { created, name_taken };

// Like write_file_atomic, but never replaces anything: when a file already
// stands at `target` (or appears there while the bytes are written), nothing
// is written and the answer is name_taken. The rename is tried once.
// `before_rename` runs between the writing of the temporary file and the
// rename (tests put another file at the target there).
Result<FileCreation> create_file_atomic(const std::filesystem::path& target, std::string_view bytes,
                                        const std::function<void()>& before_rename = {});

// rename(2) that fails with "file exists" instead of replacing the target.
std::error_code rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates the folder and any missing parents; an existing folder is fine.
// Failure: "Could not create <path>: <error>".
Status create_folder(const std::filesystem::path& folder);

// "<name>.<pid>-<nanos>-<counter>.tmp"; with another `ending`, the same name
// ending in it instead (a private name that is no temporary file of a write).
std::string temporary_file_name(std::string_view target_name, std::uint64_t pid, std::uint64_t nanos,
                                std::uint64_t counter, std::string_view ending = ".tmp");

// temporary_file_name of this process, now, with the next value of the write
// counter: a name beside `target_name` that no other write or claim shares.
std::string fresh_temporary_file_name(std::string_view target_name, std::string_view ending = ".tmp");

// Removes "<name>.*.tmp" entries of `folder` whose last change lies more than
// 600 seconds before `now`. Every failure is ignored.
void sweep_stale_temporaries(const std::filesystem::path& folder, std::string_view target_name,
                             std::filesystem::file_time_type now);

// The process id in a temporary file name "<name>.<pid>-<nanos>-<counter>.tmp"
// (or ending in `ending`), or none when the name is not one of those.
std::optional<std::uint64_t> temporary_file_writer(std::string_view file_name, std::string_view ending = ".tmp");

// When such a name was made: its nanoseconds since 1970, or none when the
// name is not one of those.
std::optional<std::uint64_t> temporary_file_nanos(std::string_view file_name, std::string_view ending = ".tmp");

// The target's name in a temporary file name "<name>.<pid>-<nanos>-<counter>.tmp"
// (the caller has checked the form with temporary_file_writer).
std::string_view temporary_target_name(std::string_view file_name, std::string_view ending = ".tmp");

// The name of the file a write was for in the end: the target's name with
// every layer of temporary naming taken off, so that the temporary file of a
// staged file ("plan.json.7-1-0.tmp.7-2-1.tmp") counts as one of "plan.json".
std::string_view written_target_name(std::string_view file_name);

// True unless the system says no process has the id.
bool process_is_running(std::uint64_t pid);

// Whether the file at `path`, named by process `writer`, was left by a program
// that has ended: the writer is not running and the file has not changed for
// 60 seconds (or last changed after `now`, the clock set back since), or it
// has not changed for 600 seconds, longer than any write takes. False when its
// age cannot be read.
bool is_abandoned_temporary(const std::filesystem::path& path, std::uint64_t writer,
                            std::filesystem::file_time_type now,
                            const std::function<bool(std::uint64_t pid)>& running = process_is_running);

// Removes the temporary files of any target in `folder` that a write left
// behind when its program ended (is_abandoned_temporary). A temporary file a
// running program is writing now is left alone. Every failure is ignored.
// With `target_extension` (such as "bkprop"), only temporary files of targets
// of that extension (any letter case) are taken, and with `target_prefix`
// only those of targets whose names begin with it: in a folder other programs
// write too, only Ketterly's own kind of file. Both look at the written
// target's name (written_target_name).
void sweep_abandoned_temporaries(const std::filesystem::path& folder, std::filesystem::file_time_type now,
                                 const std::function<bool(std::uint64_t pid)>& running = process_is_running,
                                 std::string_view target_extension = {}, std::string_view target_prefix = {});

}  // namespace ketterly
