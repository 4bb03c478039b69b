/*
 * Maps the limits record and the resolution word to JSON and back: one table describes the record,
 * one list the words, and the public functions pass them to the generic readers and writers.
 */
#include "design/limits_json.hpp"

#include <utility>
#include <vector>

#include "json/record.hpp"

namespace ketterly {
namespace {

// Refusals list the words in this order, coarse to fine.
const std::vector<std::pair<std::string_view, Resolution>>& resolution_names() {
    static const std::vector<std::pair<std::string_view, Resolution>> names = {
        {resolution_text(Resolution::draft), Resolution::draft},
        {resolution_text(Resolution::normal), Resolution::normal},
        {resolution_text(Resolution::fine), Resolution::fine},
    };
    return names;
}

// Defaulted members keep the initial values of Limits when absent: giving only the two bounds
// leaves 1.0, 101325.0 and normal. The table checks types and presence, not ranges. Row order is
// also the positional order, so [700,7000000] fills the two bounds.
const RecordShape<Limits>& limits_shape() {
    // The two bounds are required here; only a design that states no limits
    // at all takes the default ones.
    static const RecordShape<Limits> shape{
        "Limits",
        {
            required("max_mass_flux", &Limits::max_mass_flux, f64_kind),
            required("max_pressure", &Limits::max_pressure, f64_kind),
            defaulted("min_port_throat", &Limits::min_port_throat, f64_kind),
            defaulted("ambient_pressure", &Limits::ambient_pressure, f64_kind),
            defaulted("resolution", &Limits::resolution, choice_of(resolution_names())),
            optional("max_stack_length", &Limits::max_stack_length, f64_kind),
        }};
    return shape;
}

}  // namespace

Result<Resolution> resolution_from_text(std::string_view text) { return variant_from_text(text, resolution_names()); }
Result<Resolution> read_resolution(const Json& v) { return read_variant(v, resolution_names()); }
Result<Limits> read_limits(const Json& v) { return read_record(limits_shape(), v); }

OrderedJson write_limits(const Limits& limits) { return write_record(limits_shape(), limits); }

}  // namespace ketterly
