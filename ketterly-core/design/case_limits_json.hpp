#pragma once
// Reading and writing the case limits kept with a design.
#include "design/case_limits.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// An object only; members it does not name are kept and written back.
Result<CaseLimits> read_case_limits(const Json& v);
// "case_id", "own_max_pressure" (left out when absent), then the kept members.
OrderedJson write_case_limits(const CaseLimits& limits);

}  // namespace ketterly
