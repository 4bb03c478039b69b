/*
 * Turns a folder of design files into a listing for the page and a JSON index for other programs.
 * A scan sorts the folder's .kty files newest first, then reads them one by one, building a
 * listing entry and an index entry from each design until the room for kept bytes runs out.
 * write_motor_index runs that scan, moves the index entries into index.json and returns the rest,
 * which write_design_listing turns into the answer. Lookups by id either search a finished listing
 * or read the folder themselves, in the same newest-first order.
 */
#include "library/design_listing.hpp"

#include <algorithm>
#include <chrono>
#include <map>

#include "design/case_ref_json.hpp"
#include "design/design_file.hpp"
#include "files/atomic_write.hpp"
#include "files/file_names.hpp"
#include "files/page_paths.hpp"
#include "files/read_file.hpp"
#include "json/write.hpp"
#include "support/folder_listing.hpp"
#include "support/name_order.hpp"
#include "support/text.hpp"
#include "support/utc_time.hpp"
#include "support/version.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// Ticks of 100 ns between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kTicksTo1970 = 116444736000000000;

// Why a design file could not be read at all, from the reader's failure.
std::string unreadable_file_reason(const std::string& error) {
    // The file reader reports failures as text, so the known cases are told apart by comparing
    // whole messages. Any other wording falls through to the last line, which quotes it.
    if (error == kNotRegularFileText) return "It is not a regular file (a pipe, a device or a folder), so Ketterly does not read it.";
    if (error == too_large_file_text(kMaxDesignFileBytes))
        return "It is over 8 MiB, far larger than any design, so Ketterly does not read it.";
    if (error == kPastBudgetText)
        return "Ketterly did not read it: the design files read before it took what Ketterly reads at once.";
    return "The file could not be opened (" + error + ").";
}

}  // namespace

std::int64_t unix_seconds(fs::file_time_type time) {
    auto sys = std::chrono::file_clock::to_sys(time);
    // floor rounds down for negative times too: half a second before 1970 gives -1, which the next
    // line turns into 0.
    auto secs = std::chrono::floor<std::chrono::seconds>(sys.time_since_epoch()).count();
    return secs < 0 ? 0 : secs;
}

std::string modified_utc_text(std::int64_t ticks_since_1601) {
    std::int64_t since_1970 = ticks_since_1601 - kTicksTo1970;
    // Ten million ticks make a second and the division drops the rest: 116444736019999999 is
    // 19999999 ticks past 1970, so 1 second. Earlier times are clamped before the cast, because a
    // negative count would wrap to a huge unsigned one.
    std::uint64_t seconds = since_1970 < 0 ? 0 : static_cast<std::uint64_t>(since_1970 / 10000000);
    return utc_text_from_unix_seconds(seconds) + "Z";
}

OrderedJson core_profile(const std::vector<Grain>& grains) {
    OrderedJson points = OrderedJson::array();
    double grain_start = 0.0;
    for (const auto& g : grains) {
        // z walks the sections from the start of their grain. A first grain of length 100 with
        // straight sections of 60 and 40 and cores of 20 and 30 gives [0, 20], [60, 20], [60, 30],
        // [100, 30], so a step in the core shows as two points at the same z.
        double z = grain_start;
        for (const auto& s : g.sections) {
            const bool solid = s.kind == CoreShape::solid;
            const double start_d = solid ? 0.0 : s.start.core_d;
            // A section without an end shape keeps its start diameter, which makes a straight
            // core. A solid one has diameter 0 at both ends.
            const double end_d = solid ? 0.0 : (s.end ? s.end->core_d : s.start.core_d);
            points.push_back(OrderedJson::array({z, start_d}));
            z += s.length;
            points.push_back(OrderedJson::array({z, end_d}));
        }
        // The next grain starts after g.length, whatever the section lengths add up to, so a
        // mismatch inside one grain does not shift the grains behind it.
        grain_start += g.length;
    }
    return points;
}

std::string listed_text(std::string_view text) { return text_excerpt(text, kListedTextChars, kShortenedMark); }

