#pragma once
// The one way Ketterly lists a folder: its entries sorted by name (bytes),
// each with what it is, so that every reader of a folder treats links,
// devices and vanished entries alike and sees the same order on every
// computer. Which entries a reader takes (by name, by kind) stays with it.
#include <filesystem>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace ketterly {

// What an entry names, symbolic links followed.
enum class EntryKind {
    regular_file,
    folder,
    other,    // a FIFO, a device, a socket
    unknown,  // a link that names nothing, or whose target cannot be looked at
};

// Only the name: a folder of a million entries is listed in the memory of
// their names, and a caller joins the folder to the few it opens.
struct FolderEntry {
    std::string name;            // the file name's bytes
    bool link = false;           // the entry itself is a symbolic link
    EntryKind kind = EntryKind::unknown;

    // A regular file that is not reached through a link.
    bool is_plain_file() const { return !link && kind == EntryKind::regular_file; }
};

// True when `path` names a regular file that is not itself a symbolic link,
// as FolderEntry::is_plain_file judges an entry of a listing.
bool is_plain_file_at(const std::filesystem::path& path);

// How the callers that differ want a folder's absence and a broken listing.
struct ListingRules {
    // A folder that does not exist lists as empty rather than as an error.
    bool missing_is_empty = false;
    // A listing that breaks off part way is an error rather than the entries
    // read before the break.
    bool broken_off_fails = false;
};

// The entries of `folder` (not of its subfolders), sorted by name. An entry
// whose own kind cannot be told is passed over. A folder that cannot be
// opened gives "Could not read <folder>: <the system's reason>."
Result<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder, ListingRules rules = {});

}  // namespace ketterly
