/*
 * Reads and writes a case reference through one declaration, which is open to other code as well.
 */
#include "design/case_ref_json.hpp"

#include "json/record.hpp"

namespace ketterly {

const RecordShape<CaseRef>& case_ref_shape() {
    // Member order matters: an array is read by position, so ["wcc_1",3,"A"] gives revision 3 and
    // name "A". Moving an entry would change what such an array means.
    static const RecordShape<CaseRef> shape{"CaseRef",
                                            {
                                                required("id", &CaseRef::id, text_kind),
                                                required("revision", &CaseRef::revision, u32_kind),
                                                defaulted("name", &CaseRef::name, text_kind),
                                            }};
    return shape;
}

Result<CaseRef> read_case_ref(const Json& v) { return read_record(case_ref_shape(), v); }

OrderedJson write_case_ref(const CaseRef& ref) { return write_record(case_ref_shape(), ref); }

}  // namespace ketterly
