/*
 * Derives the shared folders from the handle's documents_folder and judges names and paths against
 * them as text. The Propellants and Motors lookups both build on shared_folder() and pass its
 * error on unchanged, so callers see one message when Documents cannot be found.
 */
#include "files/shared_folders.hpp"

#include "support/exchange_folders.hpp"

namespace ketterly {

Result<std::filesystem::path> shared_folder(const AppHandle& app) {
    // An empty std::function would throw when called, so it is checked first.
    if (!app.documents_folder) return fail(kNoDocumentsFolder);
    auto documents = app.documents_folder();
    if (!documents || documents->empty()) return fail(kNoDocumentsFolder);
    return *documents / exchange::kSharedFolder;
}

Result<std::filesystem::path> propellants_folder(const AppHandle& app) {
    auto shared = shared_folder(app);
    if (!shared) return shared;
    return exchange::subfolder(*shared, exchange::kPropellants);
}

Result<std::filesystem::path> motors_folder(const AppHandle& app) {
    auto shared = shared_folder(app);
    if (!shared) return shared;
    return exchange::subfolder(*shared, exchange::kMotors);
}

std::filesystem::path join_owned_path(const std::filesystem::path& folder, std::string name) {
    return folder / std::move(name);
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 4 makes the closing NUL part of the searched set.
    if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return false;
    // Refuses ".." anywhere, so "a..b.kty" fails too.
    return name.find("..") == std::string_view::npos;
}

std::optional<std::string> library_design_file_name(const AppHandle& app,
                                                    const std::optional<std::filesystem::path>& design_path) {
    if (!design_path) return std::nullopt;
    auto motors = motors_folder(app);
    if (!motors) return std::nullopt;
    // Exact text comparison: "Motors/sub/A.kty" has the parent "Motors/sub" and gives nullopt.
    if (design_path->parent_path().native() != motors->native()) return std::nullopt;
    if (!design_path->has_filename()) return std::nullopt;
    return design_path->filename().string();
}

}  // namespace ketterly
