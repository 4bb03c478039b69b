/*
 * Reads and writes a link to a case as JSON, giving the keys in the order id, revision, name.
 */
#include "case_link/case_ref_json.hpp"

#include "json/record_reader.hpp"

namespace ketterly {

Result<CaseRef> read_case_ref(const Json& v) {
    // A reference without a name still reads and takes the default; id and revision must both be
    // present.
    static const RecordShape<CaseRef> shape{"CaseRef",
                                            {
                                                required("id", &CaseRef::id, read_text),
                                                required("revision", &CaseRef::revision, read_u32),
                                                defaulted("name", &CaseRef::name, read_text),
                                            }};
    return read_record(shape, v);
}

OrderedJson write_case_ref(const CaseRef& ref) {
    OrderedJson o = OrderedJson::object();
    o["id"] = ref.id;
    o["revision"] = ref.revision;
    o["name"] = ref.name;
    return o;
}

}  // namespace ketterly
