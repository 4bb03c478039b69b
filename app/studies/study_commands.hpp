#pragma once
// The bodies of the study commands: each runs its study in the core with the
// run's stop token and writes the answer. The table rows that bind them to
// their commands are in router/command_table.cpp.
#include <string>

#include "studies/sensitivity.hpp"
#include "studies/study_request.hpp"
#include "studies/study_runner.hpp"
#include "support/result.hpp"

namespace ketterly {

// The search result, reporting progress as it goes.
Result<std::string> optimize_study(const Request& request, const StudyRun& run);
// One point per grid point, in grid order.
Result<std::string> sweep_study(const Request& request, const StudyRun& run);
// Never stopped: it is small and always runs to its end.
Result<std::string> sensitivity_study(const SensitivityRequest& request, const StudyRun& run);

}  // namespace ketterly
