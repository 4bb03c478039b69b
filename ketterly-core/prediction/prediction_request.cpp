/*
 * Reads and writes Live through one table of fields, so both directions agree on the keys and on
 * the kind of value each one takes.
 */
#include "prediction/prediction_request.hpp"

#include "design/run_in_json.hpp"
#include "json/record.hpp"

namespace ketterly {

namespace {

constexpr auto run_in_kind = kind_of(read_run_in, write_run_in);

const RecordShape<Live>& live_shape() {
    // The order here is the order of the array form.
    static const RecordShape<Live> shape{
        "Live",
        {
            required("method", &Live::method, text_kind),
            optional("overrides", &Live::overrides, json_object_kind),
            optional("run", &Live::run, run_in_kind),
        }};
    return shape;
}

}  // namespace

Result<Live> read_live(const Json& v) { return read_record(live_shape(), v); }

OrderedJson write_live(const Live& live) { return write_record(live_shape(), live); }

}  // namespace ketterly
