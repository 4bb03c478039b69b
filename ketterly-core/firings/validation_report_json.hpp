#pragma once
// Reading and writing the report of an erosive method validated against
// firings, with its row per compared firing.
#include <vector>

#include "firings/fit_records.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// Object or array of the thirteen members; the first eight are required.
// Unknown keys are skipped. `params_used`, `settings_used` and `window` may be
// left out but not null; `basis` and `basis_missing` may be either.
Result<ValidationReport> read_validation_report(const Json& v);
// A JSON array of reports, in its order; the first refusal refuses all.
Result<std::vector<ValidationReport>> read_validation_reports(const Json& v);
// Object or array of the ten members, all required.
Result<TestValidation> read_test_validation(const Json& v);

// Members in declaration order; `params_used` and `settings_used` only when
// not empty, `basis` and `basis_missing` only when present.
OrderedJson write_validation_report(const ValidationReport& report);
OrderedJson write_validation_reports(const std::vector<ValidationReport>& reports);
OrderedJson write_test_validation(const TestValidation& row);

}  // namespace ketterly
