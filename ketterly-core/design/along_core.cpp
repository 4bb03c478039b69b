/*
 * Declares the JSON shape of a frame and of the whole result, and sends both reading and writing
 * through those shapes, so the two directions share their keys. The result's shape contains the
 * frame's, so a frame inside a result follows the same declaration as one read alone.
 */
#include "design/along_core.hpp"

#include "json/record.hpp"

namespace ketterly {
namespace {

const RecordShape<AlongFrame>& along_frame_shape() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const RecordShape<AlongFrame> shape{
        "AlongFrame",
        {
            required("t", &AlongFrame::t, f64_kind),
            required("z", &AlongFrame::z, list_of(f64_kind)),
            required("values", &AlongFrame::values, list_of(f64_kind)),
            optional("low", &AlongFrame::low, list_of(f64_kind)),
            optional("high", &AlongFrame::high, list_of(f64_kind)),
        },
    };
    return shape;
}

// A missing unit is not refused and leaves the text empty; quantity and frames have to be there.
const RecordShape<AlongCore>& along_core_shape() {
    static const RecordShape<AlongCore> shape{
        "AlongCore",
        {
            required("quantity", &AlongCore::quantity, text_kind),
            defaulted("unit", &AlongCore::unit, text_kind),
            required("frames", &AlongCore::frames, list_of(record_of(along_frame_shape()))),
        },
    };
    return shape;
}

}  // namespace

Result<AlongFrame> read_along_frame(const Json& v) { return read_record(along_frame_shape(), v); }
Result<AlongCore> read_along_core(const Json& v) { return read_record(along_core_shape(), v); }

OrderedJson write_along_frame(const AlongFrame& frame) { return write_record(along_frame_shape(), frame); }
OrderedJson write_along_core(const AlongCore& along_core) { return write_record(along_core_shape(), along_core); }

}  // namespace ketterly
