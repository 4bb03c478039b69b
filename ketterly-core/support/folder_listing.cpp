/*
 * Turns one folder into a vector of names, link flags and kinds, sorted by name. The kind comes
 * from kind_of_entry, which follows links, and the two ListingRules flags decide which failures of
 * list_folder become errors. A single path can be judged by the same plain-file rule without a
 * listing.
 */
#include "support/folder_listing.hpp"

#include <algorithm>
#include <system_error>

namespace ketterly {

namespace fs = std::filesystem;

namespace {

Error unreadable_folder(const fs::path& folder, const std::error_code& ec) {
    return fail("Could not read " + folder.string() + ": " + ec.message() + ".");
}

// The kind of what the entry names. The entry's own type, cached by the
// listing, answers for anything but a link without another look at the disk.
EntryKind kind_of_entry(const fs::directory_entry& entry) {
    std::error_code ec;
    if (entry.is_regular_file(ec)) return EntryKind::regular_file;
    if (ec) return EntryKind::unknown;
    if (entry.is_directory(ec)) return EntryKind::folder;
    if (ec) return EntryKind::unknown;
    // A link to nothing, or one that loops, ends up unknown; a FIFO or device that does exist is
    // other.
    return entry.exists(ec) && !ec ? EntryKind::other : EntryKind::unknown;
}

}  // namespace

Result<std::vector<FolderEntry>> list_folder(const fs::path& folder, ListingRules rules) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) {
        if (rules.missing_is_empty && ec == std::errc::no_such_file_or_directory) return entries;
        return unreadable_folder(folder, ec);
    }
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        // Kept apart from ec, so that one entry's failure is not taken for a broken listing.
        std::error_code own_ec;
        const bool link = it->is_symlink(own_ec);
        if (own_ec) continue;
        entries.push_back({it->path().filename().string(), link, kind_of_entry(*it)});
    }
    // A failed increment can also end the loop by making the iterator equal to end, so ec is
    // looked at again here.
    if (ec && rules.broken_off_fails) return unreadable_folder(folder, ec);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

bool is_plain_file_at(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow a final link, so a link to a regular file answers false.
    return fs::symlink_status(path, ec).type() == fs::file_type::regular && !ec;
}

}  // namespace ketterly
