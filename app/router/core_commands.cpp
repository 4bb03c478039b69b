/*
 * Adapts library functions to the router's handler form: each handler takes its arguments from the
 * call, runs one library function and wraps the result as an answer.
 */
#include "router/core_commands.hpp"

#include "ballistics/simulate_command.hpp"
#include "burn_map/burn_field.hpp"
#include "burn_map/cross_section.hpp"
#include "meshes/preview_meshes.hpp"
#include "propellant/propellant_identity.hpp"
#include "propellant/propellant_json.hpp"

namespace ketterly {

// Takes the text by value so that a large result is moved into the answer, not copied. An error's
// text is passed on unchanged.
CommandAnswer answer_from_compact(Result<std::string> text) {
    if (!text) return CommandAnswer::error(text.error());
    return CommandAnswer::written(std::move(*text));
}

CommandAnswer simulate_command_handler(const CommandCall& call) {
    return answer_from_compact(simulate_command(call.args.motor()));
}

CommandAnswer cross_section_command_handler(const CommandCall& call) {
    const Args& a = call.args;
    return answer_from_compact(cross_section_command(a.motor(), a.integer("grain"), a.number("z"), a.integer("n")));
}

// The result is raw bytes, not JSON text, so it cannot go through answer_from_compact.
CommandAnswer burn_field_command_handler(const CommandCall& call) {
    auto bytes = burn_field_command(call.args.motor(), call.args.text_or_null("detail"));
    if (!bytes) return CommandAnswer::error(bytes.error());
    return CommandAnswer::bytes(std::move(*bytes));
}

CommandAnswer preview_meshes_command_handler(const CommandCall& call) {
    return answer_from_compact(preview_meshes_command(call.args.motor(), call.args.text("mode")));
}

CommandAnswer propellant_edited_command(const CommandCall& call) {
    return CommandAnswer::value(write_propellant(mark_propellant_edited(call.args.propellant())));
}

}  // namespace ketterly
