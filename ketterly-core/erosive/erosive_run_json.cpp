/*
 * Converts an erosive run between JSON and ErosiveRun. Reading is driven by a table that ties each
 * member name to a field and a value reader, while writing sets the same eight names by hand in
 * the same order, so a new field has to be added in both places.
 */
#include "erosive/erosive_run_json.hpp"

#include "json/record_reader.hpp"
#include "json/write.hpp"

namespace ketterly {
Result<ErosiveRun> read_erosive_run(const Json& v) {
    // Built on the first call and reused by later ones. `method` is the one member a run must
    // have.
    static const RecordShape<ErosiveRun> shape{
        "ErosiveRun",
        {
            required("method", &ErosiveRun::method, read_text),
            optional("params", &ErosiveRun::params, read_json_object),
            optional("key", &ErosiveRun::key, read_text),
            optional("revision", &ErosiveRun::revision, read_u32),
            optional("peak_pressure", &ErosiveRun::peak_pressure, read_f64),
            optional("peak_thrust", &ErosiveRun::peak_thrust, read_f64),
            optional("designation", &ErosiveRun::designation, read_text),
            optional("run_utc", &ErosiveRun::run_utc, read_text),
        },
        &ErosiveRun::extra};
    return read_record(shape, v);
}

OrderedJson write_erosive_run(const ErosiveRun& run) {
    OrderedJson o = OrderedJson::object();
    o["method"] = run.method;
    // An unset optional leaves its member out instead of writing null, so reading the output back
    // finds it absent.
    if (run.params) o["params"] = to_ordered(*run.params);
    if (run.key) o["key"] = *run.key;
    if (run.revision) o["revision"] = *run.revision;
    if (run.peak_pressure) o["peak_pressure"] = *run.peak_pressure;
    if (run.peak_thrust) o["peak_thrust"] = *run.peak_thrust;
    if (run.designation) o["designation"] = *run.designation;
    if (run.run_utc) o["run_utc"] = *run.run_utc;
    append_extra(o, run.extra);
    return o;
}

}  // namespace ketterly
