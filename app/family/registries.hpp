#pragma once
// Publishing the registries the family reads instead of hard-coding them: the
// erosive method registry (eb-methods.json), the erosive field registry
// (eb-fields.json) and the reference-motor registry (eb-reference-motors.json),
// written into the family's shared folder itself. Registries published by a
// newer version of this program are never replaced by an older one, though a
// missing file is written again; an unchanged registry is not rewritten.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "family/presence.hpp"

namespace ketterly::platform {

struct RegistryDocument {
    std::string_view file_name;
    std::string text;
};

// The documents this version publishes, in the order they are written.
std::vector<RegistryDocument> registry_documents();

// Whether this version may replace published registries, given this
// program's previous presence record: yes unless a newer version published.
bool may_replace_registries(const std::optional<Presence>& previous);

// Writes `text` to folder/name when the file is missing or unreadable, or
// when it holds other bytes and `may_write`. Answers the path, written or not.
Result<std::filesystem::path> write_registry_file(const std::filesystem::path& folder, bool may_write,
                                                  std::string_view name, std::string_view text);

// Publishes every registry document; answers their paths in document order
// (eb-methods.json first, then eb-fields.json), or the first failure (files of
// earlier documents stay written, later ones are not tried).
Result<std::vector<std::filesystem::path>> publish_registries(const AppHandle& app);

}  // namespace ketterly::platform
