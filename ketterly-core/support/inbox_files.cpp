/*
 * Picks the waiting items out of a folder listing by three tests in turn: the name, the kind of
 * the entry, and the size. The order is the one list_folder gives, since entries are only dropped
 * and never moved.
 */
#include "support/inbox_files.hpp"

#include <system_error>

#include "support/file_name_parts.hpp"
#include "support/folder_listing.hpp"

namespace ketterly::exchange {

namespace fs = std::filesystem;

std::string_view InboxFile::id() const { return file_stem(file_name); }

std::optional<std::string> inbox_item_id(std::string_view file_name) {
    if (!has_extension(file_name, "json")) return std::nullopt;
    return std::string(file_stem(file_name));
}

Result<std::vector<InboxFile>> inbox_files(const fs::path& folder, std::uint64_t limit) {
    std::vector<InboxFile> files;
    auto entries = list_folder(folder, {.missing_is_empty = true, .broken_off_fails = true});
    if (!entries) return std::move(entries).take_error();
    for (const FolderEntry& entry : *entries) {
        if (!inbox_item_id(entry.name)) continue;
        // The entry itself, never what a symbolic link points to.
        if (!entry.is_plain_file()) continue;
        if (limit != kAnySize) {
            std::error_code size_ec;
            // Asked only of entries that passed the cheaper tests, and not at all under kAnySize.
            // A file that vanished since the listing fails here and is passed over; one of exactly
            // the limit is kept.
            const std::uintmax_t size = fs::file_size(folder / entry.name, size_ec);
            if (size_ec || size > limit) continue;
        }
        files.push_back(InboxFile{entry.name});
    }
    return files;
}

}  // namespace ketterly::exchange
