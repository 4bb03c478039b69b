/*
 * Builds the save dialog's request with a single file filter, asks the platform for a path, and
 * records a chosen path before handing it back.
 */
#include "platform/save_dialog.hpp"

#include "files/page_paths.hpp"
#include "platform/platform.hpp"

namespace ketterly {

Result<std::optional<std::filesystem::path>> ask_save_path(const AppHandle& app, const std::string& title,
                                                           const std::string& default_file_name,
                                                           const std::string& filter_name,
                                                           const std::vector<std::string>& extensions,
                                                           const std::optional<std::filesystem::path>& start_folder) {
    if (!app.platform) return std::optional<std::filesystem::path>{};
    platform::SaveDialog dialog;
    dialog.title = title;
    dialog.filters = {{filter_name, extensions}};
    dialog.folder = start_folder;
    dialog.file_name = default_file_name;
    auto answer = app.platform->ask_save_path(dialog);
    // The failure test has to come first, because a failed result holds no optional to look into.
    // Failures and cancels leave unchanged and never reach remember_chosen_path.
    if (!answer || !*answer) return answer;
    remember_chosen_path(app, **answer);
    return answer;
}

}  // namespace ketterly
