#pragma once
// The family's shared folder under the user's Documents folder and the
// subfolders this program reads and writes. Nothing here touches the disk.
#include <filesystem>
#include <optional>
#include <string>

#include "context/app_context.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr const char* kNoDocumentsFolder = "Could not find the Documents folder.";

// Documents/Brennock
Result<std::filesystem::path> shared_folder(const AppHandle& app);
// Documents/Brennock/Propellants
Result<std::filesystem::path> propellants_folder(const AppHandle& app);
// Documents/Brennock/Motors
Result<std::filesystem::path> motors_folder(const AppHandle& app);

// The folder joined with a name the program made itself.
std::filesystem::path join_owned_path(const std::filesystem::path& folder, std::string name);

// True when `name` is a plain file name to be joined to a folder: not empty,
// no separator, no drive or stream prefix (":"), no "..", not "." and no NUL.
// Names that come back from the page go through this before they reach a path.
bool is_plain_file_name(std::string_view name);

// The design file's name when the file lies directly in the Motors folder.
std::optional<std::string> library_design_file_name(const AppHandle& app,
                                                    const std::optional<std::filesystem::path>& design_path);

}  // namespace ketterly
