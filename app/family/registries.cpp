#include "family/registries.hpp"

#include <system_error>

#include "eb/fields.hpp"
#include "eb/method_registry.hpp"
#include "files/atomic_write.hpp"
#include "files/read_file.hpp"
#include "files/shared_folders.hpp"
#include "reference/reference_designs.hpp"
#include "support/version.hpp"

namespace ketterly::platform {

namespace fs = std::filesystem;

std::vector<RegistryDocument> registry_documents() {
    std::vector<RegistryDocument> documents;
    documents.push_back({"eb-methods.json", write_method_registry()});
    documents.push_back({"eb-fields.json", write_field_registry()});
    documents.push_back({"eb-reference-motors.json", write_reference_registry()});
    return documents;
}

bool may_replace_registries(const std::optional<Presence>& previous) {
    auto published_by = presence_registries_version(previous);
    return !published_by || parse_version(kAppVersion) >= parse_version(*published_by);
}

Result<fs::path> write_registry_file(const fs::path& folder, bool may_write, std::string_view name,
                                     std::string_view text) {
    const fs::path path = folder / name;
    if (auto present = read_whole_file(path)) {
        // Same bytes: nothing to do, and the file keeps its modification time.
        if (*present == text) return path;
        // A newer version's file stays.
        if (!may_write) return path;
    }
    // A missing or unreadable file is always written, even beside a newer
    // version's others: readers are better served by this version's file
    // than by none.
    KETTERLY_TRY(write_file_atomic(path, text));
    return path;
}

Result<std::vector<fs::path>> publish_registries(const AppHandle& app) {
    auto shared = shared_folder(app);
    if (!shared) return std::move(shared).take_error();
    KETTERLY_TRY(create_folder(*shared));

    const bool may_write = may_replace_registries(read_sibling_presence(*shared, kAppName).record);

    std::vector<fs::path> paths;
    for (const RegistryDocument& document : registry_documents()) {
        auto path = write_registry_file(*shared, may_write, document.file_name, document.text);
        if (!path) return std::move(path).take_error();
        paths.push_back(std::move(*path));
    }
    return paths;
}

}  // namespace ketterly::platform
