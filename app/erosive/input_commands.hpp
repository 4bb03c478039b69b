#pragma once
// The page's readiness views of the erosive-burning methods: for the
// propellant and run on screen, whether each method can run and on what.
#include "router/command_table.hpp"

namespace ketterly {

// {propellant, method, run?}: one method's readiness.
CommandAnswer erosive_inputs_command(const CommandCall& call);
// {propellant, run?}: the readiness of M-LR, M-KG, M-MP, M-MA and M-TL, in
// that order, from one gathering.
CommandAnswer erosive_inputs_all_command(const CommandCall& call);

}  // namespace ketterly
