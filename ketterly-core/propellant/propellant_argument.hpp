#pragma once
// The whole-propellant argument of a page command.
#include <string_view>

#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

// Reads the `propellant` member of a command's named arguments (`args`, which
// is only read) by the one propellant reader. A failure is the command's
// answer: "invalid args `propellant` for command `<command>`: <reason>", the
// reason being the missing-key text, the wrong-kind refusal of a value that is
// not an object, or the reader's refusal.
Result<Propellant> propellant_command_arg(std::string_view command, const Json& args);

}  // namespace ketterly
