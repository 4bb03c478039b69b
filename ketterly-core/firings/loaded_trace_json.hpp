#pragma once
// Reading and writing loaded traces, which travel to the page and come back
// unchanged as the "traces" argument of the fit and validation commands.
#include <vector>

#include "firings/loaded_trace.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// An object, or an array of at least the first eight members in order
// (`truth_peak_pa` may be null there but not missing). Unknown keys are
// skipped; nothing is judged beyond each member's kind.
Result<LoadedTrace> read_loaded_trace(const Json& v);
// The "traces" argument: a JSON array of traces, in its order; the first
// refusal refuses all.
Result<std::vector<LoadedTrace>> read_loaded_traces(const Json& v);

// The twelve members in order; `truth_peak_pa` written null when none, the
// other four optional members left out when none.
OrderedJson write_loaded_trace(const LoadedTrace& trace);
OrderedJson write_loaded_traces(const std::vector<LoadedTrace>& traces);

}  // namespace ketterly
