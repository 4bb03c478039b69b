#pragma once
// The results suggestion that carries calibrations and validations of an
// erosive method back to the propellant program, which files them with the
// propellant revision they were made against.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "firings/batch_ref.hpp"
#include "firings/fit_records.hpp"
#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

using TestIdMap = std::map<std::string, std::string>;  // trace id to the test program's test id

// The whole suggestion document (its objects keep their keys in byte order),
// or the sentence why these results cannot be sent: none to send, no basis,
// the design's propellant no longer theirs, or results on different
// revisions. `created_utc` is the UTC date-time text of now, without zone.
Result<Json> build_results_payload(std::string_view suggestion_id, const Propellant& propellant,
                                   std::string_view method, const std::optional<Fit>& fit,
                                   const std::vector<ValidationReport>& reports, const TestIdMap& test_ids,
                                   const std::vector<BatchRef>& batches, std::string_view created_utc);

// The same at the current time.
Result<Json> build_results_payload(std::string_view suggestion_id, const Propellant& propellant,
                                   std::string_view method, const std::optional<Fit>& fit,
                                   const std::vector<ValidationReport>& reports, const TestIdMap& test_ids,
                                   const std::vector<BatchRef>& batches);

Result<Json> calibration_item(const Fit& fit, const std::vector<std::string>& test_ids,
                              const std::vector<BatchRef>& batches, std::string_view date,
                              std::string_view app_version);
Result<Json> validation_item(std::string_view item_id, const ValidationReport& report, const TestIdMap& test_ids,
                             const std::vector<BatchRef>& batches);

}  // namespace ketterly
