#pragma once
// The body of the page's `simulate` command: the standard run of a design as
// the answer's text.
#include <string>

#include "ballistics/run_memo.hpp"
#include "design/motor.hpp"
#include "support/result.hpp"

namespace ketterly {

// The `simulate` answer for a design the router has read from the `motor`
// argument: the standard run's result as compact JSON text (summary, steps,
// stations, snapshots, warnings), or the failure's sentence. The run is
// taken from `memo` when it keeps this design's (and kept there when run).
Result<std::string> simulate_command(const Motor& motor, RunMemo* memo = nullptr);

}  // namespace ketterly
