/*
 * Reads a regular file whole into a string under a size cap and, if given, a budget shared between
 * files. The overloads taking a path open it in read_capped, and those taking a descriptor go
 * straight to read_descriptor, where all the checks are made. Judging the open descriptor means
 * the file that is checked is the file that is read.
 */
#include "support/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "support/folder_file.hpp"

namespace ketterly {

namespace {

// The opened file's bytes; with a budget, each byte taken from it before it is read.
Result<std::string> read_descriptor(int fd, std::uint64_t limit, ByteBudget* budget) {
    // Reads errno when called, so it has to run right after the failing call, before anything else
    // can change errno.
    auto error = [] { return fail(std::error_code(errno, std::system_category()).message()); };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return error();
    if (!S_ISREG(st.st_mode)) return fail(kNotRegularFileText);
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > limit) return fail(too_large_file_text(limit));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The whole size is charged up front, so a file that does not fit costs no reading.
    if (budget && !take_bytes(*budget, size)) return fail(kPastBudgetText);

    // The file may grow while it is read: never take more than the cap, nor
    // more than the budget allows.
    std::string out;
    out.reserve(static_cast<size_t>(size));
    // How much has been taken from the budget so far. If the size was 10 and the reads reach 15,
    // the 5 extra bytes are taken below and this becomes 15; a file that shrinks gets nothing
    // back.
    std::uint64_t charged = size;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return error();
        }
        if (n == 0) break;
        const std::uint64_t after = out.size() + static_cast<size_t>(n);
        // Checked before the append, so the result never exceeds the limit. A file of exactly the
        // limit passes.
        if (after > limit) return fail(too_large_file_text(limit));
        if (budget && after > charged) {
            if (!take_bytes(*budget, after - charged)) return fail(kPastBudgetText);
            charged = after;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

// The file at `path`, links followed, read as read_descriptor reads it.
Result<std::string> read_capped(const std::filesystem::path& path, std::uint64_t limit, ByteBudget* budget) {
    // open would stop at an embedded null byte and so open a different, shorter path than the one
    // given.
    if (path.native().find('\0') != std::string::npos) return fail(std::make_error_code(std::errc::invalid_argument).message());
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.get() < 0) return fail(std::error_code(errno, std::system_category()).message());
    return read_descriptor(file.get(), limit, budget);
}

}  // namespace

std::string byte_size_text(std::uint64_t bytes) {
    constexpr std::uint64_t kib = 1024, mib = kib * 1024;
    // Uses the largest unit that divides evenly and never rounds: 3072 gives "3 KiB", but 1536
    // gives "1536 bytes".
    if (bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
    if (bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string too_large_file_text(std::uint64_t limit) {
    return "it is over " + byte_size_text(limit) + ", more than Ketterly reads of one file";
}

std::string too_large_to_open_again_text(std::string_view document, std::uint64_t bytes, std::uint64_t limit,
                                         std::string_view who_opens) {
    char megabytes[32];
    // Decimal megabytes with one digit, so 44100000 bytes reads "44.1", while the limit beside it
    // is given in binary units.
    std::snprintf(megabytes, sizeof megabytes, "%.1f", static_cast<double>(bytes) / 1e6);
    return "The " + std::string(document) + " would be " + megabytes + " MB, larger than the " + byte_size_text(limit) + " " +
           std::string(who_opens);
}

Result<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t limit) {
    return read_capped(path, limit, nullptr);
}

Result<std::string> read_whole_file(const std::filesystem::path& path, ByteBudget& budget, std::uint64_t limit) {
    return read_capped(path, limit, &budget);
}

// The descriptor stays open and remains the caller's to close. Reading starts at its current
// offset, so one already read part way gives only the rest.
Result<std::string> read_opened_file(int fd, std::uint64_t limit) { return read_descriptor(fd, limit, nullptr); }

Result<std::string> read_opened_file(int fd, ByteBudget& budget, std::uint64_t limit) {
    return read_descriptor(fd, limit, &budget);
}

}  // namespace ketterly
