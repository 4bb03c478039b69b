/*
 * Maps the flight export settings between JSON and their record. Reading follows a table of
 * members, while writing sets each key by hand, so a member added to one side must be added to the
 * other with the same key.
 */
#include "flight_export/flight_export_json.hpp"

#include "json/record_reader.hpp"
#include "json/write.hpp"

namespace ketterly {

Result<FlightExport> read_flight_export(const Json& v) {
    // Refusals call this record "Saved", as the exchanged format always has.
    static const RecordShape<FlightExport> shape{
        "Saved",
        {
            defaulted("designation", &FlightExport::designation, read_text),
            defaulted("delays", &FlightExport::delays, read_text),
            optional("diameter", &FlightExport::diameter, read_f64),
            optional("length", &FlightExport::length, read_f64),
            optional("loaded_mass", &FlightExport::loaded_mass, read_f64),
            optional("curve", &FlightExport::curve, read_text),
        },
        &FlightExport::extra};
    return read_record(shape, v);
}

OrderedJson write_flight_export(const FlightExport& settings) {
    OrderedJson o = OrderedJson::object();
    // Empty texts and unset options are left out, which the reader accepts because its table marks
    // every one of these members as defaulted or optional.
    if (!settings.designation.empty()) o["designation"] = settings.designation;
    if (!settings.delays.empty()) o["delays"] = settings.delays;
    if (settings.diameter) o["diameter"] = *settings.diameter;
    if (settings.length) o["length"] = *settings.length;
    if (settings.loaded_mass) o["loaded_mass"] = *settings.loaded_mass;
    if (settings.curve) o["curve"] = *settings.curve;
    append_extra(o, settings.extra);
    return o;
}

}  // namespace ketterly
