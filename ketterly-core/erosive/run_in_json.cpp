/*
 * Carries RunIn and its list of OverrideIn entries between JSON and C++. Reading goes through
 * record shapes, which pair a JSON key with a struct member and a value reader, and reports its
 * outcome through Result; writing assigns keys one by one to an ordered object. Both directions
 * spell the same keys, so one added or renamed on one side has to change on the other too.
 */
#include "erosive/run_in_json.hpp"

#include "json/record_reader.hpp"
#include "json/write.hpp"

namespace ketterly {

Result<OverrideIn> read_override_in(const Json& v) {
    // Static, so the shape is built on the first call only and shared by every entry of a list.
    static const RecordShape<OverrideIn> shape{"OverrideIn",
                                               {
                                                   required("key", &OverrideIn::key, read_text),
                                                   required("value", &OverrideIn::value, read_f64),
                                                   defaulted("provenance", &OverrideIn::provenance, read_text),
                                                   optional("note", &OverrideIn::note, read_text),
                                               }};
    return read_record(shape, v);
}

// Gives the list reader a plain function name that the "overrides" line of the RunIn shape can
// refer to.
Result<std::vector<OverrideIn>> read_override_in_value(const Json& v) { return list_of(read_override_in)(v); }

Result<RunIn> read_erosive_inputs(const Json& v) {
    static const RecordShape<RunIn> shape{
        "RunIn",
        {
            optional("t_initial", &RunIn::t_initial, read_f64),
            defaulted("t_initial_measured", &RunIn::t_initial_measured, read_bool),
            defaulted("overrides", &RunIn::overrides, read_override_in_value),
        }};
    return read_record(shape, v);
}

OrderedJson write_override_in(const OverrideIn& override_in) {
    OrderedJson o = OrderedJson::object();
    o["key"] = override_in.key;
    o["value"] = override_in.value;
    o["provenance"] = override_in.provenance;
    // The key is assigned whether or not a note is set, so every entry is written with the same
    // four keys.
    o["note"] = or_null(override_in.note);
    return o;
}

OrderedJson write_erosive_inputs(const RunIn& inputs) {
    OrderedJson o = OrderedJson::object();
    o["t_initial"] = or_null(inputs.t_initial);
    o["t_initial_measured"] = inputs.t_initial_measured;
    // Made an array from the start: with no overrides the loop adds nothing and the key still
    // holds a list.
    OrderedJson list = OrderedJson::array();
    for (const auto& entry : inputs.overrides) list.push_back(write_override_in(entry));
    o["overrides"] = std::move(list);
    return o;
}

}  // namespace ketterly
