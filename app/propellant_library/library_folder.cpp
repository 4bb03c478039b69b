#include "propellant_library/library_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "files/atomic_write.hpp"
#include "files/file_names.hpp"
#include "files/page_paths.hpp"
#include "files/read_file.hpp"
#include "files/shared_folders.hpp"
#include "json/write.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/propellant_json.hpp"
#include "support/folder_listing.hpp"
#include "support/name_order.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtension = "bkprop";

// Trimmed, ASCII letters lower-cased, and starting with `word`.
bool names_program(std::string_view generator, std::string_view word) {
    std::string_view trimmed = trim_unicode_space(generator);
    return trimmed.size() >= word.size() && equals_ignoring_ascii_case(trimmed.substr(0, word.size()), word);
}

std::string system_error_text(int error) { return std::error_code(error, std::system_category()).message(); }

const std::string& missing_file_text() {
    static const std::string text = system_error_text(ENOENT);
    return text;
}

std::uint64_t seconds_since_1970(const struct stat& st) {
    return st.st_mtim.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(st.st_mtim.tv_sec);
}

// One propellant file read: an entry, or the reason it is unreadable.
struct ReadFile {
    std::optional<LibraryEntry> entry;
    std::optional<UnreadableLibraryFile> unreadable;
    std::uint64_t entry_bytes = 0;  // what the entry holds, for the listing's budget
};

// A propellant file as listed, before it is read: its name only, so that a
// folder of a million files is listed in the memory of their names.
struct Candidate {
    std::string native;  // the file name's bytes
    std::uint64_t modified = 0;
    std::uint64_t size = 0;  // as listed, taken from what the listing reads before the file is read
};

// Why a listed file is unreadable: a sentence naming it and what to do, then
// the reader's own detail.
std::string unreadable_reason(const std::string& file, const std::string& detail) {
    return "Ketterly cannot read " + file +
           "; open it in the program that wrote it and save it again, or move it out of the Propellants folder. " +
           detail;
}

// The file reader's failure clause as a sentence.
std::string read_failure_detail(const std::string& error) {
    if (error == kNotRegularFileText) return "It is not a regular file (a pipe, a device or a folder).";
    if (error == too_large_file_text(kMaxPropellantFileBytes))
        return "It is over 8 MiB, far larger than any propellant file.";
    return "The file could not be opened (" + error + ").";
}

// What an unreadable file's entry holds besides kEntryBytes.
std::uint64_t entry_bytes(const UnreadableLibraryFile& u) {
    return u.file.size() + u.reason.size() + u.id.value_or("").size() + u.name.value_or("").size();
}

// The file, read within the bytes the listing set aside for it: one that
// grew since it was listed is not read past them, and is left unread.
ReadFile read_library_file(const fs::path& folder, const Candidate& c) {
    const std::string file = page_text_of_path(c.native);
    ByteBudget set_aside(c.size);
    auto bytes = read_whole_file(folder / c.native, set_aside, kMaxPropellantFileBytes);
    if (!bytes && bytes.error() == kPastBudgetText) return {};
    if (!bytes)
        return {std::nullopt,
                UnreadableLibraryFile{file, unreadable_reason(file, read_failure_detail(bytes.error())), {}, {}}, 0};
    auto document = parse_propellant_document(*bytes);
    if (!document) {
        UnreadableLibraryFile u{file, unreadable_reason(file, document.error()), {}, {}};
        if (auto header = read_propellant_header(*bytes)) {
            u.id = std::move(header->id);
            u.name = std::move(header->name);
        }
        return {std::nullopt, std::move(u), 0};
    }
    LibraryEntry e;
    e.ombrant = published_by_ombrant(document->generator, document->propellant.id);
    e.propellant = std::move(document->propellant);
    e.file = file;
    e.generator = std::move(document->generator);
    e.caution = std::move(document->warning);
    e.modified = c.modified;
    // What the entry holds is no more than its file does.
    return {std::move(e), std::nullopt, bytes->size() + file.size()};
}

void sort_listing(LibraryListing& listing) {
    std::vector<std::pair<std::string, LibraryEntry>> keyed;
    keyed.reserve(listing.entries.size());
    for (auto& e : listing.entries) keyed.emplace_back(lower_case_text(e.propellant.name), std::move(e));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.file < b.second.file;
    });
    listing.entries.clear();
    for (auto& [key, e] : keyed) listing.entries.push_back(std::move(e));
    std::stable_sort(listing.unreadable.begin(), listing.unreadable.end(),
                     [](const auto& a, const auto& b) { return a.file < b.file; });
}

