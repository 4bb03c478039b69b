#pragma once
// Publishing the registries the family reads instead of hard-coding them: the
// erosive field registry (eb-fields.json) and the reference-motor registry
// (eb-reference-motors.json), written into the family's shared folder itself.
// A registry published by a newer version of this program is never replaced
// by an older one; an unchanged registry is not rewritten.
//
// The erosive method registry (eb-methods.json) joins them once the method
// descriptors are part of the program; until then it is not written, so that
// no reader takes an incomplete list of methods for the real one.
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

// Writes `text` to folder/name unless the file already holds exactly these
// bytes, or holds others and `may_write` is false (a newer version's file
// stays). A missing or unreadable file is always written. Answers the path.
Result<std::filesystem::path> write_registry_file(const std::filesystem::path& folder, bool may_write,
                                                  std::string_view name, std::string_view text);

// Publishes every registry document; answers the paths, or the first failure
// (files of earlier documents stay written, later ones are not tried).
Result<std::vector<std::filesystem::path>> publish_registries(const AppHandle& app);

}  // namespace ketterly::platform
