/*
 * Binds the simulation command names to their handlers and lists the arguments, with their kinds,
 * that each call carries.
 */
#include "simulation/simulation_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> simulation_command_rows() {
    using K = ArgKind;
    // The names here must match the keys the handlers ask for, such as "grain".
    return {
        async_row("burn_field", {kMotorArg, {"detail", K::text_or_null}}, burn_field_command_handler),
        async_row("cross_section", {kMotorArg, {"grain", K::integer}, {"z", K::number}, {"n", K::integer}},
                  cross_section_command_handler),
        async_row("preview_meshes", {kMotorArg, {"mode", K::text}}, preview_meshes_command_handler),
        async_row("simulate", {kMotorArg}, simulate_command_handler),
    };
}

}  // namespace ketterly
