/*
 * Turns a firing's summary into JSON and back through one table of members for each struct, so
 * reading and writing share the same keys. The two public functions hand the firing table to the
 * generic record reader and writer, and that table nests those of the batch, the formulation and
 * the advisories. Each table is a local static, built on first use and handed out by reference
 * afterwards.
 */
#include "firings/firing_record_json.hpp"

#include <cmath>

#include "json/record.hpp"

namespace ketterly {
namespace {

// A number whose non-finite values are written as null, so the in-memory
// answer holds only numbers the page can take.
inline constexpr auto finite_kind =
    kind_of(read_f64, [](double x) { return std::isfinite(x) ? OrderedJson(x) : OrderedJson(nullptr); });

// A batch that is given must have an id. An absent revision keeps its key, so batch bkb_1 without
// one is written as {"id":"bkb_1","revision":null}.
const RecordShape<BatchRef>& batch_shape() {
    static const RecordShape<BatchRef> shape{
        "BatchRef",
        {
            required("id", &BatchRef::id, text_kind),
            optional("revision", &BatchRef::revision, u32_kind, WhenAbsent::written_null),
        },
    };
    return shape;
}

// Only the name is required, and it may be empty. A formulation without an id is still a
// formulation, written with null for id and revision, and not the same as no formulation at all.
const RecordShape<FormulationRef>& formulation_shape() {
    static const RecordShape<FormulationRef> shape{
        "FormulationRef",
        {
            optional("id", &FormulationRef::id, text_kind, WhenAbsent::written_null),
            optional("revision", &FormulationRef::revision, u32_kind, WhenAbsent::written_null),
            required("name", &FormulationRef::name, text_kind),
        },
    };
    return shape;
}

const RecordShape<Advisory>& advisory_shape() {
    static const RecordShape<Advisory> shape{
        "Advisory",
        {
            required("code", &Advisory::code, text_kind),
            required("detail", &Advisory::detail, text_kind),
            required("matters", &Advisory::matters, bool_kind),
        },
    };
    return shape;
}

// The order of the entries is the order of the keys in the written text, which the tests compare
// whole, so moving an entry changes the output. A member added to the struct but not here would be
// neither written nor read.
const RecordShape<FiringRecord>& firing_shape() {
    constexpr auto null = WhenAbsent::written_null;
    static const RecordShape<FiringRecord> shape{
        "FiringRecord",
        {
            required("test_id", &FiringRecord::test_id, text_kind),
            required("test_number", &FiringRecord::test_number, text_kind),
            required("folder", &FiringRecord::folder, text_kind),
            required("samples", &FiringRecord::samples, text_kind),
            required("test_type", &FiringRecord::test_type, text_kind),
            optional("sample_rate_hz", &FiringRecord::sample_rate_hz, finite_kind, null),
            optional("too_slow_for", &FiringRecord::too_slow_for, finite_kind, null),
            optional("fired_on", &FiringRecord::fired_on, text_kind, null),
            required("provenance", &FiringRecord::provenance, text_kind),
            required("design", &FiringRecord::design, text_kind),
            optional("design_id", &FiringRecord::design_id, text_kind, null),
            optional("design_revision", &FiringRecord::design_revision, u32_kind, null),
            optional("batch", &FiringRecord::batch, record_of(batch_shape()), null),
            optional("usable", &FiringRecord::usable, bool_kind, null),
            optional("reason_code", &FiringRecord::reason_code, text_kind, null),
            required("notes", &FiringRecord::notes, text_kind),
            optional("formulation", &FiringRecord::formulation, record_of(formulation_shape()), null),
            optional("t_grain_k", &FiringRecord::t_grain_k, finite_kind, null),
            required("advisories", &FiringRecord::advisories, list_of(record_of(advisory_shape()))),
            optional("excluded", &FiringRecord::excluded, text_kind, null),
        },
    };
    return shape;
}

}  // namespace

// A missing required member refuses the whole record, also when it is missing inside a nested one
// such as the batch.
Result<FiringRecord> read_firing_record(const Json& v) { return read_record(firing_shape(), v); }

OrderedJson write_firing_record(const FiringRecord& firing) { return write_record(firing_shape(), firing); }

}  // namespace ketterly
