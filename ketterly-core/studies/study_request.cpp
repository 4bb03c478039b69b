/*
 * Converts between JSON and the study types through one table for each type, which ties member
 * names to fields. The read functions pass a table to read_record, and the two write functions
 * pass the same tables to write_record, so both directions share names and order. The request's
 * table reaches the variable and target tables through the public readers. Meaning is not judged
 * here: a range with min above max still reads.
 */
#include "studies/study_request.hpp"

#include <utility>

#include "design/grain_json.hpp"
#include "design/limits_json.hpp"
#include "design/motor_json.hpp"
#include "json/record.hpp"
#include "studies/record_members.hpp"

namespace ketterly {
namespace {

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Entry order counts: the array ["Core",[],0,1] fills label, paths, min and max in turn.
const RecordShape<Variable>& variable_shape() {
    static const RecordShape<Variable> shape{
        "Variable",
        {
            required("label", &Variable::label, text_kind),
            required("paths", &Variable::paths, list_of(text_kind)),
            required("min", &Variable::min, f64_kind),
            required("max", &Variable::max, f64_kind),
        },
    };
    return shape;
}

inline constexpr auto metric_kind =
    kind_of(read_metric_arg, [](Metric m) { return OrderedJson(std::string(metric_text(m))); });

// Only the metric must be given. A bound that is absent or null leaves the optional empty, so
// ["burn_time",2] has a minimum and no maximum.
const RecordShape<Target>& target_shape() {
    static const RecordShape<Target> shape{
        "Target",
        {
            required("metric", &Target::metric, metric_kind),
            optional("min", &Target::min, f64_kind, WhenAbsent::written_null),
            optional("max", &Target::max, f64_kind, WhenAbsent::written_null),
        },
    };
    return shape;
}

inline constexpr auto core_shape_kind =
    kind_of(core_shape_from_value, [](CoreShape s) { return OrderedJson(std::string(core_shape_text(s))); });

// Absent counts keep the struct's zeros. The u32 kind takes 4294967295 and refuses 4294967296.
const RecordShape<Candidate>& candidate_shape() {
    static const RecordShape<Candidate> shape{
        "Candidate",
        {
            required("kind", &Candidate::kind, core_shape_kind),
            defaulted("count", &Candidate::count, u32_kind),
            defaulted("grains", &Candidate::grains, usize_kind),
        },
    };
    return shape;
}

// Defaulted members keep the struct's initial value when absent but refuse null, while optional
// ones take null as none. The required three come first, which lets an array stop after them.
// Inserting an entry in the middle would shift the later elements of array requests.
const RecordShape<Request>& request_shape() {
    static const RecordShape<Request> shape{
        "Request",
        {
            read_only_member("motor", Presence::required, &Request::motor, read_motor),
            read_only_member("variables", Presence::required, &Request::variables, list_reader(read_study_variable)),
            read_only_member("objective", Presence::required, &Request::objective, read_study_objective),
            read_only_member("targets", Presence::defaulted, &Request::targets, list_reader(read_study_target)),
            defaulted("limit_flux", &Request::limit_flux, bool_kind),
            defaulted("limit_pressure", &Request::limit_pressure, bool_kind),
            defaulted("limit_port_throat", &Request::limit_port_throat, bool_kind),
            defaulted("steps", &Request::steps, usize_kind),
            read_only_member("resolution", Presence::defaulted, &Request::resolution, read_resolution),
            read_only_member("model", Presence::defaulted, &Request::model, read_study_model),
            read_only_member("erosive", Presence::optional, &Request::erosive, read_erosive_spec_arg),
            read_only_member("solve", Presence::optional, &Request::solve, read_solve_for_arg),
        },
    };
    return shape;
}

}  // namespace

Result<Request> read_study_request(const Json& v) { return read_record(request_shape(), v); }
Result<Variable> read_study_variable(const Json& v) { return read_record(variable_shape(), v); }
Result<Target> read_study_target(const Json& v) { return read_record(target_shape(), v); }

// One element that fails to read fails the whole list.
Result<std::vector<Candidate>> read_candidates(const Json& v) {
    return list_reader(record_of(candidate_shape()))(v);
}

OrderedJson write_study_variable(const Variable& variable) { return write_record(variable_shape(), variable); }
OrderedJson write_candidate(const Candidate& candidate) { return write_record(candidate_shape(), candidate); }

}  // namespace ketterly
