/*
 * Reads and writes a run's inputs and their overrides through two record shapes. The reader and
 * the writer of a struct share one shape, so member names, order and defaults are stated once and
 * the two directions cannot drift apart. The shape of RunIn nests that of OverrideIn.
 */
#include "design/run_in_json.hpp"

#include "json/record.hpp"

namespace ketterly {
namespace {

// List order is also the order of the array form: ["k2",3.5,"measured","from test"] fills key,
// value, provenance and note, so reordering entries changes how arrays read.
const RecordShape<OverrideIn>& override_in_shape() {
    static const RecordShape<OverrideIn> shape{
        "OverrideIn",
        {
            required("key", &OverrideIn::key, text_kind),
            required("value", &OverrideIn::value, f64_kind),
            defaulted("provenance", &OverrideIn::provenance, text_kind),
            optional("note", &OverrideIn::note, text_kind, WhenAbsent::written_null),
        }};
    return shape;
}

// A defaulted member may be left out but not given as null, while an optional one takes both.
const RecordShape<RunIn>& run_in_shape() {
    static const RecordShape<RunIn> shape{
        "RunIn",
        {
            optional("t_initial", &RunIn::t_initial, f64_kind, WhenAbsent::written_null),
            defaulted("t_initial_measured", &RunIn::t_initial_measured, bool_kind),
            defaulted("overrides", &RunIn::overrides, list_of(record_of(override_in_shape()))),
        }};
    return shape;
}

}  // namespace

Result<OverrideIn> read_override_in(const Json& v) { return read_record(override_in_shape(), v); }

Result<std::vector<OverrideIn>> read_override_in_value(const Json& v) { return list_of(read_override_in)(v); }

Result<RunIn> read_run_in(const Json& v) { return read_record(run_in_shape(), v); }

OrderedJson write_override_in(const OverrideIn& override_in) {
    return write_record(override_in_shape(), override_in);
}

OrderedJson write_run_in(const RunIn& inputs) { return write_record(run_in_shape(), inputs); }

}  // namespace ketterly
