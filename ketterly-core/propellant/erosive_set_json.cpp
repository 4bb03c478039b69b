/*
 * Turns burn-rate laws and erosive-burning parameter sets into records and back, and looks up a
 * set and its parameters for use. Laws and sets go through a table of members that serves both
 * reading and writing, so the two directions stay in step. Calibration blocks and validation rows
 * are instead read by taking known members out of a working copy; whatever is left becomes the
 * record's `extra` and is appended when writing. That makes order matter: `extra` is filled after
 * the last take, and appended after the record's own members.
 */
#include "propellant/erosive_set_json.hpp"

#include <cmath>
#include <utility>

#include "json/record.hpp"
#include "json/write.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {
namespace {

// Integers pass as well as floating-point numbers. The kind is tested first so that the conversion
// is not tried on text, null or a container.
bool is_finite_number(const Json& v) {
    if (!v.is_number()) return false;
    return std::isfinite(v.get<double>());
}

// Takes out the first candidate member whose value passes `usable`.
template <class P>
std::optional<Json> take_first_member(Json& members, std::initializer_list<std::string_view> candidates, P usable) {
    // The order of the candidates is their priority, not the order of members in the JSON. A
    // candidate that is absent or fails `usable` is passed over and stays where it is.
    for (auto name : candidates) {
        auto it = members.find(name);
        if (it == members.end() || !usable(*it)) continue;
        // The value has to be moved out before the erase, which invalidates the iterator.
        Json taken = std::move(*it);
        members.erase(it);
        return taken;
    }
    return std::nullopt;
}

// An integer comes back as a double, so 2 under `error_pct` gives 2.0. Null or text under an
// earlier name does not hide a number under a later one.
std::optional<double> first_number_member(Json& members, std::initializer_list<std::string_view> candidates) {
    auto taken = take_first_member(members, candidates, is_finite_number);
    if (!taken) return std::nullopt;
    return taken->get<double>();
}

// Takes its argument by value because the takes below shrink it. For
// `{"predicted_peak_Pa":null,"predicted_Pa":4e6}` the null is passed over, 4e6 is taken from the
// fallback name, and the null member remains for `extra`.
ErosiveSetValidationRow read_validation_row(Json members) {
    ErosiveSetValidationRow row;
    row.test_id = first_text_member(members, {"test_id", "test"}).value_or("");
    row.predicted_peak_Pa = first_number_member(members, {"predicted_peak_Pa", "predicted_Pa"});
    row.measured_peak_Pa = first_number_member(members, {"measured_peak_Pa", "measured_Pa"});
    // With `{"peak_error_pc":1,"error_pc":2}` the first name wins with 1.0, and `error_pc` is kept
    // in `extra` instead of being dropped.
    row.peak_error_pc = first_number_member(members, {"peak_error_pc", "error_pc", "error_pct"});
    // A value such as "yes" is not converted: `pass` keeps its default and the text stays among
    // the kept members.
    if (auto pass = take_first_member(members, {"pass"}, [](const Json& v) { return v.is_boolean(); }))
        row.pass = pass->get<bool>();
    // Has to follow the last take, or members already read into the row would be kept a second
    // time.
    row.extra = std::move(members);
    return row;
}

// Built once, on the first call, so it does not depend on the initialization order of other files.
// The order of the entries is the order in which members are written, so moving one changes the
// output text. Members that match no entry go to `extra`.
const RecordShape<BurnRateLaw>& burn_rate_law_shape() {
    static const RecordShape<BurnRateLaw> shape{
        "BurnRateLaw",
        {
            defaulted("label", &BurnRateLaw::label, text_kind),
            required("a_mm_s", &BurnRateLaw::a_mm_s, f64_kind),
            required("n", &BurnRateLaw::n, f64_kind),
            required("p_ref_Pa", &BurnRateLaw::p_ref_Pa, f64_kind),
            optional("valid_Pa", &BurnRateLaw::valid_Pa, number_pair_kind),
            optional("T_conditioning_K", &BurnRateLaw::T_conditioning_K, f64_kind),
            optional("r2", &BurnRateLaw::r2, f64_kind),
            defaulted("tests", &BurnRateLaw::tests, list_of(text_kind)),
            defaulted("provenance", &BurnRateLaw::provenance, kind_of(read_provenance_kind, write_provenance_kind)),
            defaulted("source", &BurnRateLaw::source, kind_of(read_source, write_source)),
            defaulted("active", &BurnRateLaw::active, bool_kind),
        },
        &BurnRateLaw::extra};
    return shape;
}

// An empty `updated` or `validation` is left out when writing, whereas an empty
// `fitted_from_tests` is still written as an empty array. `params` is held as raw JSON, so its
// numbers keep their own form: 800 is written as 800, not 800.0.
const RecordShape<ErosiveSet>& erosive_set_shape() {
    static const RecordShape<ErosiveSet> shape{
        "ErosiveSet",
        {
            required("method", &ErosiveSet::method, text_kind),
            optional("method_version", &ErosiveSet::method_version, text_kind),
            // Parameters that are somehow not an object are written as an empty one.
            defaulted("params", &ErosiveSet::params, kind_of(read_json_object, [](const Json& params) {
                          return params.is_object() ? to_ordered(params) : OrderedJson::object();
                      })),
            defaulted("provenance", &ErosiveSet::provenance, kind_of(read_provenance_kind, write_provenance_kind)),
            defaulted("source", &ErosiveSet::source, kind_of(read_source, write_source)),
            defaulted("fitted_from_tests", &ErosiveSet::fitted_from_tests, list_of(text_kind)),
            defaulted("updated", &ErosiveSet::updated, text_kind, left_out_when_empty),
            optional("calibration", &ErosiveSet::calibration,
                     kind_of(read_erosive_calibration, write_erosive_calibration)),
            defaulted("validation", &ErosiveSet::validation,
                      list_of(kind_of(read_erosive_validation_row, write_erosive_validation_row)),
                      left_out_when_empty),
        },
        &ErosiveSet::extra};
    return shape;
}

}  // namespace