namespace {

// Counts without building anything, so that motor_index_entry can decide before core_profile would
// make two points for each section.
std::size_t section_count(const std::vector<Grain>& grains) {
    std::size_t sections = 0;
    for (const Grain& g : grains) sections += g.sections.size();
    return sections;
}

}  // namespace

// Ids, revisions and the case leave their key out when the motor has none. Results that come from
// the summary keep their key: without a summary the designation is empty, the total impulse 0 and
// the others null.
OrderedJson motor_index_entry(const std::string& file, const Motor& motor, const std::optional<Saved>& summary,
                              const std::string& modified_utc) {
    OrderedJson e = OrderedJson::object();
    e["file"] = page_text_of_path(file);
    if (motor.id) e["id"] = listed_text(*motor.id);
    if (motor.revision) e["revision"] = *motor.revision;
    e["name"] = listed_text(motor.name);
    e["modified_utc"] = modified_utc;
    OrderedJson propellant = OrderedJson::object();
    propellant["name"] = listed_text(motor.propellant.name);
    if (motor.propellant.id) propellant["id"] = listed_text(*motor.propellant.id);
    if (motor.propellant.revision) propellant["revision"] = *motor.propellant.revision;
    e["propellant"] = std::move(propellant);
    if (motor.case_ref) {
        // Works on a copy because the motor is const and keeps its full texts; only the index gets
        // the shortened ones.
        CaseRef ref = *motor.case_ref;
        ref.id = listed_text(ref.id);
        ref.name = listed_text(ref.name);
        e["case"] = write_case_ref(ref);
    }
    e["designation"] = summary ? listed_text(summary->designation) : std::string();
    e["total_impulse"] = summary ? summary->total_impulse : 0.0;
    e["burn_time"] = summary ? or_null(summary->burn_time) : OrderedJson(nullptr);
    e["avg_thrust"] = summary ? or_null(summary->avg_thrust) : OrderedJson(nullptr);
    const std::optional<double> peak = summary ? summary->peak_pressure : std::nullopt;
    e["peak_pressure"] = or_null(peak);
    // The gauge value is the peak less the motor's own ambient pressure: a peak of 5000000 with an
    // ambient of 100000 gives 4900000. Without a peak it is null, not a negative ambient pressure.
    e["peak_pressure_gauge"] =
        peak ? OrderedJson(*peak - motor.limits.ambient_pressure) : OrderedJson(nullptr);
    e["peak_mass_flux"] = summary ? or_null(summary->peak_flux) : OrderedJson(nullptr);
    e["grains"] = motor.grains.size();
    // The widest grain sets the diameter while the lengths add up: grains 75 wide and 100 long,
    // and 70 wide and 120 long, give 75 and 220. A motor without grains gives 0 for both.
    double od = 0.0, stack = 0.0;
    for (const auto& g : motor.grains) {
        od = std::max(od, g.od);
        stack += g.length;
    }
    e["grain_od"] = od;
    e["stack_length"] = stack;
    // A throat diameter kept in the summary wins over the nozzle's own, which serves when there is
    // no summary or it carries none.
    e["throat_d"] = summary && summary->throat_d ? *summary->throat_d : motor.nozzle.throat_d;
    e["exit_d"] = motor.nozzle.exit_d;
    // No motor has a thousand core sections; a file that claims so would
    // make every copy of it in the index as large as the file.
    if (section_count(motor.grains) <= kMostIndexedSections) e["core_profile"] = core_profile(motor.grains);
    return e;
}

