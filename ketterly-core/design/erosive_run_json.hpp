#pragma once
// Reading and writing the erosive run remembered with a design.
#include "design/erosive_run.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// An object only; `method` is required, members it does not name are kept.
Result<ErosiveRun> read_erosive_run(const Json& v);
// "method", then each present optional member, then the kept members.
OrderedJson write_erosive_run(const ErosiveRun& run);

}  // namespace ketterly
