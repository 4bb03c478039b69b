/*
 * Reads and writes loaded traces, singly or as a list, through one member table that serves both
 * directions. The single-trace functions do the work and the list functions apply them to each
 * element. Reading adds one check of its own, on the length of the array form.
 */
#include "firings/loaded_trace_json.hpp"

#include "firings/record_kinds.hpp"
#include "json/record.hpp"

namespace ketterly {
namespace {

// The order fixes the written keys and the array positions. `truth_peak_pa` alone is marked
// written_null, which keeps its place, the eighth, filled in written objects too.
const RecordShape<LoadedTrace>& loaded_trace_shape() {
    static const RecordShape<LoadedTrace> shape{
        "LoadedTrace",
        {
            required("id", &LoadedTrace::id, text_kind),
            required("dt", &LoadedTrace::dt, f64_kind),
            required("p_head", &LoadedTrace::p_head, list_of(f64_kind)),
            required("p_amb", &LoadedTrace::p_amb, f64_kind),
            required("test_type", &LoadedTrace::test_type, text_kind),
            required("provenance", &LoadedTrace::provenance, provenance_kind),
            required("path", &LoadedTrace::path, text_kind),
            optional("truth_peak_pa", &LoadedTrace::truth_peak_pa, f64_kind, WhenAbsent::written_null),
            optional("design_id", &LoadedTrace::design_id, text_kind),
            optional("throat_d_m", &LoadedTrace::throat_d_m, f64_kind),
            optional("throat_d_post_m", &LoadedTrace::throat_d_post_m, f64_kind),
            optional("record_id", &LoadedTrace::record_id, text_kind),
        },
    };
    return shape;
}

// `truth_peak_pa` may be missing from an object, but in the array form its
// place must be filled, as it is always written.
constexpr size_t kShortestTraceArray = 8;

}  // namespace

Result<LoadedTrace> read_loaded_trace(const Json& v) {
    auto trace = read_record(loaded_trace_shape(), v);
    // Checked after read_record, so a faulty member is reported before a short length. Seven good
    // elements satisfy the table, whose eighth entry is optional, and are refused only here; three
    // elements already fail in read_record. Objects skip the check.
    if (trace && v.is_array() && v.size() < kShortestTraceArray)
        return invalid_length(v.size(), struct_with_elements("LoadedTrace", loaded_trace_shape().members.size()));
    return trace;
}

Result<std::vector<LoadedTrace>> read_loaded_traces(const Json& v) { return list_reader(read_loaded_trace)(v); }

OrderedJson write_loaded_trace(const LoadedTrace& trace) { return write_record(loaded_trace_shape(), trace); }

OrderedJson write_loaded_traces(const std::vector<LoadedTrace>& traces) {
    return write_list(traces, write_loaded_trace);
}

}  // namespace ketterly
