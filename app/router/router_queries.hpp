#pragma once
// The six small queries the router answers itself, on the message thread.
#include "router/command_table.hpp"

namespace ketterly {

CommandAnswer templates_query(const CommandCall& call);
CommandAnswer app_version_query(const CommandCall& call);
CommandAnswer skarrow_accepts_query(const CommandCall& call);
CommandAnswer reference_hardware_default_query(const CommandCall& call);

}  // namespace ketterly
