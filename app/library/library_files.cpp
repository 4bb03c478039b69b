/*
 * Deletes a library design along with the files that other programs read for it, resolves a design
 * id to a file path, and clears away at start-up what interrupted saves left behind. The functions
 * ask the AppHandle for the folders on each call and keep no state between calls. Removal depends
 * on its order: the id is read while the file still exists, the file goes, the remaining library
 * is searched for that id, and the index is rewritten last. Trouble before the deletion comes back
 * as a failure, trouble after it as text inside a successful result.
 */
#include "library/library_files.hpp"

#include <chrono>
#include <filesystem>

#include "design/design_file.hpp"
#include "exchange/inbox.hpp"
#include "files/atomic_write.hpp"
#include "files/file_names.hpp"
#include "files/page_paths.hpp"
#include "files/read_file.hpp"
#include "files/shared_folders.hpp"
#include "library/design_listing.hpp"
#include "platform/deep_link.hpp"
#include "support/exchange_folders.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// Deletes a file that may be absent; the failure text otherwise.
std::optional<std::string> remove_if_there(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return ec.message();
    return std::nullopt;
}

}  // namespace

void sweep_cut_short_saves(const AppHandle& app) {
    // One clock reading serves the temporary-file sweeps and the tidying of sends, so ages are
    // measured from the same moment.
    const auto now = fs::file_time_type::clock::now();
    if (auto motors = motors_folder(app)) sweep_abandoned_temporaries(*motors, now);
    auto shared = shared_folder(app);
    if (!shared) return;
    // The folders Ketterly shares with other programs: only the temporary
    // files of its own kind of document there.
    const std::pair<fs::path, std::string_view> shared_kinds[] = {
        {exchange::subfolder(*shared, exchange::kPropellants), "bkprop"},
        {exchange::subfolder(*shared, exchange::kPredictions), "json"},
        {exchange::subfolder(*shared, exchange::kTestPlans), "json"},
        {exchange::flight_motors_folder(*shared), "bkmotor"},
    };
    // The extension narrows the sweep, so a temporary file for recipes.db in Propellants stays.
    for (const auto& [folder, extension] : shared_kinds) sweep_abandoned_temporaries(folder, now, process_is_running, extension);
    // Suggestions to Ombrant and replies being answered when the program ended.
    exchange::tidy_cut_short_sends({exchange::inbox_folder(*shared, exchange::kPropellantProgram),
                                    exchange::inbox_sent_folder(*shared, exchange::kOwnProgram)},
                                   exchange::kSuggestionIdPrefix, now);
    exchange::settle_own_inbox(*shared, std::chrono::system_clock::now());
    // Requests to Wendle and replies to its suggestions cut short the same way.
    const fs::path wendle = exchange::inbox_folder(*shared, exchange::kCaseProgram);
    for (std::string_view prefix : {exchange::kCaseRequestIdPrefix, exchange::kCaseSuggestionIdPrefix})
        sweep_abandoned_temporaries(wendle, now, process_is_running, "json", prefix);
}

Result<std::optional<std::string>> remove_library_design(const AppHandle& app, const std::string& page_file) {
    // Turns the page's text back into the bytes on disk, so a name that is not UTF-8 still finds
    // its file.
    const std::string file = native_of_page_text(page_file);
    auto motors = motors_folder(app);
    if (!motors) return std::move(motors).take_error();
    // Both folders are resolved before anything is deleted; a failure here leaves the design in
    // place.
    auto shared = shared_folder(app);
    if (!shared) return std::move(shared).take_error();

    if (!is_plain_file_name(file) || !has_extension(file, "kty")) return fail("That is not a design in the library.");
    const fs::path path = *motors / file;

    // Stays empty for a damaged or oversized file, which is then removed without touching any
    // companion files.
    std::optional<std::string> id;
    if (auto bytes = read_whole_file(path, kMaxDesignFileBytes)) {
        if (auto design = read_design_file(*bytes)) id = design->motor.id;
    }

    std::error_code ec;
    // A false result with no error means there was nothing to delete; it is turned into a "no such
    // file" failure.
    if (!fs::remove(path, ec)) {
        if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
        return fail("Could not remove it: " + ec.message());
    }

    std::vector<std::string> notes;
    if (id) {
        // The design itself is already gone, so a match here is another copy that still needs the
        // shared files.
        const bool copy_remains = newest_design_file_with_id(*motors, *id).has_value();
        // The id comes from the file's content and becomes part of a file name below, so its form
        // is checked first.
        if (!copy_remains && platform::is_design_id(*id)) {
            const fs::path loads = exchange::subfolder(*shared, exchange::kCaseLoads) / (*id + ".json");
            if (auto error = remove_if_there(loads)) notes.push_back("Could not remove " + loads.string() + ": " + *error);
        }
        if (!copy_remains) {
            if (auto flight = flight_motor_path(*shared, *id)) {
                if (auto error = remove_if_there(*flight))
                    notes.push_back("The design was removed, but its flight motor for Skarrow could not be (" +
                                    flight->string() + ": " + *error +
                                    "). Delete that file by hand, or Skarrow will go on listing the motor.");
            }
        }
    }

    DesignListing listing = write_motor_index(*motors);
    if (!notes.empty()) {
        std::string joined = notes[0];
        for (size_t i = 1; i < notes.size(); ++i) joined += " " + notes[i];
        return std::optional<std::string>{joined};
    }
    return listing.index_error;
}

Result<std::optional<std::string>> find_design_for_link(const AppHandle& app, const std::string& id) {
    auto motors = motors_folder(app);
    if (!motors) return std::move(motors).take_error();
    // A malformed id answers none without a search of the library; a missing Motors folder has
    // already been reported as an error.
    if (!platform::is_design_id(id)) return std::optional<std::string>{};
    if (auto found = newest_design_file_with_id(*motors, id))
        return std::optional<std::string>{page_text_of_path(found->string())};
    return std::optional<std::string>{};
}

}  // namespace ketterly
