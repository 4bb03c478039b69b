/*
 * Reads and writes an ErosiveRun through one shared table of members, so both directions use the
 * same names and kinds.
 */
#include "design/erosive_run_json.hpp"

#include "json/record.hpp"

namespace ketterly {
namespace {

const RecordShape<ErosiveRun>& erosive_run_shape() {
    // Built on the first call and shared afterwards. {"method":"M-TL"} alone is enough to read,
    // with the optional members left empty; a new member has to be listed here, or it lands in
    // extra instead.
    static const RecordShape<ErosiveRun> shape{
        "ErosiveRun",
        {
            required("method", &ErosiveRun::method, text_kind),
            optional("params", &ErosiveRun::params, json_object_kind),
            optional("key", &ErosiveRun::key, text_kind),
            optional("revision", &ErosiveRun::revision, u32_kind),
            optional("peak_pressure", &ErosiveRun::peak_pressure, f64_kind),
            optional("peak_thrust", &ErosiveRun::peak_thrust, f64_kind),
            optional("designation", &ErosiveRun::designation, text_kind),
            optional("run_utc", &ErosiveRun::run_utc, text_kind),
        },
        &ErosiveRun::extra};
    return shape;
}

}  // namespace

Result<ErosiveRun> read_erosive_run(const Json& v) { return read_record(erosive_run_shape(), v); }

OrderedJson write_erosive_run(const ErosiveRun& run) { return write_record(erosive_run_shape(), run); }

}  // namespace ketterly
