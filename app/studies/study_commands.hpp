#pragma once
// The bodies of the study commands: each runs its study in the core with the
// run's stop token and writes the answer. The table rows that bind them to
// their commands are in router/command_table.cpp.
#include <string>

#include "command/command_row.hpp"
#include "studies/flux_taper.hpp"
#include "studies/sensitivity.hpp"
#include "studies/study_compare.hpp"
#include "studies/study_request.hpp"
#include "studies/study_runner.hpp"
#include "studies/tradeoff.hpp"
#include "support/result.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> studies_command_rows();

// The search result, reporting progress as it goes.
Result<std::string> optimize_study(const Request& request, const StudyRun& run);
// One point per grid point, in grid order.
Result<std::string> sweep_study(const Request& request, const StudyRun& run);
// Never stopped: it is small and always runs to its end.
Result<std::string> sensitivity_study(const SensitivityRequest& request, const StudyRun& run);
// One row per grain type, best first, reporting progress by candidate.
Result<std::string> compare_study(const CompareRequest& request, const StudyRun& run);
// The two ends and the levels between, reporting progress by search.
Result<std::string> tradeoff_study(const TradeoffRequest& request, const StudyRun& run);

// Stops every running study.
CommandAnswer study_cancel_command(const CommandCall& call);

// The taper's five arguments, already read by the table's argument kinds.
Result<FluxTaperRequest> flux_taper_call(const CommandCall& call);
// The tapered design, with how the taper ended and that design's summary.
Result<std::string> flux_taper_study(const FluxTaperRequest& request, const StudyRun& run);

}  // namespace ketterly
