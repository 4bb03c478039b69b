#pragma once
// Listing what waits in an inbox of the family's exchange folder: the one
// lister every inbox reader uses, so that all of them take the same files
// in the same order.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/read_file.hpp"
#include "support/result.hpp"

namespace ketterly::exchange {

// One "*.json" regular file of an inbox, before it is read: its name only,
// so that an inbox of a million files is listed in the memory of their names.
struct InboxFile {
    std::string file_name;  // as it stands in the folder, to read, claim or file it by

    std::string_view id() const;  // the file name without ".json"
};

// The id of an item file "<id>.json" (the extension in any letter case), or
// nothing for any other name; ".json" alone names no item.
std::optional<std::string> inbox_item_id(std::string_view file_name);

// No size limit at listing, for a reader that names a file too large to read
// rather than passing it over.
inline constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max();

// The items waiting in `folder`: its regular files whose names end in
// ".json" (any letter case) after a non-empty id and that are at most
// `limit` bytes, sorted by name (bytes). Symbolic links, folders, FIFOs and
// the like, other names and larger files are passed over. A missing folder
// holds nothing; a folder that cannot be read is "Could not read <folder>:
// <error>".
Result<std::vector<InboxFile>> inbox_files(const std::filesystem::path& folder,
                                           std::uint64_t limit = kMaxDocumentBytes);

}  // namespace ketterly::exchange
