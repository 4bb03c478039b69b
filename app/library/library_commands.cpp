/*
 * Handles the library commands: a handler takes its arguments from the call, passes the work to a
 * library function and wraps the result as an answer. Failures become error answers, while an
 * outcome that is absent without having failed becomes null, so the caller can tell the two apart.
 * Listing the designs also rewrites the shared index.
 */
#include "library/library_commands.hpp"

#include "design/saved_json.hpp"
#include "files/shared_folders.hpp"
#include "library/design_listing.hpp"
#include "library/library_files.hpp"
#include "library/open_design.hpp"
#include "library/propellant_revisions.hpp"
#include "library/save_design.hpp"
#include "library/templates.hpp"

namespace ketterly {

namespace {

// The outer Result carries failure and the inner optional absence, hence the double dereference to
// reach the text.
CommandAnswer text_or_null(const Result<std::optional<std::string>>& r) {
    if (!r) return CommandAnswer::error(r.error());
    if (!*r) return CommandAnswer::value(nullptr);
    return CommandAnswer::value(**r);
}

}  // namespace

CommandAnswer save_design_command(const CommandCall& call) {
    SaveRequest request;
    request.motor = call.args.motor();
    request.path = call.args.text_or_null("path");
    request.from = call.args.text_or_null("from");
    // A null summary leaves request.summary unset. One that cannot be read ends the command before
    // save_design runs, so nothing is saved.
    if (const Json& summary = call.args.json("summary"); !summary.is_null()) {
        auto read = read_saved(summary);
        if (!read) return CommandAnswer::error(invalid_args_text(call.name, "summary", read.error()));
        request.summary = std::move(*read);
    }
    auto saved = save_design(call.app, std::move(request), call.unsaved_reports_at_dispatch);
    if (!saved) return CommandAnswer::error(saved.error());
    if (!*saved) return CommandAnswer::value(nullptr);
    return CommandAnswer::value(write_save_outcome(**saved));
}

CommandAnswer open_design_command(const CommandCall& call) {
    auto opened = open_design(call.app, call.args.text_or_null("path"));
    if (!opened) return CommandAnswer::error(opened.error());
    if (!*opened) return CommandAnswer::value(nullptr);
    return CommandAnswer::written(opened_design_text(**opened));
}

CommandAnswer designs_list_command(const CommandCall& call) {
    auto motors = motors_folder(call.app);
    if (!motors) return CommandAnswer::error(motors.error());
    // Scans and writes the index first; the propellant marks go only into the answer. Without a
    // propellants folder the listing is still answered, just unmarked.
    DesignListing listing = write_motor_index(*motors);
    if (auto propellants = propellants_folder(call.app))
        mark_propellants_behind(listing, newest_propellant_revisions(*propellants));
    return CommandAnswer::value(write_design_listing(listing));
}

CommandAnswer designs_remove_command(const CommandCall& call) {
    return text_or_null(remove_library_design(call.app, call.args.text("file")));
}

CommandAnswer design_for_link_command(const CommandCall& call) {
    return text_or_null(find_design_for_link(call.app, call.args.text("id")));
}

CommandAnswer templates_query(const CommandCall&) { return CommandAnswer::value(write_template_entries()); }

}  // namespace ketterly
