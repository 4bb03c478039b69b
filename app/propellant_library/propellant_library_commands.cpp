/*
 * Adapts page commands to the library and file functions, turning their results into answers. The
 * library and link commands look up the propellants folder first and stop with its error if that
 * fails. Opening and saving pass the application handle on, and answer null when no file was
 * chosen, so the page can tell a cancel from an error.
 */
#include "propellant_library/propellant_library_commands.hpp"

#include "files/shared_folders.hpp"
#include "propellant_library/library_folder.hpp"
#include "propellant_library/propellant_files.hpp"
#include "propellant_library/propellant_link.hpp"
#include "support/version.hpp"

namespace ketterly {

CommandAnswer library_list_command(const CommandCall& call) {
    auto folder = propellants_folder(call.app);
    if (!folder) return CommandAnswer::error(folder.error());
    return CommandAnswer::written(write_library_listing(list_propellant_library(*folder)));
}

CommandAnswer library_add_command(const CommandCall& call) {
    auto folder = propellants_folder(call.app);
    if (!folder) return CommandAnswer::error(folder.error());
    // The answer is the file name the library chose, not the propellant's name: "LOX/AL 2.  "
    // comes back as "LOX_AL 2.bkprop".
    auto file = add_to_library(*folder, call.args.propellant(), kGeneratorText);
    if (!file) return CommandAnswer::error(file.error());
    return CommandAnswer::value(*file);
}

CommandAnswer library_remove_command(const CommandCall& call) {
    auto folder = propellants_folder(call.app);
    if (!folder) return CommandAnswer::error(folder.error());
    auto removed = remove_from_library(*folder, call.args.text("file"));
    if (!removed) return CommandAnswer::error(removed.error());
    return CommandAnswer::value(nullptr);
}

CommandAnswer propellant_link_command(const CommandCall& call) {
    auto folder = propellants_folder(call.app);
    if (!folder) return CommandAnswer::error(folder.error());
    // Listed anew for this call, so a file put into the folder since the last command counts in
    // the comparison.
    const LibraryListing listing = list_propellant_library(*folder);
    return CommandAnswer::value(write_propellant_link(check_propellant_link(call.args.propellant(), listing)));
}

CommandAnswer open_propellant_command(const CommandCall& call) {
    auto opened = open_propellant(call.app);
    if (!opened) return CommandAnswer::error(opened.error());
    // Two layers to unwrap: the result was checked above, and the optional inside it is empty when
    // no file was chosen.
    if (!*opened) return CommandAnswer::value(nullptr);
    return CommandAnswer::value(write_opened_propellants(**opened));
}

CommandAnswer save_propellant_command(const CommandCall& call) {
    auto saved = save_propellant(call.app, call.args.propellant());
    if (!saved) return CommandAnswer::error(saved.error());
    if (!*saved) return CommandAnswer::value(nullptr);
    return CommandAnswer::value(**saved);
}

}  // namespace ketterly
