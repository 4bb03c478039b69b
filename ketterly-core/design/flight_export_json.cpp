/*
 * Reads and writes FlightExport through a single member table, which keeps the two directions in
 * step.
 */
#include "design/flight_export_json.hpp"

#include "json/record.hpp"

namespace ketterly {
namespace {

// No member is required, so {} reads as two empty texts with the optional members absent, and
// writes back as {}. An empty designation and a missing one therefore read alike, and both are
// left out on writing.
const RecordShape<FlightExport>& flight_export_shape() {
    // Refusals call this record "Saved", as the exchanged format always has.
    static const RecordShape<FlightExport> shape{
        "Saved",
        {
            defaulted("designation", &FlightExport::designation, text_kind, left_out_when_empty),
            defaulted("delays", &FlightExport::delays, text_kind, left_out_when_empty),
            optional("diameter", &FlightExport::diameter, f64_kind),
            optional("length", &FlightExport::length, f64_kind),
            optional("loaded_mass", &FlightExport::loaded_mass, f64_kind),
            optional("curve", &FlightExport::curve, text_kind),
        },
        &FlightExport::extra};
    return shape;
}

}  // namespace

Result<FlightExport> read_flight_export(const Json& v) { return read_record(flight_export_shape(), v); }

OrderedJson write_flight_export(const FlightExport& settings) {
    return write_record(flight_export_shape(), settings);
}

}  // namespace ketterly