namespace {

// What a reason quoted from the design reader may run to in the listing.
constexpr std::size_t kListedReasonChars = 400;

// A design file of the folder and its last-write time, none when that
// cannot be read.
struct DesignFileAt {
    // Points into the entries given to design_files_newest_first, so that vector must outlive this
    // and stay unchanged meanwhile.
    const FolderEntry* entry = nullptr;
    std::optional<fs::file_time_type> written;
    std::int64_t modified = 0;  // whole seconds since 1970
};

// The folder's design files newest first, by whole seconds; equal times keep
// the folder's order. Only the folder is looked at: no file is opened.
std::vector<DesignFileAt> design_files_newest_first(const fs::path& folder, const std::vector<FolderEntry>& entries) {
    std::vector<DesignFileAt> files;
    for (const FolderEntry& entry : entries) {
        if (!has_extension(entry.name, "kty")) continue;
        std::error_code ec;
        const auto written = fs::last_write_time(folder / entry.name, ec);
        // A file whose time cannot be read is kept with time 0. It sorts among the oldest, so it
        // is among the first left out when room runs short, but it is still read when there is
        // room.
        if (ec) files.push_back({&entry, std::nullopt, 0});
        else files.push_back({&entry, written, unix_seconds(written)});
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const DesignFileAt& a, const DesignFileAt& b) { return a.modified > b.modified; });
    return files;
}

// The design in one file, or the sentence saying why it could not be read.
Result<DesignFile> read_library_design(const fs::path& folder, const FolderEntry& entry, ByteBudget* budget) {
    const fs::path path = folder / entry.name;
    // Without a budget the reads share no common limit; the cap on a single file holds either way.
    auto bytes = budget ? read_whole_file(path, *budget, kMaxDesignFileBytes)
                        : read_whole_file(path, kMaxDesignFileBytes);
    // Only failures to read the file are reworded here. A failure to understand its bytes keeps
    // the design reader's own message.
    if (!bytes) return fail(unreadable_file_reason(bytes.error()));
    return read_design_file(*bytes);
}

std::string modified_utc_of(const std::optional<fs::file_time_type>& written) {
    const auto since_1970 = written ? std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::file_clock::to_sys(*written).time_since_epoch())
                                    : std::chrono::nanoseconds(0);
    // Goes by way of ticks since 1601 because modified_utc_text takes those, and 100 ns make one
    // tick. A missing time leaves just the offset, which comes out as 1970-01-01T00:00:00Z.
    return modified_utc_text(kTicksTo1970 + since_1970.count() / 100);
}

DesignEntry design_entry(const fs::path& folder, const DesignFileAt& at, const DesignFile& design) {
    const Motor& motor = design.motor;
    const std::string& file = at.entry->name;
    DesignEntry d;
    d.file = file;
    d.path = (folder / file).string();
    // A blank motor name falls back to the file's stem, so the listing has something to show. The
    // index entry does not do this and carries the name as the design gives it.
    d.name = listed_text(is_blank(motor.name) ? file_stem(file) : std::string_view(motor.name));
    d.propellant = listed_text(motor.propellant.name);
    d.grains = motor.grains.size();
    for (const auto& g : motor.grains) {
        d.od = std::max(d.od, g.od);
        d.length += g.length;
    }
    d.designation = design.summary ? listed_text(design.summary->designation) : std::string();
    d.total_impulse = design.summary ? design.summary->total_impulse : 0.0;
    d.modified = at.modified;
    if (motor.id) d.id = listed_text(*motor.id);
    d.revision = motor.revision;
    if (motor.propellant.id) d.propellant_id = listed_text(*motor.propellant.id);
    d.propellant_revision = motor.propellant.revision;
    // propellant_behind stays unset here, so it is answered as null unless a caller fills it in
    // after the scan.
    return d;
}

// What the listing holds for an entry, its index entry and its place in the
// answer: a little for the numbers and keys, its texts, and each point of
// the core profile as JSON holds it.
std::uint64_t kept_bytes(const DesignEntry& d, const OrderedJson& index) {
    const std::uint64_t texts = d.file.size() + d.path.size() + d.name.size() + d.propellant.size() +
                                d.designation.size() + d.id.value_or("").size() + d.propellant_id.value_or("").size();
    const auto profile = index.find("core_profile");
    // The profile is absent when the design has more than kMostIndexedSections core sections, and
    // then adds nothing.
    const std::uint64_t points = profile == index.end() ? 0 : profile->size();
    // An estimate, not a measurement: texts of 200 bytes in all and a profile of 10 points count
    // as 4096 + 600 + 1600 = 6296, so 2664 such designs fit in kMostListedDesignBytes.
    return 4096 + 3 * texts + 160 * points;
}

