#pragma once
// The files of one folder that are opened while a test watches it, as the
// system reports them (Linux inotify), so that a test can tell that a file was
// left unread, or read once however often it was needed.
#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace ketterly::test_support {

class FolderOpens {
public:
    explicit FolderOpens(const std::filesystem::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) watch_ = inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
    }
    ~FolderOpens() {
        if (fd_ >= 0) close(fd_);
    }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    // False when the system would not watch the folder.
    bool watching() const { return fd_ >= 0 && watch_ >= 0; }

    // The names opened since the watch began or since the last call, in the
    // order they were opened; the folder itself, opened to be listed, is ".".
    // The system reports an open before the call that made it returns, so
    // nothing is waited for.
    std::vector<std::string> take() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                names.push_back(event->len ? std::string(event->name) : std::string("."));
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int fd_;
    int watch_ = -1;
};

}  // namespace ketterly::test_support
