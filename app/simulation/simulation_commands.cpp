/*
 * Turns a routed call into a library call and its result into an answer. Each handler takes the
 * motor and its other arguments from the call, runs one library body and wraps the result; three
 * answer in compact form, while the burn field answers with raw bytes.
 */
#include "simulation/simulation_commands.hpp"

#include "ballistics/simulate_command.hpp"
#include "burn_map/burn_field.hpp"
#include "burn_map/cross_section.hpp"
#include "meshes/preview_meshes.hpp"

namespace ketterly {

CommandAnswer simulate_command_handler(const CommandCall& call) {
    return CommandAnswer::compact(simulate_command(call.args.motor(), runs_of(call.app)));
}

CommandAnswer cross_section_command_handler(const CommandCall& call) {
    const Args& a = call.args;
    return CommandAnswer::compact(cross_section_command(a.motor(), a.integer("grain"), a.number("z"), a.integer("n")));
}

CommandAnswer burn_field_command_handler(const CommandCall& call) {
    auto bytes = burn_field_command(call.args.motor(), call.args.text_or_null("detail"));
    // A failed burn field has no bytes to move out, so its error becomes the answer first.
    if (!bytes) return CommandAnswer::error(bytes.error());
    return CommandAnswer::bytes(std::move(*bytes));
}

CommandAnswer preview_meshes_command_handler(const CommandCall& call) {
    return CommandAnswer::compact(preview_meshes_command(call.args.motor(), call.args.text("mode")));
}

}  // namespace ketterly
