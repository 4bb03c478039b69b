#pragma once
// Reading and writing the summary of one firing as the page is given it.
#include "firings/test_record.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// Object or array of the twenty members. The optional ones (rates and
// temperature, dates, design id and revision, batch, usable, reason code,
// formulation, exclusion) may be null or left out; the rest are required.
Result<FiringRecord> read_firing_record(const Json& v);

// Every member in the record's order, compact; none and non-finite numbers
// as null.
OrderedJson write_firing_record(const FiringRecord& firing);

}  // namespace ketterly