std::string revision_clause(const std::optional<std::uint32_t>& revision) {
    return revision ? " (revision " + std::to_string(*revision) + ")" : std::string();
}

// A name only this removal uses, in the same folder so that the rename is one
// step on one file system. It is hidden, is not a propellant file and is out
// of the atomic writer's sweep (which goes by age, and a moved file keeps
// its old time), so a file set aside is never taken by anything else.
fs::path aside_path(const fs::path& folder, const std::string& native_file) {
    std::random_device random;
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    return folder / ("." + native_file + "." + std::to_string(::getpid()) + "-" + std::to_string(nanos) + "-" +
                     std::to_string(random()) + ".removing");
}

// The refusal sentence of removal for every state but AddedHere.
std::string removal_refusal(const LibraryFileState& state, std::string_view file) {
    const std::string f(file);
    if (std::holds_alternative<LibraryAbsent>(state)) return f + " is no longer in the library.";
    if (std::holds_alternative<LibraryPublishedByOmbrant>(state))
        return f +
               " was published by Ombrant, which keeps track of each propellant's revisions through this file. "
               "Ketterly only removes propellants it added itself. To take this one out of the library, delete the "
               "file in the Propellants folder yourself; Ombrant adds it back the next time you publish the recipe.";
    return "Ketterly did not add " + f + " (" + std::get<LibraryRefused>(state).reason +
           "), so it will not remove it. Delete the file in the Propellants folder yourself if it should go.";
}

// Why the propellant may not be filed over what stands at its file name;
// none when the name is free or holds this propellant's own earlier file.
std::optional<std::string> filing_refusal(const LibraryFileState& state, const std::string& file,
                                          const Propellant& propellant) {
    if (auto* ombrant = std::get_if<LibraryPublishedByOmbrant>(&state))
        return "The library already holds " + file + ", which Ombrant published" +
               revision_clause(ombrant->header.revision) +
               ". Ketterly does not replace Ombrant's files. Give this propellant another name, then add it.";
    if (auto* refused = std::get_if<LibraryRefused>(&state))
        return "The library already holds " + file + ", and Ketterly will not replace it because " + refused->reason +
               ". Give this propellant another name, or move that file out of the folder.";
    if (auto* ours = std::get_if<LibraryAddedHere>(&state)) {
        // Names such as "A/B" and "A_B" share a file: an earlier file of
        // another propellant is never replaced by this one.
        const std::string_view held = ours->header.name ? trim_unicode_space(*ours->header.name) : std::string_view();
        if (held != trim_unicode_space(propellant.name))
            return "The library already holds " + file + " for another propellant" +
                   (held.empty() ? std::string() : ", " + std::string(held) + ",") +
                   " whose name gives the same file name. Give this propellant another name, or remove that one "
                   "from the library first.";
    }
    return std::nullopt;
}

bool is_library_file_argument(std::string_view file) {
    if (file.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    if (contains_dot_dot(file)) return false;
    constexpr std::string_view suffix = ".bkprop";
    return file.size() >= suffix.size() && equals_ignoring_ascii_case(file.substr(file.size() - suffix.size()), suffix);
}

}  // namespace

bool published_by_ombrant(std::string_view generator, const std::optional<std::string>& id) {
    if (names_program(generator, "ombrant")) return true;
    return id && id->size() >= 4 && id->starts_with("bkp_");
}

bool contains_dot_dot(std::string_view text) { return text.find("..") != std::string_view::npos; }

std::string library_file_name(std::string_view name) {
    // Invisible characters go first, so that what they hid at either end is trimmed.
    auto cleaned = sanitize_file_name({without_format_chars(name)});
    std::string stem = cleaned.empty() ? std::string() : std::move(cleaned.front());
    while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
    // Every dot that follows a dot becomes "_", so the name never holds ".."
    // and the removal command, which refuses "..", can always take it out.
    for (size_t i = 1; i < stem.size(); ++i)
        if (stem[i] == '.' && stem[i - 1] == '.') stem[i] = '_';
    if (stem.empty()) stem = "Propellant";
    return stem + "." + std::string(kExtension);
}