// Unreadable files are charged as well, so a folder full of them reaches the limit too instead of
// growing the listing without end.
std::uint64_t kept_bytes(const UnreadableDesign& u) { return 256 + 2 * (u.file.size() + u.reason.size()); }

// The scan, its reads within `budget` when there is one.
DesignListing scan(const fs::path& folder, ByteBudget* budget) {
    DesignListing listing;
    listing.folder = folder;
    auto entries = list_folder(folder);
    if (!entries) return listing;
    const std::vector<DesignFileAt> files = design_files_newest_first(folder, *entries);
    // Two limits work side by side: `budget` bounds the bytes read from files, `kept` what the
    // listing holds. A file that does not fit the first is listed as unreadable and the scan goes
    // on; one that does not fit the second ends the scan.
    ByteBudget kept(kMostListedDesignBytes);
    // Declared outside the loop because its value is needed after a break. With 10 files and a
    // break at index 7, not_listed becomes 3, which includes the file that did not fit.
    std::size_t read = 0;
    for (; read < files.size(); ++read) {
        const DesignFileAt& at = files[read];
        const std::string& file = at.entry->name;
        auto design = read_library_design(folder, *at.entry, budget);
        if (!design) {
            UnreadableDesign u{file, text_excerpt(design.error(), kListedReasonChars)};
            if (!take_bytes(kept, kept_bytes(u))) break;
            listing.unreadable.push_back(std::move(u));
            continue;
        }
        DesignEntry d = design_entry(folder, at, *design);
        OrderedJson index = motor_index_entry(file, design->motor, design->summary, modified_utc_of(at.written));
        // Charged before either vector grows, so entries and index_entries stay in step, one of
        // each for every listed design.
        if (!take_bytes(kept, kept_bytes(d, index))) break;
        listing.index_entries.emplace_back(file, std::move(index));
        listing.entries.push_back(std::move(d));
    }
    // The files were read newest first, so the entries stand in that order
    // and what is left unread is the oldest.
    listing.not_listed = files.size() - read;

    std::stable_sort(listing.unreadable.begin(), listing.unreadable.end(),
                     [](const UnreadableDesign& a, const UnreadableDesign& b) {
                         return case_blind_less(a.file, b.file);
                     });
    // The map puts the shared ids in order of id, and the files under each id stay newest first
    // because the entries are walked in that order.
    std::map<std::string, std::vector<std::string>> by_id;
    for (const auto& e : listing.entries)
        if (e.id) by_id[*e.id].push_back(e.file);
    // An id counts as shared from two files on. The map is discarded afterwards, so its file lists
    // are moved out instead of copied.
    for (auto& [id, files] : by_id)
        if (files.size() > 1) listing.shared_ids.push_back({id, std::move(files)});
    return listing;
}

// "The 3 oldest design files …", or none when every file was read.
std::optional<std::string> not_listed_text(std::size_t files) {
    if (files == 0) return std::nullopt;
    if (files == 1)
        return std::string(
            "The oldest design file in the library is not listed here, nor in the index Wendle and Tamsel read: the "
            "library holds more than Ketterly lists at once. It still opens with Browse for a file…, and Wendle's "
            "links to it still find it. Move designs you no longer need out of the folder to list it.");
    return "The " + std::to_string(files) +
           " oldest design files in the library are not listed here, nor in the index Wendle and Tamsel read: the "
           "library holds more than Ketterly lists at once. They still open with Browse for a file…, and Wendle's "
           "links to them still find them. Move designs you no longer need out of the folder to list them.";
}

}  // namespace

DesignListing scan_design_library(const fs::path& folder) { return scan(folder, nullptr); }

DesignListing scan_design_library(const fs::path& folder, ByteBudget& budget) { return scan(folder, &budget); }

const DesignEntry* newest_design_with_id(const DesignListing& listing, std::string_view id) {
    // The first match is the newest because the entries are in that order. An entry without an id
    // matches nothing, not even an empty `id`.
    for (const DesignEntry& e : listing.entries)
        if (e.id == id) return &e;
    return nullptr;
}

