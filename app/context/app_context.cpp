#include "context/app_context.hpp"

namespace ketterly {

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
    taken.swap(pending_link_);
    return taken;
}

}  // namespace ketterly
