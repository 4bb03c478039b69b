#pragma once
// The design library: the scan of the Motors folder that the listing, the
// index, saving, removal, the link lookup and the naming of the design a case
// suggestion is for share, and the shared index document the case and test
// programs read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/motor.hpp"
#include "design/saved.hpp"
#include "json/json.hpp"
#include "support/byte_budget.hpp"

namespace ketterly {

// The shared index beside the design files, written from them after every
// save, listing and removal for the case and test programs; Ketterly never
// reads it back.
inline constexpr std::string_view kLibraryIndexFormat = "brennock.motor-index";
inline constexpr std::string_view kLibraryIndexFile = "index.json";

// What the listing and the index keep of each text a design file gives (its
// name, its propellant's, its designation, its case's, the ids): at most this
// many characters; a longer text is cut there and ends in kShortenedMark.
inline constexpr std::size_t kListedTextChars = 256;
inline constexpr std::string_view kShortenedMark = "… (shortened)";
// The most core sections whose profile a design's index entry carries; a
// design with more is indexed without its `core_profile`.
inline constexpr std::size_t kMostIndexedSections = 1000;
// What one listing keeps of the library, as it holds its entries and their
// index entries: the newest designs that fit. The older design files are
// counted and not read, so many files, or one file linked under many names,
// never make a listing or its answer large.
inline constexpr std::uint64_t kMostListedDesignBytes = 16u << 20;

struct DesignEntry {
    std::string file;
    std::string path;
    std::string name;
    std::string propellant;
    std::uint64_t grains = 0;
    double od = 0.0;
    double length = 0.0;
    std::string designation;
    double total_impulse = 0.0;
    std::int64_t modified = 0;  // whole seconds since 1970
    std::optional<std::string> id;
    std::optional<std::uint32_t> revision;
    std::optional<std::string> propellant_id;
    std::optional<std::uint32_t> propellant_revision;
    std::optional<std::uint32_t> propellant_behind;
};

struct UnreadableDesign {
    std::string file;
    std::string reason;
};

struct SharedId {
    std::string id;
    std::vector<std::string> files;
};

struct DesignListing {
    std::filesystem::path folder;
    std::vector<DesignEntry> entries;         // newest first
    std::vector<UnreadableDesign> unreadable; // by file name, case-blind
    std::vector<SharedId> shared_ids;         // by id
    std::optional<std::string> index_error;
    // The design files left unread when the listing had kept all it keeps:
    // the oldest ones.
    std::size_t not_listed = 0;
    // The index entry of each listed design, newest first (not answered).
    std::vector<std::pair<std::string, OrderedJson>> index_entries;
};

// Reads the design files directly in `folder`, newest first, until the
// listing holds kMostListedDesignBytes. Never fails: a folder that cannot be
// listed gives an empty listing.
DesignListing scan_design_library(const std::filesystem::path& folder);
// The same, each file's size taken from `budget` before it is read: a file
// that does not fit is listed as unreadable, and no byte of it is read.
DesignListing scan_design_library(const std::filesystem::path& folder, ByteBudget& budget);

// The design a link or another program names by `id`: the newest entry that
// carries exactly that id, or none.
const DesignEntry* newest_design_with_id(const DesignListing& listing, std::string_view id);

// The path of the newest design file of `folder` that carries exactly `id`,
// or none. The files are read newest first, as the listing orders them, and
// the first that carries it answers; nothing of the others is kept, so every
// design of the folder is found however many the folder holds.
std::optional<std::filesystem::path> newest_design_file_with_id(const std::filesystem::path& folder,
                                                                std::string_view id);

// The text as the listing and the index keep it: whole up to
// kListedTextChars characters, else cut there and marked.
std::string listed_text(std::string_view text);

// Rescans and rewrites <folder>/index.json; the listing carries the warning
// when the index could not be written, and its index entries are spent on
// the index. A missing folder gives neither.
DesignListing write_motor_index(const std::filesystem::path& folder);

// One design's entry of the index, its texts as listed_text keeps them.
OrderedJson motor_index_entry(const std::string& file, const Motor& motor, const std::optional<Saved>& summary,
                              const std::string& modified_utc);

// YYYY-MM-DDTHH:MM:SSZ of a file time given as 100-ns ticks since 1601.
std::string modified_utc_text(std::int64_t ticks_since_1601);

// Whole seconds since 1970 of a file time (0 before 1970).
std::int64_t unix_seconds(std::filesystem::file_time_type time);

// The listing as `designs_list` answers it; `not_listed` is the sentence
// saying how many design files were left unread, or null.
OrderedJson write_design_listing(const DesignListing& listing);

// The core diameter along the grain stack: two points [z, d] per section.
OrderedJson core_profile(const std::vector<Grain>& grains);

}  // namespace ketterly
