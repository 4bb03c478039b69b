#include "ombrant/results_send.hpp"

#include <algorithm>

#include "eb/fitted_constants.hpp"
#include "fitting/fit_determinacy.hpp"
#include "propellant_library/propellant_link.hpp"
#include "propellant_link/suggestion.hpp"
#include "support/exchange_folders.hpp"

namespace ketterly {

TestIdMap trace_record_ids(const std::vector<LoadedTrace>& traces) {
    TestIdMap ids;
    for (const LoadedTrace& trace : traces) ids[trace.id] = trace.record_id.value_or(trace.id);
    return ids;
}

std::vector<BatchRef> batch_references(const std::vector<LoadedTrace>& traces, const BatchLoader& load) {
    std::vector<BatchRef> batches;
    if (!load) return batches;
    for (const LoadedTrace& trace : traces)
        if (auto batch = load(trace.path)) batches.push_back(std::move(*batch));
    // By id, then a batch without revision before its revisions, ascending.
    std::sort(batches.begin(), batches.end());
    batches.erase(std::unique(batches.begin(), batches.end()), batches.end());
    return batches;
}

Result<std::string> send_results_to_ombrant(const ResultsToSend& results, const LibraryListing& listing,
                                            const exchange::InboxTarget& folders, const BatchLoader& load,
                                            const exchange::IdSource& source) {
    if (auto differs = check_result_revision(results.design.propellant, listing)) return fail(std::move(*differs));
    // A constant the firings left open would reach Ombrant as if measured.
    // The fit comes back from the page, so it is checked against the
    // method's own search ranges, not by what it says of itself.
    if (results.fit)
        if (auto open = undetermined_calibration_refusal(*results.fit, method_fitted_constants(results.fit->method)))
            return fail(std::move(*open));
    const TestIdMap ids = trace_record_ids(results.traces);
    const std::vector<BatchRef> batches = batch_references(results.traces, load);
    return exchange::send_inbox_item(
        folders, exchange::kSuggestionIdPrefix,
        [&](const std::string& id) -> Result<std::string> {
            auto document = build_results_payload(id, results.design.propellant, results.method, results.fit,
                                                  results.validations, ids, batches, source.utc_now());
            if (!document) return std::move(document).take_error();
            return write_pretty_json_value(*document);
        },
        source);
}

}  // namespace ketterly
