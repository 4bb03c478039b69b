/*
 * Normalizes by text alone when recording and when looking up: /a/x/../b matches /a/b, but
 * symbolic links are not resolved.
 */
#include "context/chosen_paths.hpp"

namespace ketterly {

void ChosenPaths::remember(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    paths_.insert(path.lexically_normal());
}

bool ChosenPaths::contains(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    return paths_.count(path.lexically_normal()) != 0;
}

}  // namespace ketterly
