#include "design/limits_json.hpp"

#include <utility>
#include <vector>

#include "json/record_reader.hpp"

namespace ketterly {
namespace {

const std::vector<std::pair<std::string_view, Resolution>>& resolution_names() {
    static const std::vector<std::pair<std::string_view, Resolution>> names = {
        {resolution_text(Resolution::draft), Resolution::draft},
        {resolution_text(Resolution::normal), Resolution::normal},
        {resolution_text(Resolution::fine), Resolution::fine},
    };
    return names;
}

const RecordShape<Limits>& limits_shape() {
    // The two bounds are required here; only a design that states no limits
    // at all takes the default ones.
    static const RecordShape<Limits> shape{
        "Limits",
        {
            required("max_mass_flux", &Limits::max_mass_flux, read_f64),
            required("max_pressure", &Limits::max_pressure, read_f64),
            defaulted("min_port_throat", &Limits::min_port_throat, read_f64),
            defaulted("ambient_pressure", &Limits::ambient_pressure, read_f64),
            defaulted("resolution", &Limits::resolution, read_resolution),
            optional("max_stack_length", &Limits::max_stack_length, read_f64),
        }};
    return shape;
}

}  // namespace

Result<Resolution> resolution_from_text(std::string_view text) { return variant_from_text(text, resolution_names()); }
Result<Resolution> read_resolution(const Json& v) { return read_variant(v, resolution_names()); }
Result<Limits> read_limits(const Json& v) { return read_record(limits_shape(), v); }

OrderedJson write_limits(const Limits& limits) {
    OrderedJson o = OrderedJson::object();
    o["max_mass_flux"] = limits.max_mass_flux;
    o["max_pressure"] = limits.max_pressure;
    o["min_port_throat"] = limits.min_port_throat;
    o["ambient_pressure"] = limits.ambient_pressure;
    o["resolution"] = resolution_text(limits.resolution);
    if (limits.max_stack_length) o["max_stack_length"] = *limits.max_stack_length;
    return o;
}

}  // namespace ketterly
