#include "studies/erosive_spec.hpp"

#include "erosive/run_in_json.hpp"
#include "json/record_reader.hpp"

namespace ketterly {
namespace {

const RecordShape<ErosiveSpec>& erosive_spec_shape() {
    static const RecordShape<ErosiveSpec> shape{
        "ErosiveSpec",
        {
            required("method", &ErosiveSpec::method, read_text),
            optional("params", &ErosiveSpec::params, read_json_object),
            optional("run", &ErosiveSpec::run, read_erosive_inputs),
        },
    };
    return shape;
}

}  // namespace

Result<std::optional<ErosiveSpec>> read_erosive_spec_arg(const Json& v) {
    return optional_of(record_of(erosive_spec_shape()))(v);
}

}  // namespace ketterly
