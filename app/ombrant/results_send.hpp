#pragma once
// Sending calibration and validation results to the propellant program as a
// results suggestion ("brennock.inbox-suggestion" version 2).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "design/motor.hpp"
#include "exchange/inbox.hpp"
#include "firings/fit_records.hpp"
#include "firings/loaded_trace.hpp"
#include "prediction/results_suggestion.hpp"
#include "propellant_library/library_folder.hpp"
#include "support/result.hpp"

namespace ketterly {

struct ResultsToSend {
    Motor design;
    std::string method;
    std::optional<Fit> fit;
    std::vector<ValidationReport> validations;
    std::vector<LoadedTrace> traces;
};

// The batch of the firing a trace file belongs to; none when it cannot be told.
using BatchLoader = std::function<std::optional<BatchRef>(const std::string& trace_path)>;

// The trace ids mapped to the test program's record ids (a later trace of
// the same id wins), and the firings' batches sorted and without repeats.
TestIdMap trace_record_ids(const std::vector<LoadedTrace>& traces);
std::vector<BatchRef> batch_references(const std::vector<LoadedTrace>& traces, const BatchLoader& load);

// Checks the results against the design and the library, refuses a fit
// whose firings left a constant undetermined, builds the document and writes
// it into Ombrant's inbox and the sent folder; answers the suggestion id.
Result<std::string> send_results_to_ombrant(const ResultsToSend& results, const LibraryListing& listing,
                                            const exchange::InboxTarget& folders, const BatchLoader& load,
                                            const exchange::IdSource& source = exchange::system_id_source());

}  // namespace ketterly