LibraryListing list_propellant_library(const fs::path& folder) {
    LibraryListing listing;
    listing.folder = page_text_of_path(folder.native());
    auto entries = list_folder(folder);
    if (!entries) return listing;
    std::vector<Candidate> candidates;
    for (const FolderEntry& entry : *entries) {
        const std::string& native = entry.name;
        if (!has_extension(native, kExtension)) continue;
        struct stat st {};
        if (::stat((folder / native).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) continue;
        // Anything else that is not a regular file (a FIFO, a device) goes to
        // the reader, which refuses it without waiting on it.
        candidates.push_back(
            {native, seconds_since_1970(st), st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size)});
    }

    // The files are read side by side, a batch at a time, and what each
    // keeps is taken from the budget in name order, so that which files are
    // left does not depend on the threads. A batch holds no more than the
    // listing could still keep, and the files of a batch are set aside what
    // they read, in name order, before it is read.
    ListingBudget budget;
    constexpr size_t kMostInBatch = 256;
    std::vector<size_t> batch;
    std::vector<ReadFile> read;
    for (size_t next = 0; next < candidates.size();) {
        batch.clear();
        std::uint64_t batch_bytes = 0;
        for (; next < candidates.size() && batch.size() < kMostInBatch; ++next) {
            const Candidate& c = candidates[next];
            if (!has_room_for_entry(budget.kept)) {
                note_unread(budget.unread, page_text_of_path(c.native));
                continue;
            }
            // One over the cap is read only to be named too large.
            const std::uint64_t cost = c.size > kMaxPropellantFileBytes ? 0 : c.size;
            if (!batch.empty() && batch_bytes + cost + kEntryBytes > budget.kept.left) break;
            if (!take_bytes(budget.reads, cost)) {
                note_unread(budget.unread, page_text_of_path(c.native));
                continue;
            }
            batch_bytes += cost + kEntryBytes;
            batch.push_back(next);
        }
        read.assign(batch.size(), ReadFile{});
        tbb::parallel_for(tbb::blocked_range<size_t>(0, batch.size(), 8), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i != r.end(); ++i) read[i] = read_library_file(folder, candidates[batch[i]]);
        });
        for (size_t i = 0; i < batch.size(); ++i) {
            ReadFile& f = read[i];
            const std::uint64_t kept = f.entry ? f.entry_bytes : f.unreadable ? entry_bytes(*f.unreadable) : 0;
            if ((!f.entry && !f.unreadable) || !take_entry(budget.kept, kept)) {
                note_unread(budget.unread, page_text_of_path(candidates[batch[i]].native));
                continue;
            }
            if (f.entry) listing.entries.push_back(std::move(*f.entry));
            if (f.unreadable) listing.unreadable.push_back(std::move(*f.unreadable));
        }
    }
    sort_listing(listing);
    // The files left unread, named last, by the first of them.
    listing.not_listed = budget.unread.count;
    if (budget.unread.count > 0)
        listing.unreadable.push_back(
            {budget.unread.named.front(),
             unread_sentence(budget.unread, budget, "Move the propellants you no longer use out of the folder"),
             {},
             {}});
    return listing;
}

LibraryListing propellant_library_or_empty(const AppHandle& app) {
    auto folder = propellants_folder(app);
    if (!folder) return {};
    return list_propellant_library(*folder);
}

LibraryFileState check_library_removal(const fs::path& path) {
    auto bytes = read_whole_file(path, kMaxPropellantFileBytes);
    if (!bytes) {
        if (bytes.error() == missing_file_text()) return LibraryAbsent{};
        return LibraryRefused{"it could not be opened (" + bytes.error() + ")"};
    }
    auto header = read_propellant_header(*bytes);
    if (!header) return LibraryRefused{"it is not a propellant file Ketterly can read"};
    if (published_by_ombrant(header->generator, header->id)) return LibraryPublishedByOmbrant{std::move(*header)};
    if (names_program(header->generator, "ketterly")) return LibraryAddedHere{std::move(*header)};
    const bool blank = is_blank(header->generator);
    return LibraryRefused{"it was written by " + (blank ? std::string("another program") : header->generator)};
}

