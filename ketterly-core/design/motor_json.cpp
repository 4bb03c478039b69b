/*
 * Joins the readers and writers of the design's parts into one table for the whole motor, which
 * read_motor and write_motor follow in both directions. The pretty form prints the written value
 * directly. The compact form goes through a walk of its own, because the numbers under research
 * are printed differently from the rest. Both start from write_motor, so they hold the same
 * members in the same order.
 */
#include "design/motor_json.hpp"

#include <algorithm>

#include "design/case_limits_json.hpp"
#include "design/case_ref_json.hpp"
#include "design/grain_json.hpp"
#include "design/limits_json.hpp"
#include "design/nozzle_json.hpp"
#include "design/erosive_run_json.hpp"
#include "design/run_in_json.hpp"
#include "design/flight_export_json.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "propellant/propellant_json.hpp"
#include "design/research_result.hpp"

namespace ketterly {
namespace {

// The embedded propellant is an object only, even where the motor itself is
// given as an array.
Result<Propellant> read_motor_propellant(const Json& v) {
    // This check comes before read_propellant so that any other form is refused here with the
    // struct's name.
    if (!v.is_object()) return invalid_type(v, "struct Propellant");
    return read_propellant(v);
}

// The row order must stay that of Motor, since array input is matched by place. Most keys equal
// their member's name, but case_ref is stored as "case". An empty research list is left out when
// written, while empty name and notes carry no such mark.
const RecordShape<Motor>& motor_shape() {
    static const RecordShape<Motor> shape{
        "Motor",
        {
            defaulted("name", &Motor::name, text_kind),
            optional("id", &Motor::id, text_kind),
            optional("revision", &Motor::revision, u32_kind),
            optional("content_sha256", &Motor::content_sha256, text_kind),
            optional("case", &Motor::case_ref, kind_of(read_case_ref, write_case_ref)),
            required("grains", &Motor::grains, kind_of(read_grains, write_grains)),
            required("nozzle", &Motor::nozzle, kind_of(read_nozzle, write_nozzle)),
            required("propellant", &Motor::propellant, kind_of(read_motor_propellant, write_propellant)),
            defaulted("limits", &Motor::limits, kind_of(read_limits, write_limits)),
            defaulted("notes", &Motor::notes, text_kind),
            defaulted("research", &Motor::research, kind_of(read_research_list, write_research_list),
                      left_out_when_empty),
            optional("erosive_inputs", &Motor::erosive_inputs, kind_of(read_run_in, write_run_in)),
            optional("erosive_run", &Motor::erosive_run, kind_of(read_erosive_run, write_erosive_run)),
            optional("case_limits", &Motor::case_limits, kind_of(read_case_limits, write_case_limits)),
            optional("flight_export", &Motor::flight_export, kind_of(read_flight_export, write_flight_export)),
        }};
    return shape;
}

}  // namespace

Result<Motor> read_motor(const Json& v) { return read_record(motor_shape(), v); }

OrderedJson write_motor(const Motor& motor) { return write_record(motor_shape(), motor); }

std::string write_motor_pretty(const Motor& motor, int depth) { return to_pretty(write_motor(motor), "  ", depth); }

std::string write_motor_compact(const Motor& motor) { return to_compact_keeping_research_form(write_motor(motor)); }

std::string to_compact_keeping_research_form(const OrderedJson& value) {
    // The research results keep their own number form ("1e16") inside the
    // design's ("1e+16"); only an object can hold a `research` member.
    const auto holds_object = [](const OrderedJson& v) {
        // Arrays count as structured too, so an array of arrays is also walked, in case an object
        // sits deeper inside.
        return std::any_of(v.begin(), v.end(), [](const OrderedJson& e) { return e.is_structured(); });
    };
    // Scalars and flat arrays such as [0.1,0.2] cannot hold a key, so they are printed in one
    // call. An empty array ends here as well; an empty object passes on and becomes {} without
    // entering the loop.
    if (!value.is_structured() || (value.is_array() && !holds_object(value))) return to_compact(value);
    std::string out(1, value.is_object() ? '{' : '[');
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it != value.begin()) out += ',';
        // Only object iterators have a key; asking for one while walking an array would fail.
        if (value.is_object()) {
            append_json_string(out, it.key());
            out += ':';
            // The key is matched at every depth, not just at the top of a motor. All that lies
            // under it is printed in the bare form, so 1e16 gives "1e16" there and "1e+16"
            // elsewhere. Without the continue, the value would be written a second time below.
            if (it.key() == "research") {
                out += to_compact_bare_exponent(it.value());
                continue;
            }
        }
        out += to_compact_keeping_research_form(*it);
    }
    out += value.is_object() ? '}' : ']';
    return out;
}

}  // namespace ketterly
