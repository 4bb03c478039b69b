#pragma once
// The page's `liner_exposure`: when the standard simulation of a design
// uncovers the case liner, station by station.
#include "command/command_row.hpp"

namespace ketterly {

CommandAnswer liner_exposure_command(const CommandCall& call);

}  // namespace ketterly
