/*
 * Moves propellants between files picked in a dialog and the page. Opening asks for a path, reads
 * the bytes up to a size limit, and lets the kind taken from the file name choose the parser.
 * Saving validates, asks, then either files through the library or writes a standalone document,
 * depending on the folder picked. Both have three outcomes: an error, an empty optional for no
 * file chosen, or the result.
 */
#include "propellant_library/propellant_files.hpp"

#include "files/atomic_write.hpp"
#include "files/file_names.hpp"
#include "files/page_paths.hpp"
#include "files/read_file.hpp"
#include "files/shared_folders.hpp"
#include "interop/propellant_import.hpp"
#include "platform/platform.hpp"
#include "platform/save_dialog.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/propellant_document.hpp"
#include "propellant/propellant_json.hpp"
#include "propellant_library/library_folder.hpp"
#include "support/text.hpp"
#include "support/version.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {


Result<std::optional<fs::path>> ask_open_path(const AppHandle& app) {
    // With no platform there is nothing to ask with; the empty optional then reads to
    // open_propellant as a cancelled dialog, not as a failure.
    if (!app.platform) return std::optional<fs::path>{};
    platform::OpenDialog dialog;
    dialog.title = "Open a propellant";
    dialog.filters = {{"All propellant files", {"bkprop", "yaml", "yml", "ric", "xml", "bsx"}},
                      {"Ombrant propellant (*.bkprop)", {"bkprop"}},
                      {"openMotor library or motor", {"yaml", "yml", "ric"}},
                      {"BurnSim propellants or motor", {"xml", "bsx"}}};
    return app.platform->ask_open_path(dialog);
}

}  // namespace

std::string propellant_file_kind(const fs::path& path) {
    if (!path.has_filename()) return {};
    // Held in a local because `kind` is a view of this text and would dangle if filename()'s
    // temporary were passed directly.
    const fs::path name = path.filename();
    const std::string_view kind = file_extension(name.native());
    if (!is_utf8(kind)) return {};
    return ascii_lowercase(kind);
}

Result<std::vector<Propellant>> read_propellant_file(std::string_view kind, std::string_view bytes) {
    // An exact comparison, so the kind must arrive lower-cased, as propellant_file_kind gives it:
    // "BKPROP" would go to the importer instead.
    if (kind != "bkprop") return import_propellant_file(kind, bytes);
    auto propellant = parse_propellant(bytes);
    if (!propellant) return std::move(propellant).take_error();
    return std::vector<Propellant>{std::move(*propellant)};
}

Result<std::optional<OpenedPropellants>> open_propellant(const AppHandle& app) {
    auto chosen = ask_open_path(app);
    if (!chosen) return std::move(chosen).take_error();
    if (!*chosen) return std::optional<OpenedPropellants>{};
    const fs::path& path = **chosen;

    // Other programs' files are held to the same size by their readers.
    auto bytes = read_whole_file(path, kMaxPropellantFileBytes);
    if (!bytes) return fail("Could not read the file: " + bytes.error());
    auto propellants = read_propellant_file(propellant_file_kind(path), *bytes);
    if (!propellants) return std::move(propellants).take_error();
    // A readable file can still hold nothing, such as a YAML library with an empty data list;
    // answering with an error keeps an empty list from reaching the page.
    if (propellants->empty()) return fail("No propellants were found in that file.");
    return std::optional<OpenedPropellants>{OpenedPropellants{page_text_of_path(path.native()), std::move(*propellants)}};
}

Result<std::optional<std::string>> save_propellant(const AppHandle& app, const Propellant& propellant) {
    // Comes before the dialog, so nobody picks a place for a propellant that would then be
    // refused.
    if (auto problem = validate_propellant(propellant)) return fail(*problem);

    // The library's own file name: it keeps control characters and trailing
    // dots out of the suggestion, and matches what the library folder accepts.
    const std::string library_name = library_file_name(propellant.name);
    auto chosen = ask_save_path(app, "Save propellant", library_name, "Brennock propellant", {"bkprop"}, std::nullopt);
    if (!chosen) return std::move(chosen).take_error();
    if (!*chosen) return std::optional<std::string>{};
    const fs::path& path = **chosen;
    const std::string shown = page_text_of_path(path.native());

    auto library = propellants_folder(app);
    // Compares the folders themselves, not their spelling, so a path through "." still counts as
    // the library. A subfolder has a different parent and gets a plain save, as does any path when
    // the library folder can't be found.
    if (library && path.has_parent_path() && is_same_file(path.parent_path(), *library)) {
        const std::string chosen_name = path.has_filename() ? well_formed_utf8(path.filename().native()) : "";
        // The match is exact, case included: for a propellant named "Mix/B", "Mix_B.bkprop" passes
        // and "mix_b.bkprop" is refused.
        if (chosen_name != library_name)
            return fail("In the library folder a propellant is filed under its own name, " + library_name +
                        ". Use Add this propellant on the Propellant page, or save the file somewhere else.");
        auto filed = add_to_library(*library, propellant, kGeneratorText);
        if (!filed) return std::move(filed).take_error();
        return std::optional<std::string>{shown};
    }

    auto document = write_propellant_document(propellant, kGeneratorText);
    if (!document) return std::move(document).take_error();
    if (auto written = write_file_atomic(path, *document); !written) return fail("Could not save: " + written.error());
    return std::optional<std::string>{shown};
}

OrderedJson write_opened_propellants(const OpenedPropellants& opened) {
    OrderedJson out = OrderedJson::object();
    out["path"] = opened.path;
    OrderedJson list = OrderedJson::array();
    for (const auto& p : opened.propellants) list.push_back(write_propellant(p));
    out["propellants"] = std::move(list);
    return out;
}

}  // namespace ketterly
