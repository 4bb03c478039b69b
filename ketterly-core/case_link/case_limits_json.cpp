/*
 * Reads and writes case limits so that unknown members survive the round trip: the reader gathers
 * them in `extra`, and the writer appends them after the known ones.
 */
#include "case_link/case_limits_json.hpp"

#include "json/record_reader.hpp"
#include "json/write.hpp"

namespace ketterly {

Result<CaseLimits> read_case_limits(const Json& v) {
    static const RecordShape<CaseLimits> shape{
        "CaseLimits",
        {
            defaulted("case_id", &CaseLimits::case_id, read_text),
            optional("own_max_pressure", &CaseLimits::own_max_pressure, read_f64),
        },
        &CaseLimits::extra};
    return read_record(shape, v);
}

OrderedJson write_case_limits(const CaseLimits& limits) {
    OrderedJson o = OrderedJson::object();
    o["case_id"] = limits.case_id;
    // Left out when absent, not written as null, unlike an empty case_id.
    if (limits.own_max_pressure) o["own_max_pressure"] = *limits.own_max_pressure;
    append_extra(o, limits.extra);
    return o;
}

}  // namespace ketterly
