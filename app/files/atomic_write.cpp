/*
 * Writes files so that a reader finds the old bytes or the new ones, not a half-written mixture.
 * The bytes go to a temporary file in the target's folder, are flushed, and then take the target's
 * name by a rename, which is retried when replacing and refuses a taken name when creating. After
 * success the folder is flushed and old temporaries of the same target are removed. Temporary
 * names carry process id, time and counter, which keeps writers apart and lets the sweeps tell who
 * left a file behind.
 */
#include "files/atomic_write.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <charconv>
#include <limits>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "files/file_names.hpp"
#include "support/folder_listing.hpp"

namespace ketterly {

namespace {

namespace fs = std::filesystem;

// Reads errno, so it must come directly after the failed call, before another call can change it.
std::error_code last_error() { return std::error_code(errno, std::system_category()); }

// The write counter: shared by every thread, so concurrent writes never share
// a temporary name.
std::uint64_t next_write_number() {
    // Starts at 0 in each process, which is why temporary names also carry the process id and the
    // time.
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1);
}

// A clock set before 1970 gives 0; the cast would otherwise turn a negative time into a huge
// number.
std::uint64_t nanos_since_1970() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto n = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

// write may take fewer bytes than it is offered, so the loop goes on from `done`: if 4 of 10 bytes
// are taken, the next call offers the remaining 6. Empty input succeeds without a call.
std::error_code write_all(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal came in before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return last_error();
        }
        // Without this, a write that makes no progress would keep the loop running for ever.
        if (n == 0) return std::make_error_code(std::errc::io_error);
        done += static_cast<size_t>(n);
    }
    return {};
}

// The permission bits of the regular file at `target`, when there is one.
std::optional<mode_t> mode_to_keep(const fs::path& target) {
    // stat follows a symbolic link, so the mode is that of the file the link leads to. The mask
    // drops the set-user, set-group and sticky bits.
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st.st_mode & 0777;
}

std::error_code write_and_flush(const fs::path& temp, std::string_view bytes, std::optional<mode_t> mode) {
    // O_NONBLOCK: a FIFO standing at the temporary name fails rather than waits.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
    if (fd < 0) return last_error();
    std::error_code ec;
    // Set before any byte is written, so private contents do not lie in a file with wider
    // permissions even for a moment. fchmod also ignores the umask, which open applied to 0666.
    if (mode && ::fchmod(fd, *mode) != 0) ec = last_error();
    if (!ec) ec = write_all(fd, bytes);
    // Must come before the rename: after a crash the target's name could otherwise lead to a file
    // whose bytes never reached the disk.
    if (!ec && ::fsync(fd) != 0) ec = last_error();
    // Closes after a failure too, and keeps the first error, which is the one that explains what
    // went wrong.
    if (::close(fd) != 0 && !ec) ec = last_error();
    return ec;
}

// Makes the rename itself durable. Some file systems cannot flush a folder;
// the file is in place either way, so that is not a failure of the write.
void flush_folder(const fs::path& folder) {
    // A bare file name has an empty parent path, which here means the working folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Does not follow links: a symbolic link to a folder is no real folder here, because a rename
// replaces the link itself.
bool is_real_folder(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

}  // namespace

// The rename and the wait are passed in as functions, so a caller can run the retry loop with
// failures of its own and without sleeping.
AtomicWriteSteps system_write_steps() {
    return {
        [](const fs::path& from, const fs::path& to) -> std::error_code {
            if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
            return {};
        },
        [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); },
    };
}

// Target a.json with pid 12, nanos 345, counter 0 and ending .tmp gives a.json.12-345-0.tmp.
// temporary_name_numbers reads this form back, so the two must change together.
std::string temporary_file_name(std::string_view target_name, std::uint64_t pid, std::uint64_t nanos,
                                std::uint64_t counter, std::string_view ending) {
    std::string out(target_name);
    out += '.';
    out += std::to_string(pid);
    out += '-';
    out += std::to_string(nanos);
    out += '-';
    out += std::to_string(counter);
    out += ending;
    return out;
}

std::string fresh_temporary_file_name(std::string_view target_name, std::string_view ending) {
    return temporary_file_name(target_name, static_cast<std::uint64_t>(::getpid()), nanos_since_1970(),
                               next_write_number(), ending);
}

