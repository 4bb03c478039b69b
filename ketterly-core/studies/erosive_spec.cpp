/*
 * Reads the erosive model choice of a study request through one record shape, whose member order
 * is also the order of the positional array form; null gives no choice at all.
 */
#include "studies/erosive_spec.hpp"

#include "design/run_in_json.hpp"
#include "json/record.hpp"

namespace ketterly {
namespace {

const RecordShape<ErosiveSpec>& erosive_spec_shape() {
    static const RecordShape<ErosiveSpec> shape{
        "ErosiveSpec",
        {
            required("method", &ErosiveSpec::method, text_kind),
            optional("params", &ErosiveSpec::params, json_object_kind),
            optional("run", &ErosiveSpec::run, kind_of(read_run_in, write_run_in)),
        },
    };
    return shape;
}

}  // namespace

Result<std::optional<ErosiveSpec>> read_erosive_spec_arg(const Json& v) {
    return optional_of(record_of(erosive_spec_shape()))(v);
}

}  // namespace ketterly