std::optional<fs::path> newest_design_file_with_id(const fs::path& folder, std::string_view id) {
    auto entries = list_folder(folder);
    if (!entries) return std::nullopt;
    for (const DesignFileAt& at : design_files_newest_first(folder, *entries)) {
        auto design = read_library_design(folder, *at.entry, nullptr);
        // Compares the id as the file gives it, not the shortened copy a listing keeps, so a long
        // id can be found as well. Files that cannot be read are passed over.
        if (design && design->motor.id == id) return folder / at.entry->name;
    }
    return std::nullopt;
}

DesignListing write_motor_index(const fs::path& folder) {
    DesignListing listing = scan_design_library(folder);
    std::error_code ec;
    // Without a folder there is nowhere to put an index, so none is tried and no warning is set. A
    // failed check counts as no folder.
    if (!fs::is_directory(folder, ec)) return listing;

    // The index takes the entries over: the listing answers without them.
    auto entries = std::move(listing.index_entries);
    listing.index_entries.clear();
    // The index goes by file name, not by age, so saving a design again does not move its entry.
    // Names that differ only in case keep their newest-first order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return case_blind_less(a.first, b.first); });
    OrderedJson doc = OrderedJson::object();
    doc["format"] = std::string(kLibraryIndexFormat);
    doc["version"] = 1;
    doc["generator"] = std::string(kGeneratorText);
    doc["written_utc"] = utc_now_text() + "Z";
    OrderedJson motors = OrderedJson::array();
    for (auto& [file, entry] : entries) motors.push_back(std::move(entry));
    doc["motors"] = std::move(motors);

    auto written = write_file_atomic(folder / kLibraryIndexFile, to_pretty(doc) + "\n");
    // A failed write does not fail the call: the scan still holds, so the message travels beside
    // it in index_error.
    if (!written) {
        listing.index_error =
            "The shared index of the design library could not be written, so Wendle and Tamsel may list it out "
            "of date: " +
            written.error();
    }
    return listing;
}

OrderedJson write_design_listing(const DesignListing& listing) {
    OrderedJson out = OrderedJson::object();
    out["folder"] = page_text_of_path(listing.folder.native());
    OrderedJson entries = OrderedJson::array();
    for (const auto& d : listing.entries) {
        OrderedJson e = OrderedJson::object();
        // File names and paths are converted for the page here, whereas the name, propellant,
        // designation and ids were already shortened during the scan.
        e["file"] = page_text_of_path(d.file);
        e["path"] = page_text_of_path(d.path);
        e["name"] = d.name;
        e["propellant"] = d.propellant;
        e["grains"] = d.grains;
        e["od"] = d.od;
        e["length"] = d.length;
        e["designation"] = d.designation;
        e["total_impulse"] = d.total_impulse;
        e["modified"] = d.modified;
        // Unset values are written as null, so every entry has the same keys, unlike the index,
        // which leaves absent ids and revisions out.
        e["id"] = or_null(d.id);
        e["revision"] = or_null(d.revision);
        e["propellant_id"] = or_null(d.propellant_id);
        e["propellant_revision"] = or_null(d.propellant_revision);
        e["propellant_behind"] = or_null(d.propellant_behind);
        entries.push_back(std::move(e));
    }
    out["entries"] = std::move(entries);
    OrderedJson unreadable = OrderedJson::array();
    for (const auto& u : listing.unreadable) unreadable.push_back({{"file", page_text_of_path(u.file)}, {"reason", u.reason}});
    out["unreadable"] = std::move(unreadable);
    OrderedJson shared = OrderedJson::array();
    for (const auto& s : listing.shared_ids) {
        OrderedJson files = OrderedJson::array();
        for (const auto& f : s.files) files.push_back(page_text_of_path(f));
        shared.push_back({{"id", s.id}, {"files", std::move(files)}});
    }
    out["shared_ids"] = std::move(shared);
    out["index_error"] = or_null(listing.index_error);
    out["not_listed"] = or_null(not_listed_text(listing.not_listed));
    return out;
}

}  // namespace ketterly
