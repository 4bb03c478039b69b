#include "design/motor_json.hpp"

#include "case_link/case_limits_json.hpp"
#include "case_link/case_ref_json.hpp"
#include "design/grain_json.hpp"
#include "design/limits_json.hpp"
#include "design/nozzle_json.hpp"
#include "erosive/erosive_run_json.hpp"
#include "erosive/run_in_json.hpp"
#include "flight_export/flight_export_json.hpp"
#include "json/record_reader.hpp"
#include "json/write.hpp"
#include "propellant/propellant_json.hpp"
#include "research/research_result.hpp"

namespace ketterly {
namespace {

// The embedded propellant is an object only, even where the motor itself is
// given as an array.
Result<Propellant> read_motor_propellant(const Json& v) {
    if (!v.is_object()) return invalid_type(v, "struct Propellant");
    return read_propellant_value(v);
}

const RecordShape<Motor>& motor_shape() {
    static const RecordShape<Motor> shape{
        "Motor",
        {
            defaulted("name", &Motor::name, read_text),
            optional("id", &Motor::id, read_text),
            optional("revision", &Motor::revision, read_u32),
            optional("content_sha256", &Motor::content_sha256, read_text),
            optional("case", &Motor::case_ref, read_case_ref),
            required("grains", &Motor::grains, read_grains),
            required("nozzle", &Motor::nozzle, read_nozzle),
            required("propellant", &Motor::propellant, read_motor_propellant),
            defaulted("limits", &Motor::limits, read_limits),
            defaulted("notes", &Motor::notes, read_text),
            defaulted("research", &Motor::research, read_research_list),
            optional("erosive_inputs", &Motor::erosive_inputs, read_erosive_inputs),
            optional("erosive_run", &Motor::erosive_run, read_erosive_run),
            optional("case_limits", &Motor::case_limits, read_case_limits),
            optional("flight_export", &Motor::flight_export, read_flight_export),
        }};
    return shape;
}

}  // namespace

Result<Motor> read_motor(const Json& v) { return read_record(motor_shape(), v); }

OrderedJson write_motor(const Motor& motor) {
    OrderedJson o = OrderedJson::object();
    o["name"] = motor.name;
    if (motor.id) o["id"] = *motor.id;
    if (motor.revision) o["revision"] = *motor.revision;
    if (motor.content_sha256) o["content_sha256"] = *motor.content_sha256;
    if (motor.case_ref) o["case"] = write_case_ref(*motor.case_ref);
    o["grains"] = write_grains(motor.grains);
    o["nozzle"] = write_nozzle(motor.nozzle);
    o["propellant"] = propellant_to_json(motor.propellant);
    o["limits"] = write_limits(motor.limits);
    o["notes"] = motor.notes;
    if (!motor.research.empty()) o["research"] = write_research_list(motor.research);
    if (motor.erosive_inputs) o["erosive_inputs"] = write_erosive_inputs(*motor.erosive_inputs);
    if (motor.erosive_run) o["erosive_run"] = write_erosive_run(*motor.erosive_run);
    if (motor.case_limits) o["case_limits"] = write_case_limits(*motor.case_limits);
    if (motor.flight_export) o["flight_export"] = write_flight_export(*motor.flight_export);
    return o;
}

std::string write_motor_pretty(const Motor& motor, int depth) { return to_pretty(write_motor(motor), "  ", depth); }

std::string write_motor_compact(const Motor& motor) { return to_compact(write_motor(motor)); }

}  // namespace ketterly
