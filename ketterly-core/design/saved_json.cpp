/*
 * Reads and writes the saved performance summary through a single record shape used in both
 * directions.
 */
#include "design/saved_json.hpp"

#include "json/record.hpp"

namespace ketterly {
namespace {

// Entries stand in the order of the struct's members, which is also the order of the array form:
// ["H128",640,2.5] sets designation, total_impulse and burn_time and leaves the rest at their
// defaults.
const RecordShape<Saved>& saved_shape() {
    static const RecordShape<Saved> shape{
        "Saved",
        {
            defaulted("designation", &Saved::designation, text_kind),
            defaulted("total_impulse", &Saved::total_impulse, f64_kind),
            optional("burn_time", &Saved::burn_time, f64_kind, WhenAbsent::written_null),
            optional("avg_thrust", &Saved::avg_thrust, f64_kind, WhenAbsent::written_null),
            optional("peak_pressure", &Saved::peak_pressure, f64_kind, WhenAbsent::written_null),
            optional("peak_flux", &Saved::peak_flux, f64_kind, WhenAbsent::written_null),
            optional("throat_d", &Saved::throat_d, f64_kind, WhenAbsent::written_null),
        }};
    // Built on the first call and shared by reference afterwards.
    return shape;
}

}  // namespace

Result<Saved> read_saved(const Json& v) { return read_record(saved_shape(), v); }

OrderedJson write_saved(const Saved& summary) { return write_record(saved_shape(), summary); }

}  // namespace ketterly
