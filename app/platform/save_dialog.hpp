#pragma once
// The save dialog as every command that saves through one asks it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "context/app_context.hpp"

namespace ketterly {

// Shows the shell's save dialog and blocks the calling worker until the user
// answers. None when the dialog ends without a path: a cancel, or no shell
// services at all; a dialog that could not be shown fails with its sentence.
Result<std::optional<std::filesystem::path>> ask_save_path(const AppHandle& app, const std::string& title,
                                                           const std::string& default_file_name,
                                                           const std::string& filter_name,
                                                           const std::vector<std::string>& extensions,
                                                           const std::optional<std::filesystem::path>& start_folder);

}  // namespace ketterly
