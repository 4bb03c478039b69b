#pragma once
// The page's readiness views of the erosive-burning methods: for the
// propellant and run on screen, whether each method can run and on what.
#include "command/command_row.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> erosive_command_rows();

// {propellant, method, run?}: one method's readiness.
CommandAnswer erosive_inputs_command(const CommandCall& call);
// {propellant, run?}: the readiness of M-LR, M-KG, M-MP, M-MA and M-TL, in
// that order, from one gathering.
CommandAnswer erosive_inputs_all_command(const CommandCall& call);
// The six method entries, M-SRV first, as eb-methods.json holds them.
CommandAnswer erosive_methods_command(const CommandCall& call);
// The 22 fields, rho_p first, as eb-fields.json holds them.
CommandAnswer erosive_fields_command(const CommandCall& call);

}  // namespace ketterly
