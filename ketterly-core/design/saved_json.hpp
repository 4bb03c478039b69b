#pragma once
// Reading and writing the performance summary of a design file.
#include "design/saved.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// An object or an array of the members in order; nothing is required. The
// caller treats null as no summary.
Result<Saved> read_saved(const Json& v);
// All seven members; an absent figure is written as null.
OrderedJson write_saved(const Saved& summary);

}  // namespace ketterly
