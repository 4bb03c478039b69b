/*
 * Answers a call with its propellant argument marked as edited, written as JSON; it reads and
 * stores nothing else.
 */
#include "propellant_library/propellant_edited_command.hpp"

#include "propellant/propellant_identity.hpp"
#include "propellant/propellant_json.hpp"

namespace ketterly {

CommandAnswer propellant_edited_command(const CommandCall& call) {
    return CommandAnswer::value(write_propellant(mark_propellant_edited(call.args.propellant())));
}

}  // namespace ketterly
