#pragma once
// Reading and writing a design's erosive-burning inputs and their overrides.
#include <vector>

#include "design/run_in.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// An object, or an array in the order t_initial, t_initial_measured,
// overrides; nothing is required. Null is refused: callers for which null
// means no inputs test for it first.
Result<RunIn> read_run_in(const Json& v);
// The `overrides` list: an array of objects or of 2 to 4 element arrays.
Result<std::vector<OverrideIn>> read_override_in_value(const Json& v);
Result<OverrideIn> read_override_in(const Json& v);

// "t_initial" (null when absent), "t_initial_measured", "overrides".
OrderedJson write_run_in(const RunIn& inputs);
// "key", "value", "provenance", "note" (null when absent).
OrderedJson write_override_in(const OverrideIn& override_in);

}  // namespace ketterly
