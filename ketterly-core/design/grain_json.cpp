/*
 * Turns grain stacks into JSON and back through one table per record: dims nest in a section,
 * sections in a grain, and the public functions hand the matching table to the generic record
 * reader or writer. The row order of a table is both the written order and the order of the
 * positional array form, so moving a row changes both. Each table is a function-local static built
 * on first use, which also builds the one it nests, so no start-up order has to be kept.
 */
#include "design/grain_json.hpp"

#include "json/record.hpp"

namespace ketterly {
namespace {

// The order here is the order in which a refusal of an unknown word lists the choices. A new shape
// must be added to this list too, or its word is refused on reading.
const std::vector<std::pair<std::string_view, CoreShape>>& core_shape_names() {
    static const std::vector<std::pair<std::string_view, CoreShape>> names = [] {
        std::vector<std::pair<std::string_view, CoreShape>> out;
        for (auto s : {CoreShape::round, CoreShape::star, CoreShape::finocyl, CoreShape::moon, CoreShape::d_grain,
                       CoreShape::c_slot, CoreShape::solid})
            out.emplace_back(core_shape_text(s), s);
        return out;
    }();
    return names;
}

// Only core_d must be given: {"core_d":0.02} and [0.02] both read as 0.02, 0, 0, 0.
const RecordShape<Dims>& dims_shape() {
    static const RecordShape<Dims> shape{"Dims",
                                         {
                                             required("core_d", &Dims::core_d, f64_kind),
                                             defaulted("tip_d", &Dims::tip_d, f64_kind),
                                             defaulted("width", &Dims::width, f64_kind),
                                             defaulted("offset", &Dims::offset, f64_kind),
                                         }};
    return shape;
}

// A straight section is written with "end":null, not without the member, so each written section
// has all five members.
const RecordShape<Section>& section_shape() {
    static const RecordShape<Section> shape{"Section",
                                            {
                                                required("length", &Section::length, f64_kind),
                                                required("kind", &Section::kind, choice_of(core_shape_names())),
                                                defaulted("count", &Section::count, u32_kind),
                                                required("start", &Section::start, record_of(dims_shape())),
                                                optional("end", &Section::end, record_of(dims_shape()),
                                                         WhenAbsent::written_null),
                                            }};
    return shape;
}

// An absent inhibit flag reads as false, but a null one is refused as not a boolean.
const RecordShape<Grain>& grain_shape() {
    static const RecordShape<Grain> shape{"Grain",
                                          {
                                              required("od", &Grain::od, f64_kind),
                                              required("length", &Grain::length, f64_kind),
                                              defaulted("inhibit_top", &Grain::inhibit_top, bool_kind),
                                              defaulted("inhibit_bottom", &Grain::inhibit_bottom, bool_kind),
                                              required("sections", &Grain::sections, list_of(record_of(section_shape()))),
                                          }};
    return shape;
}

}  // namespace

Result<CoreShape> core_shape_from_text(std::string_view text) { return variant_from_text(text, core_shape_names()); }
Result<CoreShape> core_shape_from_value(const Json& v) { return read_variant(v, core_shape_names()); }

Result<Dims> read_dims(const Json& v) { return read_record(dims_shape(), v); }
Result<Section> read_section(const Json& v) { return read_record(section_shape(), v); }
Result<Grain> read_grain(const Json& v) { return read_record(grain_shape(), v); }
// The list takes the plain reader here and the record kind in write_grains; both go through
// grain_shape, so the two directions stay in step.
Result<std::vector<Grain>> read_grains(const Json& v) { return list_of(read_grain)(v); }

OrderedJson write_dims(const Dims& dims) { return write_record(dims_shape(), dims); }
OrderedJson write_section(const Section& section) { return write_record(section_shape(), section); }
OrderedJson write_grain(const Grain& grain) { return write_record(grain_shape(), grain); }
OrderedJson write_grains(const std::vector<Grain>& grains) { return list_of(record_of(grain_shape())).write(grains); }

}  // namespace ketterly
