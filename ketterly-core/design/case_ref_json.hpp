#pragma once
// Reading and writing a design's case reference.
#include "design/case_ref.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// An object, or an array in the order id, revision, name; id and revision
// are required. The motor reader turns null into no case before calling.
Result<CaseRef> read_case_ref(const Json& v);
// {"id", "revision", "name"}, all three always.
OrderedJson write_case_ref(const CaseRef& ref);
// Its declaration (json/record.hpp).
template <class R>
struct RecordShape;
const RecordShape<CaseRef>& case_ref_shape();

}  // namespace ketterly
