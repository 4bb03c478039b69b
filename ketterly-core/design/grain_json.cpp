#include "design/grain_json.hpp"

#include "json/record_reader.hpp"

namespace ketterly {
namespace {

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

const RecordShape<Dims>& dims_shape() {
    static const RecordShape<Dims> shape{"Dims",
                                         {
                                             required("core_d", &Dims::core_d, read_f64),
                                             defaulted("tip_d", &Dims::tip_d, read_f64),
                                             defaulted("width", &Dims::width, read_f64),
                                             defaulted("offset", &Dims::offset, read_f64),
                                         }};
    return shape;
}

const RecordShape<Section>& section_shape() {
    static const RecordShape<Section> shape{"Section",
                                            {
                                                required("length", &Section::length, read_f64),
                                                required("kind", &Section::kind, core_shape_from_value),
                                                defaulted("count", &Section::count, read_u32),
                                                required("start", &Section::start, dims_from_value),
                                                optional("end", &Section::end, dims_from_value),
                                            }};
    return shape;
}

const RecordShape<Grain>& grain_shape() {
    static const RecordShape<Grain> shape{"Grain",
                                          {
                                              required("od", &Grain::od, read_f64),
                                              required("length", &Grain::length, read_f64),
                                              defaulted("inhibit_top", &Grain::inhibit_top, read_bool),
                                              defaulted("inhibit_bottom", &Grain::inhibit_bottom, read_bool),
                                              required("sections", &Grain::sections, list_of(read_section)),
                                          }};
    return shape;
}

}  // namespace

Result<CoreShape> core_shape_from_text(std::string_view text) { return variant_from_text(text, core_shape_names()); }
Result<CoreShape> core_shape_from_value(const Json& v) { return read_variant(v, core_shape_names()); }

Result<Dims> dims_from_value(const Json& v) { return read_record(dims_shape(), v); }
Result<std::optional<Dims>> read_dims_option(const Json& v) { return optional_of(dims_from_value)(v); }
Result<Section> read_section(const Json& v) { return read_record(section_shape(), v); }
Result<Grain> read_grain(const Json& v) { return read_record(grain_shape(), v); }
Result<std::vector<Grain>> read_grains(const Json& v) { return list_of(read_grain)(v); }

OrderedJson write_dims(const Dims& dims) {
    OrderedJson o = OrderedJson::object();
    o["core_d"] = dims.core_d;
    o["tip_d"] = dims.tip_d;
    o["width"] = dims.width;
    o["offset"] = dims.offset;
    return o;
}

OrderedJson write_section(const Section& section) {
    OrderedJson o = OrderedJson::object();
    o["length"] = section.length;
    o["kind"] = core_shape_text(section.kind);
    o["count"] = section.count;
    o["start"] = write_dims(section.start);
    o["end"] = section.end ? write_dims(*section.end) : OrderedJson(nullptr);
    return o;
}

OrderedJson write_grain(const Grain& grain) {
    OrderedJson o = OrderedJson::object();
    o["od"] = grain.od;
    o["length"] = grain.length;
    o["inhibit_top"] = grain.inhibit_top;
    o["inhibit_bottom"] = grain.inhibit_bottom;
    OrderedJson sections = OrderedJson::array();
    for (const auto& s : grain.sections) sections.push_back(write_section(s));
    o["sections"] = std::move(sections);
    return o;
}

OrderedJson write_grains(const std::vector<Grain>& grains) {
    OrderedJson a = OrderedJson::array();
    for (const auto& g : grains) a.push_back(write_grain(g));
    return a;
}

}  // namespace ketterly
