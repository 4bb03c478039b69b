/*
 * Reads a file's whole content through POSIX descriptors, giving the system's message text when a
 * call fails.
 */
#include "files/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ketterly {

Result<std::string> read_whole_file(const std::filesystem::path& path) {
    // Reads errno at the time of the call, so it has to run before close(), which may overwrite
    // it.
    auto error = [] { return fail(std::error_code(errno, std::system_category()).message()); };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return error();
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        auto e = error();
        ::close(fd);
        return e;
    }
    // Opening a directory read-only succeeds on Linux, so it is turned away here, judged by the
    // open descriptor rather than the path.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(std::make_error_code(std::errc::is_a_directory).message());
    }
    std::string out;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal arrived before any data; nothing is lost by reading again.
            if (errno == EINTR) continue;
            auto e = error();
            ::close(fd);
            return e;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace ketterly
