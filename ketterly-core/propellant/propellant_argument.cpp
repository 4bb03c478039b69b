/*
 * Looks up the `propellant` member, checks that it is an object and hands it to read_propellant.
 * Failures at each step go through one local wrapper, so the answer names the command whichever
 * step refused.
 */
#include "propellant/propellant_argument.hpp"

#include <string>

#include "json/record.hpp"
#include "propellant/propellant_json.hpp"

namespace ketterly {

Result<Propellant> propellant_command_arg(std::string_view command, const Json& args) {
    const std::string name(command);
    auto refuse = [&](const std::string& reason) {
        return fail("invalid args `propellant` for command `" + name + "`: " + reason);
    };
    // The lookup below needs an object, so an array such as [1] gets the missing-key answer.
    if (!args.is_object()) return refuse("command " + name + " missing required key propellant");
    auto found = args.find("propellant");
    if (found == args.end()) return refuse("command " + name + " missing required key propellant");
    // Never the array form: a propellant argument is an object or nothing.
    if (!found->is_object()) return refuse(invalid_type(*found, "struct Propellant").message);
    auto propellant = read_propellant(*found);
    if (!propellant) return refuse(propellant.error());
    return propellant;
}

}  // namespace ketterly
