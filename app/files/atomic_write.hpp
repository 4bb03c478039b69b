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

// "<name>.<pid>-<nanos>-<counter>.tmp"
std::string temporary_file_name(std::string_view target_name, std::uint64_t pid, std::uint64_t nanos,
                                std::uint64_t counter);

// Removes "<name>.*.tmp" entries of `folder` whose last change lies more than
// 600 seconds before `now`. Every failure is ignored.
void sweep_stale_temporaries(const std::filesystem::path& folder, std::string_view target_name,
                             std::filesystem::file_time_type now);

// The process id in a temporary file name "<name>.<pid>-<nanos>-<counter>.tmp",
// or none when the name is not one of those.
std::optional<std::uint64_t> temporary_file_writer(std::string_view file_name);

// The target's name in a temporary file name "<name>.<pid>-<nanos>-<counter>.tmp"
// (the caller has checked the form with temporary_file_writer).
std::string_view temporary_target_name(std::string_view file_name);

// True unless the system says no process has the id.
bool process_is_running(std::uint64_t pid);

// Removes the temporary files of any target in `folder` that a write left
// behind when its program ended: those whose writing process is not running
// and that have not changed for 60 seconds, and any older than 600 seconds.
// A temporary file a running program is writing now is left alone. Every
// failure is ignored. With `target_extension` (such as "bkprop"), only
// temporary files of targets of that extension (any letter case) are taken:
// in a folder other programs write too, only Ketterly's own kind of file.
void sweep_abandoned_temporaries(const std::filesystem::path& folder, std::filesystem::file_time_type now,
                                 const std::function<bool(std::uint64_t pid)>& running = process_is_running,
                                 std::string_view target_extension = {});

}  // namespace ketterly
