/*
 * Finds or makes the mutex of a path under the map's own lock, then waits for it outside that
 * lock, so a busy file does not hold up callers of others.
 */
#include "context/design_file_locks.hpp"

#include <system_error>

namespace ketterly {

std::unique_lock<std::mutex> DesignFileLocks::lock(const std::filesystem::path& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    const std::string key = ec ? path.lexically_normal().native() : canonical.native();
    std::mutex* file_mutex = nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto& slot = files_[key];
        if (!slot) slot = std::make_unique<std::mutex>();
        // Stays valid after the guard ends, because entries are never erased.
        file_mutex = slot.get();
    }
    return std::unique_lock<std::mutex>(*file_mutex);
}

}  // namespace ketterly
