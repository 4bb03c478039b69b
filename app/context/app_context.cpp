/*
 * Keeps the running studies' tokens, the unsaved flag's writes and the pending link behind one
 * mutex each. A caller reads a counter first, stops() or unsaved_reports(), and hands it back
 * later; the later call compares it under the lock to learn whether a stop or a report came in
 * between.
 */
#include "context/app_context.hpp"

namespace ketterly {

RunningStudies::Entry RunningStudies::enter(CancelToken token, std::uint64_t stops_when_asked) {
    std::lock_guard lock(mutex_);
    // With stops_ at 3, a study asked for at 2 is cancelled here and one asked for at 3 is not.
    if (stops_ > stops_when_asked) token.cancel();
    const std::uint64_t id = next_id_++;
    tokens_.emplace_back(id, std::move(token));
    return Entry(this, id);
}

size_t RunningStudies::cancel_all() {
    std::lock_guard lock(mutex_);
    ++stops_;
    for (const auto& [id, token] : tokens_) token.cancel();
    return tokens_.size();
}

std::uint64_t RunningStudies::stops() const {
    std::lock_guard lock(mutex_);
    return stops_;
}

size_t RunningStudies::count() const {
    std::lock_guard lock(mutex_);
    return tokens_.size();
}

void RunningStudies::leave(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(tokens_, [id](const auto& entry) { return entry.first == id; });
}

void AppState::set_unsaved(bool dirty) {
    std::lock_guard lock(unsaved_mutex_);
    ++unsaved_reports_;
    unsaved_changes.store(dirty);
}

std::uint64_t AppState::unsaved_reports() const {
    std::lock_guard lock(unsaved_mutex_);
    return unsaved_reports_;
}

bool AppState::clear_unsaved_since(std::uint64_t reports) {
    std::lock_guard lock(unsaved_mutex_);
    if (unsaved_reports_ != reports) return false;
    unsaved_changes.store(false);
    return true;
}

void AppState::store_link(std::string design_id) {
    std::lock_guard lock(link_mutex_);
    pending_link_ = std::move(design_id);
}

std::optional<std::string> AppState::take_link() {
    std::lock_guard lock(link_mutex_);
    std::optional<std::string> taken;
    // The swap leaves pending_link_ empty; moving from it would leave an emptied string in place,
    // answered as another link.
    taken.swap(pending_link_);
    return taken;
}

}  // namespace ketterly