Result<std::string> add_to_library(const fs::path& folder, const Propellant& propellant, std::string_view generator,
                                   const std::function<void()>& before_filing) {
    if (auto problem = validate_propellant(propellant)) return fail(*problem);
    if (is_blank(propellant.name)) return fail("Give the propellant a name first; the library lists propellants by name.");
    if (propellant.id && propellant.id->starts_with("bkp_"))
        return fail(propellant.name + " is Ombrant's propellant" + revision_clause(propellant.revision) +
                    ", and Ombrant keeps its copy in the library. To change what the library holds, change the "
                    "recipe in Ombrant and press Add to Ketterly library there. To keep a version of your own, "
                    "change it on this page first: it becomes an edited copy, which you can add under another name.");

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("Could not create the library folder: " + ec.message());

    const std::string file = library_file_name(propellant.name);
    const fs::path path = join_owned_path(folder, file);
    auto document = write_propellant_document(propellant, generator);
    if (!document) return std::move(document).take_error();

    // A file that appears under the name while this one is written (Ombrant
    // publishing the same name) is never replaced: creation fails, and the
    // new file is judged as any file found there.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const LibraryFileState state = check_library_removal(path);
        if (auto refusal = filing_refusal(state, file, propellant)) return fail(*refusal);
        if (std::holds_alternative<LibraryAddedHere>(state)) {
            if (auto written = write_file_atomic(path, *document); !written)
                return fail("Could not save to the library: " + written.error());
            return file;
        }
        auto created = create_file_atomic(path, *document, attempt == 0 ? before_filing : std::function<void()>{});
        if (!created) return fail("Could not save to the library: " + created.error());
        if (*created == FileCreation::created) return file;
    }
    return fail("The library already holds " + file +
                ", which another program wrote while Ketterly was adding this propellant. Give this propellant "
                "another name, or move that file out of the folder.");
}

Status remove_from_library(const fs::path& folder, std::string_view file, const std::function<void()>& after_check) {
    if (!is_library_file_argument(file)) return fail("That is not a library file.");
    const std::string native = native_of_page_text(file);
    const fs::path path = folder / native;

    const LibraryFileState state = check_library_removal(path);
    if (!std::holds_alternative<LibraryAddedHere>(state)) return fail(removal_refusal(state, file));
    if (after_check) after_check();

    // Moved aside and checked again there: whatever took the name in the
    // meantime is what gets checked, and nothing but that one file is deleted.
    const fs::path aside = aside_path(folder, native);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        const int error = errno;
        if (error == ENOENT) return fail(removal_refusal(LibraryAbsent{}, file));
        return fail("Could not remove it: " + system_error_text(error));
    }
    const LibraryFileState moved = check_library_removal(aside);
    if (std::holds_alternative<LibraryAddedHere>(moved)) {
        if (::unlink(aside.c_str()) == 0) return {};
        const int error = errno;
        ::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        return fail("Could not remove it: " + system_error_text(error));
    }
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0)
        return fail(removal_refusal(moved, file) + " Another file has taken its name meanwhile, so it was left as " +
                    page_text_of_path(aside.filename().native()) + ".");
    return fail(removal_refusal(moved, file));
}

std::string write_library_listing(const LibraryListing& listing) {
    // Each entry's propellant is written on its own: the writing of a large
    // library is shared out like its reading.
    std::vector<std::string> entries(listing.entries.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, entries.size(), 8), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i != r.end(); ++i) {
            const LibraryEntry& e = listing.entries[i];
            OrderedJson j = OrderedJson::object();
            j["file"] = e.file;
            j["propellant"] = write_propellant(e.propellant);
            j["modified"] = e.modified;
            j["generator"] = e.generator;
            j["ombrant"] = e.ombrant;
            if (e.caution) j["caution"] = *e.caution;
            entries[i] = to_compact(j);
        }
    });
    OrderedJson unreadable = OrderedJson::array();
    for (const auto& u : listing.unreadable) {
        OrderedJson j = OrderedJson::object();
        j["file"] = u.file;
        j["reason"] = u.reason;
        if (u.id) j["id"] = *u.id;
        if (u.name) j["name"] = *u.name;
        unreadable.push_back(std::move(j));
    }

    size_t size = listing.folder.size() + 64;
    for (const auto& e : entries) size += e.size() + 1;
    std::string out;
    out.reserve(size);
    out += "{\"folder\":";
    append_json_string(out, listing.folder);
    out += ",\"entries\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ',';
        out += entries[i];
    }
    out += "],\"unreadable\":";
    out += to_compact(unreadable);
    out += '}';
    return out;
}

}  // namespace ketterly
