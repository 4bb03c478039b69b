#pragma once
// Bringing a research result from a file into the page: the user picks the
// file in the open dialog; the result goes to the page, which keeps it with
// the design. The file is neither changed nor remembered.
#include <optional>

#include "command/command_row.hpp"
#include "design/research_result.hpp"
#include "support/result.hpp"

namespace ketterly {

// None when the user dismissed the dialog; else the result read from the
// chosen file, or the sentence saying why it could not be.
Result<std::optional<ResearchResult>> open_research_result(const AppHandle& app);

// The page command: null, the result as compact JSON, or the sentence.
CommandAnswer open_research_result_command(const CommandCall& call);

}  // namespace ketterly
