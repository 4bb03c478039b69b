/*
 * Ties command names to their handlers and the arguments they take. The handlers that use the
 * library folder or a file dialog get asynchronous rows; propellant_edited, which just transforms
 * its argument, gets a synchronous one.
 */
#include "propellant_library/propellant_library_commands.hpp"

#include "propellant_library/propellant_edited_command.hpp"

namespace ketterly {

std::vector<CommandEntry> propellant_library_command_rows() {
    using K = ArgKind;
    return {
        async_row("library_add", {kPropellantArg}, library_add_command),
        async_row("library_list", {}, library_list_command),
        async_row("library_remove", {{"file", K::text}}, library_remove_command),
        async_row("open_propellant", {}, open_propellant_command),
        sync_row("propellant_edited", {kPropellantArg}, propellant_edited_command),
        async_row("propellant_link", {kPropellantArg}, propellant_link_command),
        async_row("save_propellant", {kPropellantArg}, save_propellant_command),
    };
}

}  // namespace ketterly
