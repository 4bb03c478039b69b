/*
 * Reads an along-core result through two nested record shapes and writes it back by hand. The
 * outer shape reads its frames with read_along_frame_value, which applies the frame shape to each
 * item. The writer does not use the shapes, so a key changed in one place has to be changed in the
 * other for a result to survive the round trip.
 */
#include "research/along_core.hpp"

#include "json/record_reader.hpp"

namespace ketterly {
namespace {

Result<std::vector<double>> read_numbers(const Json& v) { return list_of(read_f64)(v); }

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const RecordShape<AlongFrame>& frame_shape() {
    static const RecordShape<AlongFrame> shape{
        "AlongFrame",
        {
            required("t", &AlongFrame::t, read_f64),
            required("z", &AlongFrame::z, read_numbers),
            required("values", &AlongFrame::values, read_numbers),
            optional("low", &AlongFrame::low, read_numbers),
            optional("high", &AlongFrame::high, read_numbers),
        },
    };
    return shape;
}

// Only the unit may be missing, which leaves it empty; a record without a quantity or frames is
// refused.
const RecordShape<AlongCore>& along_core_shape() {
    static const RecordShape<AlongCore> shape{
        "AlongCore",
        {
            required("quantity", &AlongCore::quantity, read_text),
            defaulted("unit", &AlongCore::unit, read_text),
            required("frames", &AlongCore::frames, read_along_frame_value),
        },
    };
    return shape;
}

OrderedJson number_list(const std::vector<double>& xs) {
    OrderedJson out = OrderedJson::array();
    for (double x : xs) out.push_back(x);
    return out;
}

}  // namespace

// Takes the whole list of frames, not a single one.
Result<std::vector<AlongFrame>> read_along_frame_value(const Json& v) {
    return list_of(record_of(frame_shape()))(v);
}

Result<std::optional<AlongCore>> read_along_core_value(const Json& v) {
    return optional_of(record_of(along_core_shape()))(v);
}

OrderedJson write_along_core(const AlongCore& a) {
    OrderedJson frames = OrderedJson::array();
    for (const auto& f : a.frames) {
        OrderedJson frame = OrderedJson::object();
        frame["t"] = f.t;
        frame["z"] = number_list(f.z);
        frame["values"] = number_list(f.values);
        // A missing bound list is left out, whereas one that is present but empty is written as
        // [], so the two stay distinct.
        if (f.low) frame["low"] = number_list(*f.low);
        if (f.high) frame["high"] = number_list(*f.high);
        frames.push_back(std::move(frame));
    }
    OrderedJson out = OrderedJson::object();
    out["quantity"] = a.quantity;
    out["unit"] = a.unit;
    out["frames"] = std::move(frames);
    return out;
}

}  // namespace ketterly
