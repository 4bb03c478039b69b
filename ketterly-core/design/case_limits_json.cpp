/*
 * Reads and writes case limits through one shared declaration, whose last argument names `extra`
 * as the home of members it does not declare.
 */
#include "design/case_limits_json.hpp"

#include "json/record.hpp"

namespace ketterly {
namespace {

// Neither named member is required, so a source may leave out both.
const RecordShape<CaseLimits>& case_limits_shape() {
    static const RecordShape<CaseLimits> shape{
        "CaseLimits",
        {
            defaulted("case_id", &CaseLimits::case_id, text_kind),
            optional("own_max_pressure", &CaseLimits::own_max_pressure, f64_kind),
        },
        &CaseLimits::extra};
    return shape;
}

}  // namespace

Result<CaseLimits> read_case_limits(const Json& v) { return read_record(case_limits_shape(), v); }

OrderedJson write_case_limits(const CaseLimits& limits) { return write_record(case_limits_shape(), limits); }

}  // namespace ketterly
