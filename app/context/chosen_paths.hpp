#pragma once
// The files the user picked in a dialog (or opened that way) during this run.
// A path the page sends back is trusted only when it is one of these or lies
// in the design library; the page itself never widens the set.
#include <filesystem>
#include <mutex>
#include <set>

namespace ketterly {

class ChosenPaths {
public:
    // Records a path a dialog answered (kept in its lexically normal form).
    void remember(const std::filesystem::path& path);
    // True when `path` was recorded, compared in lexically normal form.
    bool contains(const std::filesystem::path& path) const;

private:
    mutable std::mutex mutex_;
    std::set<std::filesystem::path> paths_;
};

}  // namespace ketterly