// Goes by name and age alone and does not ask whether the writer still runs. A temporary up to 600
// seconds old stays, as it may belong to a write still under way.
void sweep_stale_temporaries(const fs::path& folder, std::string_view target_name, fs::file_time_type now) {
    const std::string prefix = std::string(target_name) + ".";
    auto entries = list_folder(folder.empty() ? fs::path(".") : folder);
    if (!entries) return;
    for (const FolderEntry& entry : *entries) {
        const std::string& name = entry.name;
        // The 4 is the length of ".tmp" and keeps prefix and ending from overlapping: for target
        // a.json the name a.json.tmp has 10 characters, fewer than the 11 needed, and is passed
        // over.
        if (name.size() < prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        std::error_code age_ec;
        auto changed = fs::last_write_time(folder / entry.name, age_ec);
        // The file may have been renamed or removed since the folder was listed.
        if (age_ec) continue;
        if (now - changed > std::chrono::seconds(600)) {
            std::error_code rm_ec;
            fs::remove(folder / entry.name, rm_ec);
        }
    }
}

namespace {

// The three numbers of a temporary file name "<name>.<pid>-<nanos>-<counter>"
// followed by `ending`, or none when the name is not one of those.
std::optional<std::array<std::uint64_t, 3>> temporary_name_numbers(std::string_view name, std::string_view ending) {
    if (ending.empty() || name.size() <= ending.size() || !name.ends_with(ending)) return std::nullopt;
    name.remove_suffix(ending.size());
    // The last dot is the one that counts, so dots in the target's own name stay with the target.
    // A dot in first place would leave no target name.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const std::string_view numbers = name.substr(dot + 1);
    // Exactly three runs of digits joined by "-".
    std::array<std::uint64_t, 3> out{};
    size_t runs = 0;
    size_t start = 0;
    // Runs one step past the end, so that the last number is closed by the same code as those
    // followed by a dash. In 12-345-0 the runs close at 2, 6 and 8.
    for (size_t i = 0; i <= numbers.size(); ++i) {
        if (i < numbers.size() && numbers[i] >= '0' && numbers[i] <= '9') continue;
        // Refuses an empty run as in 12--0, a character other than a digit or dash, and a fourth
        // run. The last check also keeps out[runs] within the array.
        if (i == start || (i < numbers.size() && numbers[i] != '-') || runs == out.size()) return std::nullopt;
        auto [end, ec] = std::from_chars(numbers.data() + start, numbers.data() + i, out[runs]);
        // A run too large for 64 bits is refused and not wrapped.
        if (ec != std::errc()) return std::nullopt;
        ++runs;
        start = i + 1;
    }
    if (runs != out.size()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::uint64_t> temporary_file_writer(std::string_view name, std::string_view ending) {
    const auto numbers = temporary_name_numbers(name, ending);
    if (!numbers) return std::nullopt;
    return (*numbers)[0];
}

std::optional<std::uint64_t> temporary_file_nanos(std::string_view name, std::string_view ending) {
    const auto numbers = temporary_name_numbers(name, ending);
    if (!numbers) return std::nullopt;
    return (*numbers)[1];
}

// Cuts off as many characters as `ending` has without comparing them, so the answer means
// something only for a name temporary_file_writer has recognised. A name shorter than the ending
// gives an empty view.
std::string_view temporary_target_name(std::string_view file_name, std::string_view ending) {
    // "<name>.<pid>-<nanos>-<counter>.tmp": the name ends at the last dot
    // before ".tmp".
    std::string_view rest = file_name.substr(0, file_name.size() - std::min(file_name.size(), ending.size()));
    const size_t dot = rest.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : rest.substr(0, dot);
}

// A temporary file can itself have been the target of a write, so the layers are taken off one by
// one: a.json.1-2-3.tmp.4-5-6.tmp gives a.json. Each turn shortens the name, so the loop ends. The
// result points into the argument's text and must not outlive it.
std::string_view written_target_name(std::string_view file_name) {
    while (temporary_file_writer(file_name)) file_name = temporary_target_name(file_name);
    return file_name;
}

bool process_is_running(std::uint64_t pid) {
    // To kill, 0 means the caller's whole process group, and a number beyond pid_t would change
    // its value in the cast.
    if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
    // Signal 0 delivers nothing and only asks whether the process exists. A refusal for lack of
    // permission still proves that it does, so ESRCH alone means "not running".
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// A file 30 seconds old stays, one of 90 seconds goes if its writer no longer runs, and one of 700
// seconds goes either way. A file whose time cannot be read is kept.
bool is_abandoned_temporary(const fs::path& path, std::uint64_t writer, fs::file_time_type now,
                            const std::function<bool(std::uint64_t pid)>& running) {
    std::error_code ec;
    const auto changed = fs::last_write_time(path, ec);
    if (ec) return false;
    const auto age = now - changed;
    // A file changed "after" now dates from before the clock was set back:
    // its age tells nothing, so only whether its writer still runs does.
    return age > std::chrono::seconds(600) ||
           ((age > std::chrono::seconds(60) || age < std::chrono::seconds(0)) && !running(writer));
}

void sweep_abandoned_temporaries(const fs::path& folder, fs::file_time_type now,
                                 const std::function<bool(std::uint64_t pid)>& running,
                                 std::string_view target_extension, std::string_view target_prefix) {
    auto entries = list_folder(folder);
    if (!entries) return;
    for (const FolderEntry& entry : *entries) {
        const std::string& name = entry.name;
        const auto writer = temporary_file_writer(name);
        if (!writer) continue;
        // The filters look at the final target with all temporary layers removed; an empty
        // extension or prefix lets every target through.
        const std::string_view target = written_target_name(name);
        if (!target_extension.empty() && !has_extension(target, target_extension)) continue;
        if (!target.starts_with(target_prefix)) continue;
        if (entry.kind != EntryKind::regular_file) continue;
        // The writer comes from the outermost layer of the name, which is the process that made
        // this very file.
        if (!is_abandoned_temporary(folder / entry.name, *writer, now, running)) continue;
        std::error_code ignored;
        fs::remove(folder / entry.name, ignored);
    }
}

Status write_file_atomic(const fs::path& target, std::string_view bytes) {
    return write_file_atomic(target, bytes, system_write_steps());
}

Status create_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // An existing folder is no error: create_directories then returns false but leaves ec clear,
    // so only ec tells a failure.
    if (ec) return fail("Could not create " + folder.string() + ": " + ec.message());
    return {};
}

namespace {

// The temporary file beside `target`, written and flushed; its mode is the
// replaced file's, so a file kept private stays private.
Result<fs::path> write_temporary(const fs::path& target, std::string_view bytes) {
    // The system would read the path only up to the NUL, and write somewhere else.
    if (target.native().find('\0') != std::string::npos)
        return fail("Could not write " + target.string() + ": the path holds a NUL character.");
    // A path that ends in a slash has no file name; the path itself is then taken as the folder.
    const std::string name = target.has_filename() ? target.filename().string() : std::string();
    const fs::path folder = target.has_filename() ? target.parent_path() : target;
    // Lies in the target's own folder because a rename cannot cross file systems.
    fs::path temp = folder / fresh_temporary_file_name(name);
    if (auto ec = write_and_flush(temp, bytes, mode_to_keep(target))) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return fail("Could not write " + target.string() + ": " + ec.message());
    }
    return temp;
}

// Called once the target is in place, and returns nothing, so trouble with the flush or the sweep
// does not turn a finished write into a failure.
void finish_write(const fs::path& target) {
    const std::string name = target.has_filename() ? target.filename().string() : std::string();
    const fs::path folder = target.has_filename() ? target.parent_path() : target;
    flush_folder(folder);
    sweep_stale_temporaries(folder, name, fs::file_time_type::clock::now());
}

std::string could_not_save_text(const fs::path& target, std::error_code ec) {
    return "Could not save " + target.string() + ": " + ec.message() +
           ". Another program may be holding the file (OneDrive, or another Brennock program); try again in a "
           "moment.";
}

}  // namespace

Status write_file_atomic(const fs::path& target, std::string_view bytes, const AtomicWriteSteps& steps) {
    auto temp = write_temporary(target, bytes);
    if (!temp) return std::move(temp).take_error();

    // Four waits allow at most five renames and 1060 milliseconds of waiting in all.
    static constexpr std::chrono::milliseconds kWaits[] = {std::chrono::milliseconds(40),
                                                           std::chrono::milliseconds(120),
                                                           std::chrono::milliseconds(300),
                                                           std::chrono::milliseconds(600)};
    std::error_code ec = steps.rename(*temp, target);
    for (size_t attempt = 0; ec && attempt < std::size(kWaits); ++attempt) {
        // Waiting cures neither of these: a folder standing at the target, or a path that has gone
        // missing.
        if (is_real_folder(target) || ec == std::errc::no_such_file_or_directory) break;
        steps.wait(kWaits[attempt]);
        ec = steps.rename(*temp, target);
    }
    if (ec) {
        std::error_code ignored;
        fs::remove(*temp, ignored);
        return fail(could_not_save_text(target, ec));
    }
    finish_write(target);
    return {};
}

std::error_code rename_without_replacing(const fs::path& from, const fs::path& to) {
    // The check for a taken name and the rename are one step in the kernel. Asking first and
    // renaming afterwards would let another writer take the name in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // These two errors say that the flag or the call is not supported; others, such as a taken
    // name, are the real answer.
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    // A file system without the flag: a hard link fails the same way when the
    // name is taken, and the temporary name then goes.
    if (::link(from.c_str(), to.c_str()) != 0) return last_error();
    ::unlink(from.c_str());
    return {};
}

Result<FileCreation> create_file_atomic(const fs::path& target, std::string_view bytes,
                                        const std::function<void()>& before_rename) {
    auto temp = write_temporary(target, bytes);
    if (!temp) return std::move(temp).take_error();
    // Runs when the temporary file is complete but the target does not have its name yet; an empty
    // function is skipped.
    if (before_rename) before_rename();
    const std::error_code ec = rename_without_replacing(*temp, target);
    if (ec) {
        std::error_code ignored;
        fs::remove(*temp, ignored);
        // A taken name is an ordinary result and not a failure: the file already there keeps its
        // contents, and the rename is not tried again.
        if (ec == std::errc::file_exists) return FileCreation::name_taken;
        return fail(could_not_save_text(target, ec));
    }
    finish_write(target);
    return FileCreation::created;
}

}  // namespace ketterly
