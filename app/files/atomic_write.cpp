#include "files/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace ketterly {

namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return std::error_code(errno, std::system_category()); }

// The write counter: shared by every thread, so concurrent writes never share
// a temporary name.
std::uint64_t next_write_number() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1);
}

std::uint64_t nanos_since_1970() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto n = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

std::error_code write_all(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (n == 0) return std::make_error_code(std::errc::io_error);
        done += static_cast<size_t>(n);
    }
    return {};
}

std::error_code write_and_flush(const fs::path& temp, std::string_view bytes) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return last_error();
    std::error_code ec = write_all(fd, bytes);
    if (!ec && ::fsync(fd) != 0) ec = last_error();
    if (::close(fd) != 0 && !ec) ec = last_error();
    return ec;
}

// Makes the rename itself durable. Some file systems cannot flush a folder;
// the file is in place either way, so that is not a failure of the write.
void flush_folder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool is_real_folder(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

}  // namespace

AtomicWriteSteps system_write_steps() {
    return {
        [](const fs::path& from, const fs::path& to) -> std::error_code {
            if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
            return {};
        },
        [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); },
    };
}

std::string temporary_file_name(std::string_view target_name, std::uint64_t pid, std::uint64_t nanos,
                                std::uint64_t counter) {
    std::string out(target_name);
    out += '.';
    out += std::to_string(pid);
    out += '-';
    out += std::to_string(nanos);
    out += '-';
    out += std::to_string(counter);
    out += ".tmp";
    return out;
}

void sweep_stale_temporaries(const fs::path& folder, std::string_view target_name, fs::file_time_type now) {
    const std::string prefix = std::string(target_name) + ".";
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const std::string name = it->path().filename().string();
        if (name.size() < prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        std::error_code age_ec;
        auto changed = fs::last_write_time(it->path(), age_ec);
        if (age_ec) continue;
        if (now - changed > std::chrono::seconds(600)) {
            std::error_code rm_ec;
            fs::remove(it->path(), rm_ec);
        }
    }
}

Status write_file_atomic(const fs::path& target, std::string_view bytes) {
    return write_file_atomic(target, bytes, system_write_steps());
}

Status create_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("Could not create " + folder.string() + ": " + ec.message());
    return {};
}

Status write_file_atomic(const fs::path& target, std::string_view bytes, const AtomicWriteSteps& steps) {
    const std::string name = target.has_filename() ? target.filename().string() : std::string();
    const fs::path folder = target.has_filename() ? target.parent_path() : target;
    const fs::path temp =
        folder / temporary_file_name(name, static_cast<std::uint64_t>(::getpid()), nanos_since_1970(),
                                     next_write_number());

    if (auto ec = write_and_flush(temp, bytes)) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return fail("Could not write " + target.string() + ": " + ec.message());
    }

    static constexpr std::chrono::milliseconds kWaits[] = {std::chrono::milliseconds(40),
                                                           std::chrono::milliseconds(120),
                                                           std::chrono::milliseconds(300),
                                                           std::chrono::milliseconds(600)};
    std::error_code ec = steps.rename(temp, target);
    for (size_t attempt = 0; ec && attempt < std::size(kWaits); ++attempt) {
        if (is_real_folder(target) || ec == std::errc::no_such_file_or_directory) break;
        steps.wait(kWaits[attempt]);
        ec = steps.rename(temp, target);
    }
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return fail("Could not save " + target.string() + ": " + ec.message() +
                    ". Another program may be holding the file (OneDrive, or another Brennock program); try "
                    "again in a moment.");
    }
    flush_folder(folder);
    sweep_stale_temporaries(folder, name, fs::file_time_type::clock::now());
    return {};
}

}  // namespace ketterly