Result<BurnRateLaw> read_burn_rate_law(const Json& value) { return read_record(burn_rate_law_shape(), value); }
Result<ErosiveSet> read_erosive_set(const Json& value) { return read_record(erosive_set_shape(), value); }

// `["T1",7,"T2"]` gives T1 and T2. A value that is not an array gives the same empty list as an
// empty array, so callers that must tell them apart check the kind first.
std::vector<std::string> collect_json_texts(const Json& array) {
    std::vector<std::string> out;
    if (!array.is_array()) return out;
    for (const auto& e : array)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

// A member holding an empty text still counts: it is taken out and returned as "", which differs
// from no result. The readers here merge the two with `value_or("")`.
std::optional<std::string> first_text_member(Json& members, std::initializer_list<std::string_view> candidates) {
    auto taken = take_first_member(members, candidates, [](const Json& v) { return v.is_string(); });
    if (!taken) return std::nullopt;
    return taken->get<std::string>();
}

// The choice rests on the kind of the member, not on its contents:
// `{"test_ids":[1,2],"tests":["T1"]}` takes `test_ids`, returns an empty list and leaves `tests`
// in place. Elements that are not texts go away with the array taken.
std::optional<std::vector<std::string>> collect_calibration_test_ids(Json& members) {
    auto taken = take_first_member(members, {"test_ids", "tests"}, [](const Json& v) { return v.is_array(); });
    if (!taken) return std::nullopt;
    return collect_json_texts(*taken);
}

Result<ErosiveSetCalibration> read_erosive_calibration(const Json& value) {
    if (!value.is_object()) return invalid_type(value, "a map");
    // The input is const, and the takes below need a copy they can remove members from.
    Json members = value;
    ErosiveSetCalibration c;
    c.test_ids = collect_calibration_test_ids(members).value_or(std::vector<std::string>{});
    c.window = first_text_member(members, {"window"}).value_or("");
    // Without a finite number the default stands, and a text such as "0.1" stays behind to be
    // kept.
    if (auto r = first_number_member(members, {"residual"})) c.residual = *r;
    c.date = first_text_member(members, {"date"}).value_or("");
    c.app_version = first_text_member(members, {"app_version"}).value_or("");
    // Only a true flag is taken; false stays among the kept members as it came.
    c.exhausted = take_first_member(members, {"exhausted"}, [](const Json& v) {
                      return v.is_boolean() && v.get<bool>();
                  }).has_value();
    // Comes after the last take, so `extra` holds just what no member above used.
    c.extra = std::move(members);
    return c;
}

// Refuses other kinds before the row is copied, since the member lookups need an object.
Result<ErosiveSetValidationRow> read_erosive_validation_row(const Json& value) {
    if (!value.is_object()) return invalid_type(value, "a map");
    return read_validation_row(value);
}

OrderedJson write_burn_rate_law(const BurnRateLaw& law) { return write_record(burn_rate_law_shape(), law); }

// The calibration block and validation rows are read by hand (members under
// fallback names, members of the wrong kind kept), so each is written here.
OrderedJson write_erosive_calibration(const ErosiveSetCalibration& calibration) {
    OrderedJson out = OrderedJson::object();
    out["test_ids"] = calibration.test_ids;
    out["window"] = calibration.window;
    out["residual"] = calibration.residual;
    out["date"] = calibration.date;
    out["app_version"] = calibration.app_version;
    if (calibration.exhausted) out["exhausted"] = true;
    append_extra(out, calibration.extra);
    return out;
}

// `test_id` and `pass` are written even at their defaults, while an absent number is left out
// instead of becoming null. Values found under a fallback name are written under the record's own
// name, so `predicted_Pa` comes back as `predicted_peak_Pa`.
OrderedJson write_erosive_validation_row(const ErosiveSetValidationRow& row) {
    OrderedJson out = OrderedJson::object();
    out["test_id"] = row.test_id;
    if (row.predicted_peak_Pa) out["predicted_peak_Pa"] = *row.predicted_peak_Pa;
    if (row.measured_peak_Pa) out["measured_peak_Pa"] = *row.measured_peak_Pa;
    if (row.peak_error_pc) out["peak_error_pc"] = *row.peak_error_pc;
    out["pass"] = row.pass;
    append_extra(out, row.extra);
    return out;
}

OrderedJson write_erosive_set(const ErosiveSet& set) { return write_record(erosive_set_shape(), set); }

// Gives null when no set matches. The pointer refers to an element inside `propellant`, so it must
// not outlive it or be used after `erosive_sets` changes.
const ErosiveSet* erosive_set_for(const Propellant& propellant, std::string_view method) {
    for (const auto& set : propellant.erosive_sets)
        if (set.method == method) return &set;
    return nullptr;
}

// Copies values and leaves the set as it was. `{"k_G":0.0002,"mode":"fast","on":true,"none":null}`
// gives one number and one text; the boolean and the null are dropped.
ParamValues split_erosive_params(const ErosiveSet& set) {
    ParamValues out;
    if (!set.params.is_object()) return out;
    for (auto it = set.params.begin(); it != set.params.end(); ++it) {
        const Json& v = it.value();
        if (is_finite_number(v)) out.numbers[it.key()] = v.get<double>();
        else if (v.is_string()) out.texts[it.key()] = v.get<std::string>();
    }
    return out;
}

// Works on its own copy, so the caller's values change only if the result is assigned back. A text
// under the same name stays in `texts`.
ParamValues with_number_param(ParamValues values, std::string_view name, double number) {
    values.numbers[std::string(name)] = number;
    return values;
}

}  // namespace ketterly
