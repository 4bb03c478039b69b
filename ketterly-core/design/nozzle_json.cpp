/*
 * Turns the JSON of a nozzle into typed values and back. One table of members drives both
 * directions for the nozzle itself, so names, order and defaults cannot drift apart between reader
 * and writer. The sizing and the erosion have their own functions, which the table calls, because
 * the meaning of their number depends on a mode that has to be read first. The first error met is
 * returned and ends the reading.
 */
#include "design/nozzle_json.hpp"

#include <string>
#include <utility>
#include <vector>

#include "json/record.hpp"

namespace ketterly {
namespace {

// Built once, on the first call, from the same function that writes the words, so reading and
// writing agree. The order here is the order in which an unknown word's error lists the choices. A
// new mode has to be added to this list as well, or it would be written but refused on reading.
const std::vector<std::pair<std::string_view, ThroatSizingMode>>& sizing_names() {
    static const std::vector<std::pair<std::string_view, ThroatSizingMode>> names = [] {
        std::vector<std::pair<std::string_view, ThroatSizingMode>> out;
        for (auto m : {ThroatSizingMode::fixed, ThroatSizingMode::initial_kn, ThroatSizingMode::peak_kn,
                       ThroatSizingMode::peak_pressure})
            out.emplace_back(throat_sizing_mode_text(m), m);
        return out;
    }();
    return names;
}

// The enumerators are listed by hand here too, so a new erosion mode needs an entry before its
// word can be read.
const std::vector<std::pair<std::string_view, ThroatErosionMode>>& erosion_names() {
    static const std::vector<std::pair<std::string_view, ThroatErosionMode>> names = [] {
        std::vector<std::pair<std::string_view, ThroatErosionMode>> out;
        for (auto m : {ThroatErosionMode::none, ThroatErosionMode::rate, ThroatErosionMode::pressure,
                       ThroatErosionMode::measured})
            out.emplace_back(throat_erosion_mode_text(m), m);
        return out;
    }();
    return names;
}

// The content of a sizing: null for fixed, a number for the other modes.
Result<ThroatSizing> sizing_content(ThroatSizingMode mode, const Json& value) {
    if (mode == ThroatSizingMode::fixed) {
        // Even a plain 0 is refused for fixed, so a number that would have no effect is reported
        // and not silently dropped.
        if (!value.is_null()) return invalid_type(value, "unit variant ThroatSizing::Fixed");
        return ThroatSizing{};
    }
    auto x = read_f64(value);
    if (!x) return std::move(x).take_error();
    return ThroatSizing{mode, *x};
}

// The tag of an erosion: a text only.
Result<ThroatErosionMode> erosion_tag(const Json& v) {
    // Stricter than the sizing's object form, which also takes a map such as
    // {"peak_pressure":null} as its tag.
    if (!v.is_string()) return invalid_type(v, "variant identifier");
    return throat_erosion_mode_from_text(v.get_ref<const std::string&>());
}

// These capitalised names appear only in the error for an array that lacks its number. They are
// not the JSON words, which are lower case.
std::string erosion_variant_name(ThroatErosionMode mode) {
    switch (mode) {
        case ThroatErosionMode::rate: return "Rate";
        case ThroatErosionMode::pressure: return "Pressure";
        case ThroatErosionMode::measured: return "Measured";
        case ThroatErosionMode::none: break;
    }
    return "None";
}

// The order of the entries is both the written order and the meaning of each position in the array
// form. Moving an entry changes how existing arrays are read. A defaulted member that is missing
// keeps the value set in Nozzle, for example 0.95 for efficiency.
const RecordShape<Nozzle>& nozzle_shape() {
    static const RecordShape<Nozzle> shape{"Nozzle",
                                           {
                                               required("throat_d", &Nozzle::throat_d, f64_kind),
                                               required("exit_d", &Nozzle::exit_d, f64_kind),
                                               defaulted("efficiency", &Nozzle::efficiency, f64_kind),
                                               defaulted("div_half_angle", &Nozzle::div_half_angle, f64_kind),
                                               defaulted("sizing", &Nozzle::sizing,
                                                         kind_of(read_throat_sizing, write_throat_sizing)),
                                               // A nozzle without throat erosion leaves the member out.
                                               defaulted("erosion", &Nozzle::erosion,
                                                         kind_of(read_throat_erosion, write_throat_erosion),
                                                         left_out_when([](const ThroatErosion& e) {
                                                             // Leaving it out loses nothing, because a missing
                                                             // erosion is read as mode none.
                                                             return e.mode == ThroatErosionMode::none;
                                                         })),
                                           }};
    return shape;
}

}  // namespace

Result<ThroatSizingMode> throat_sizing_mode_from_text(std::string_view text) {
    return variant_from_text(text, sizing_names());
}

Result<ThroatErosionMode> throat_erosion_mode_from_text(std::string_view text) {
    return variant_from_text(text, erosion_names());
}

Result<ThroatSizing> read_throat_sizing(const Json& v) {
    if (v.is_object()) {
        // "mode" sorts before "value", so the tag is always known when the content is read.
        const auto mode_it = v.find("mode");
        if (mode_it == v.end()) return missing_field("mode");
        auto mode = read_variant(*mode_it, sizing_names());
        if (!mode) return std::move(mode).take_error();
        const auto value_it = v.find("value");
        if (value_it == v.end()) {
            // Only fixed can do without a value. {"mode":"initial_kn"} is refused as missing
            // `value`.
            if (*mode == ThroatSizingMode::fixed) return ThroatSizing{};
            return missing_field("value");
        }
        return sizing_content(*mode, *value_it);
    }
    if (v.is_array()) {
        const std::string expected = "adjacently tagged enum ThroatSizing";
        if (v.empty()) return invalid_length(0, expected);
        // In the array form the tag has to be text. The map form of a tag is accepted only in an
        // object.
        if (!v[0].is_string()) return invalid_type(v[0], "variant identifier");
        auto mode = throat_sizing_mode_from_text(v[0].get_ref<const std::string&>());
        if (!mode) return std::move(mode).take_error();
        if (v.size() < 2) return invalid_length(v.size(), expected);
        auto sizing = sizing_content(*mode, v[1]);
        if (!sizing) return sizing;
        // Surplus elements are checked last, so a bad number is reported first: ["peak_kn","x",1]
        // complains about "x", not about the length 3.
        if (v.size() > 2) return invalid_length(v.size(), "fewer elements in array");
        return sizing;
    }
    return invalid_type(v, "adjacently tagged enum ThroatSizing");
}

Result<ThroatErosion> read_throat_erosion(const Json& v) {
    if (v.is_object()) {
        const auto mode_it = v.find("mode");
        if (mode_it == v.end()) return missing_field("mode");
        auto mode = erosion_tag(*mode_it);
        if (!mode) return std::move(mode).take_error();
        // Returns before any other member is looked at, so {"mode":"none","rate":1} is accepted
        // and the rate ignored.
        if (*mode == ThroatErosionMode::none) return ThroatErosion{};
        const std::string_view member = throat_erosion_member(*mode);
        // Only the mode's own member is looked up. With mode rate,
        // {"coefficient":9,"mode":"rate","rate":-2e-5} gives -2e-5 and the coefficient is ignored.
        // The sign is not checked here.
        const auto it = v.find(std::string(member));
        if (it == v.end()) return missing_field(member);
        auto x = read_f64(*it);
        if (!x) return std::move(x).take_error();
        return ThroatErosion{*mode, *x};
    }
    if (v.is_array()) {
        if (v.empty()) return missing_field("mode");
        auto mode = erosion_tag(v[0]);
        if (!mode) return std::move(mode).take_error();
        // Counts the elements after the tag, and the errors below report this count: ["none",1,2]
        // is refused with length 2, not 3. The empty array has already returned, so the
        // subtraction cannot wrap.
        const size_t rest = v.size() - 1;
        if (*mode == ThroatErosionMode::none) {
            if (rest > 0) return invalid_length(rest, "0 elements in sequence");
            return ThroatErosion{};
        }
        if (rest == 0)
            return invalid_length(0, "struct variant ThroatErosion::" + erosion_variant_name(*mode) + " with 1 element");
        auto x = read_f64(v[1]);
        if (!x) return std::move(x).take_error();
        // As with the sizing, the number is judged before the surplus.
        if (rest > 1) return invalid_length(rest, "1 element in sequence");
        return ThroatErosion{*mode, *x};
    }
    return invalid_type(v, "internally tagged enum ThroatErosion");
}

Result<Nozzle> read_nozzle(const Json& v) { return read_record(nozzle_shape(), v); }

OrderedJson write_throat_sizing(const ThroatSizing& sizing) {
    OrderedJson o = OrderedJson::object();
    o["mode"] = throat_sizing_mode_text(sizing.mode);
    // A fixed sizing must not carry a number, because the reader would refuse it.
    if (sizing.mode != ThroatSizingMode::fixed) o["value"] = sizing.value;
    return o;
}

OrderedJson write_throat_erosion(const ThroatErosion& erosion) {
    OrderedJson o = OrderedJson::object();
    o["mode"] = throat_erosion_mode_text(erosion.mode);
    // The key follows the mode, so a pressure erosion of 1e-12 becomes
    // {"mode":"pressure","coefficient":1e-12}. Mode none has no member to write.
    if (erosion.mode != ThroatErosionMode::none) o[std::string(throat_erosion_member(erosion.mode))] = erosion.value;
    return o;
}

OrderedJson write_nozzle(const Nozzle& nozzle) { return write_record(nozzle_shape(), nozzle); }

}  // namespace ketterly
