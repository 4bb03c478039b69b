#pragma once
// A sibling program at its worst, for the tests of readers of shared folders:
// a thread that swaps two names of one folder tree back and forth with
// renameat2(RENAME_EXCHANGE), each swap one atomic step, so that a reader
// that judges a path and then opens it again finds the other file there.
#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <thread>

namespace ketterly::test_support {

class LinkSwapper {
public:
    // Swaps `a` and `b` until stopped or `most_swaps` swaps are made.
    LinkSwapper(std::filesystem::path a, std::filesystem::path b, std::size_t most_swaps = 2'000'000)
        : a_(std::move(a)), b_(std::move(b)), most_(most_swaps), thread_([this] { run(); }) {}
    ~LinkSwapper() { stop(); }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

    // Stops swapping and leaves the names as they were at the start; answers
    // the number of swaps made.
    std::size_t stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (swaps_ % 2 == 1 && ::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) == 0) ++swaps_;
        return swaps_;
    }

private:
    void run() {
        while (!stopping_ && swaps_ < most_) {
            if (::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) != 0) break;
            ++swaps_;
        }
    }

    std::filesystem::path a_, b_;
    std::size_t most_;
    std::atomic<bool> stopping_{false};
    std::size_t swaps_ = 0;  // written by the thread only until it is joined
    std::thread thread_;
};

}  // namespace ketterly::test_support
