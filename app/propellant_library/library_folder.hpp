#pragma once
// The propellant library: Documents/Brennock/Propellants, one propellant
// document (.bkprop) per propellant, filed under the propellant's own name.
// Ombrant publishes into it and Ketterly files into it when asked, so every
// file is told apart by its publisher, and Ketterly replaces or removes only
// files it added itself. Nothing is kept between calls: each operation reads
// the folder afresh.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "context/app_context.hpp"
#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "propellant/propellant_document.hpp"
#include "support/result.hpp"

namespace ketterly {

// One readable propellant file.
struct LibraryEntry {
    Propellant propellant;
    std::string file;  // the file name as page text
    std::string generator;
    std::optional<std::string> caution;  // erosive data of a newer schema than this program knows
    std::uint64_t modified = 0;          // last write, whole seconds since 1970 (0 before)
    bool ombrant = false;                // published by Ombrant
};

// A propellant file that could not be read, with what its header told.
struct UnreadableLibraryFile {
    std::string file;
    std::string reason;  // a sentence naming the file and what to do, then the reader's detail
    std::optional<std::string> id;
    std::optional<std::string> name;
};

struct LibraryListing {
    std::string folder;  // page text
    std::vector<LibraryEntry> entries;             // by lower-cased name, then file name
    std::vector<UnreadableLibraryFile> unreadable;  // by file name
    // Files left for want of room in the listing's budget, named by its last
    // unreadable entry: a propellant not found may be among them.
    std::size_t not_listed = 0;
};

// What stands at a path in the library, for replacing and removing.
struct LibraryAbsent {};
struct LibraryAddedHere {
    PropellantHeader header;
};
struct LibraryPublishedByOmbrant {
    PropellantHeader header;
};
struct LibraryRefused {
    std::string reason;  // set after "because" in a sentence
};
using LibraryFileState = std::variant<LibraryAbsent, LibraryAddedHere, LibraryPublishedByOmbrant, LibraryRefused>;

// Lists the propellant files directly in `folder`. A folder that cannot be
// opened gives two empty lists; anything but a regular file of at most the
// document cap (a FIFO, a device, a huge file) is named unreadable, never read.
// What is kept of each file costs one ListingBudget: the files left for want
// of room are named last by one unreadable entry, the first of them, with a
// sentence naming the first few and counting the rest.
LibraryListing list_propellant_library(const std::filesystem::path& folder);

// The library of the running program, or an empty listing when there is no
// Documents folder.
LibraryListing propellant_library_or_empty(const AppHandle& app);

// True when the generator names Ombrant, or the id carries Ombrant's "bkp_" prefix.
bool published_by_ombrant(std::string_view generator, const std::optional<std::string>& id);

// The file name a propellant of that name is filed under: format characters
// (zero-width, bidirectional controls) dropped, trimmed, reserved and control
// characters made "_", trailing dots and spaces removed, any ".."
// left broken up (so that removal never refuses a file Ketterly filed),
// "Propellant" when nothing is left, then ".bkprop".
std::string library_file_name(std::string_view name);

// True when the text holds two dots in a row anywhere.
bool contains_dot_dot(std::string_view text);

// The replacement rule for the file at `path`.
LibraryFileState check_library_removal(const std::filesystem::path& path);

// Files the propellant in `folder` (created when missing) under its library
// file name, with `generator` in the document. Answers the file name. A new
// file is created without replacing anything: a file another program puts
// there meanwhile stays, and is refused as any file found there would be.
// `before_filing` runs between the check of the name and the filing (tests
// put another program's file there).
Result<std::string> add_to_library(const std::filesystem::path& folder, const Propellant& propellant,
                                   std::string_view generator, const std::function<void()>& before_filing = {});

// Removes `file` (as the page sent it) from the library `folder` when Ketterly
// added it. The file is first moved aside to a name of its own and checked
// there, so that only the file checked is ever deleted. `after_check` runs
// between the first check and the move (tests put another file there).
Status remove_from_library(const std::filesystem::path& folder, std::string_view file,
                           const std::function<void()>& after_check = {});

// The listing as the page receives it: compact JSON text.
std::string write_library_listing(const LibraryListing& listing);

}  // namespace ketterly
