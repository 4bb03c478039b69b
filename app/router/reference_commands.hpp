#pragma once
// The synchronous commands around the built-in reference test motors that
// need no sizing: their summaries and the registry document's text.
#include "router/command_table.hpp"

namespace ketterly {

CommandAnswer reference_designs_command(const CommandCall& call);
CommandAnswer reference_document_command(const CommandCall& call);

}  // namespace ketterly
