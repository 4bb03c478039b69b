#include "router/core_commands.hpp"

#include "ballistics/simulate_command.hpp"
#include "propellant/propellant_identity.hpp"
#include "propellant/propellant_json.hpp"

namespace ketterly {

CommandAnswer answer_from_compact(const Result<std::string>& text) {
    if (!text) return CommandAnswer::error(text.error());
    // The text is the library's own writing, so it always parses.
    return CommandAnswer::value(OrderedJson::parse(*text));
}

CommandAnswer simulate_command_handler(const CommandCall& call) {
    return answer_from_compact(simulate_command(call.args.motor()));
}

CommandAnswer propellant_edited_command(const CommandCall& call) {
    return CommandAnswer::value(propellant_to_json(mark_propellant_edited(call.args.propellant())));
}

}  // namespace ketterly
