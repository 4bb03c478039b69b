#pragma once
// Reading and writing the fit of an erosive method's constants to firings,
// with its row per fitted firing.
#include "firings/fit_records.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// Object or array of the nineteen members; the first twelve are required.
// Unknown keys are skipped. `notes`, `held`, `settings`, `window` and
// `metric` may be left out but not null; `basis` and `basis_missing` may be
// either.
Result<Fit> read_fit(const Json& v);
// Object or array of `id`, `rms_rel`, `samples`, all required.
Result<TestFit> read_test_fit(const Json& v);

// Members in declaration order; `notes`, `held` and `settings` only when not
// empty, `basis` and `basis_missing` only when present.
OrderedJson write_fit(const Fit& fit);
OrderedJson write_test_fit(const TestFit& row);

}  // namespace ketterly
