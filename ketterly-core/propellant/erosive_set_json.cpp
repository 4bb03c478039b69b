#include "propellant/erosive_set_json.hpp"

#include <cmath>
#include <utility>

#include "json/record_reader.hpp"
#include "json/write.hpp"
#include "propellant/json_list.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {
namespace {

bool is_finite_number(const Json& v) {
    if (!v.is_number()) return false;
    return std::isfinite(v.get<double>());
}

// Takes out the first candidate member whose value passes `usable`.
template <class P>
std::optional<Json> take_first_member(Json& members, std::initializer_list<std::string_view> candidates, P usable) {
    for (auto name : candidates) {
        auto it = members.find(name);
        if (it == members.end() || !usable(*it)) continue;
        Json taken = std::move(*it);
        members.erase(it);
        return taken;
    }
    return std::nullopt;
}

std::optional<double> first_number_member(Json& members, std::initializer_list<std::string_view> candidates) {
    auto taken = take_first_member(members, candidates, is_finite_number);
    if (!taken) return std::nullopt;
    return taken->get<double>();
}

ErosiveSetValidationRow read_validation_row(Json members) {
    ErosiveSetValidationRow row;
    row.test_id = first_text_member(members, {"test_id", "test"}).value_or("");
    row.predicted_peak_Pa = first_number_member(members, {"predicted_peak_Pa", "predicted_Pa"});
    row.measured_peak_Pa = first_number_member(members, {"measured_peak_Pa", "measured_Pa"});
    row.peak_error_pc = first_number_member(members, {"peak_error_pc", "error_pc", "error_pct"});
    if (auto pass = take_first_member(members, {"pass"}, [](const Json& v) { return v.is_boolean(); }))
        row.pass = pass->get<bool>();
    row.extra = std::move(members);
    return row;
}

const RecordShape<BurnRateLaw>& burn_rate_law_shape() {
    static const RecordShape<BurnRateLaw> shape{
        "BurnRateLaw",
        {
            defaulted("label", &BurnRateLaw::label, read_text),
            required("a_mm_s", &BurnRateLaw::a_mm_s, read_f64),
            required("n", &BurnRateLaw::n, read_f64),
            required("p_ref_Pa", &BurnRateLaw::p_ref_Pa, read_f64),
            optional("valid_Pa", &BurnRateLaw::valid_Pa, read_number_pair),
            optional("T_conditioning_K", &BurnRateLaw::T_conditioning_K, read_f64),
            optional("r2", &BurnRateLaw::r2, read_f64),
            defaulted("tests", &BurnRateLaw::tests, list_of(read_text)),
            defaulted("provenance", &BurnRateLaw::provenance, read_provenance_kind),
            defaulted("source", &BurnRateLaw::source, read_source),
            defaulted("active", &BurnRateLaw::active, read_bool),
        },
        &BurnRateLaw::extra};
    return shape;
}

const RecordShape<ErosiveSet>& erosive_set_shape() {
    static const RecordShape<ErosiveSet> shape{
        "ErosiveSet",
        {
            required("method", &ErosiveSet::method, read_text),
            optional("method_version", &ErosiveSet::method_version, read_text),
            defaulted("params", &ErosiveSet::params, read_json_object),
            defaulted("provenance", &ErosiveSet::provenance, read_provenance_kind),
            defaulted("source", &ErosiveSet::source, read_source),
            defaulted("fitted_from_tests", &ErosiveSet::fitted_from_tests, list_of(read_text)),
            defaulted("updated", &ErosiveSet::updated, read_text),
            defaulted("calibration", &ErosiveSet::calibration, read_erosive_calibration),
            defaulted("validation", &ErosiveSet::validation, read_erosive_validation_rows),
        },
        &ErosiveSet::extra};
    return shape;
}

}  // namespace

Result<BurnRateLaw> read_burn_rate_law(const Json& value) { return read_record(burn_rate_law_shape(), value); }
Result<ErosiveSet> read_erosive_set(const Json& value) { return read_record(erosive_set_shape(), value); }

std::vector<std::string> collect_json_texts(const Json& array) {
    std::vector<std::string> out;
    if (!array.is_array()) return out;
    for (const auto& e : array)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

std::optional<std::string> first_text_member(Json& members, std::initializer_list<std::string_view> candidates) {
    auto taken = take_first_member(members, candidates, [](const Json& v) { return v.is_string(); });
    if (!taken) return std::nullopt;
    return taken->get<std::string>();
}

std::optional<std::vector<std::string>> collect_calibration_test_ids(Json& members) {
    auto taken = take_first_member(members, {"test_ids", "tests"}, [](const Json& v) { return v.is_array(); });
    if (!taken) return std::nullopt;
    return collect_json_texts(*taken);
}

Result<std::optional<ErosiveSetCalibration>> read_erosive_calibration(const Json& value) {
    if (value.is_null()) return std::optional<ErosiveSetCalibration>{};
    if (!value.is_object()) return invalid_type(value, "a map");
    Json members = value;
    ErosiveSetCalibration c;
    c.test_ids = collect_calibration_test_ids(members).value_or(std::vector<std::string>{});
    c.window = first_text_member(members, {"window"}).value_or("");
    if (auto r = first_number_member(members, {"residual"})) c.residual = *r;
    c.date = first_text_member(members, {"date"}).value_or("");
    c.app_version = first_text_member(members, {"app_version"}).value_or("");
    // Only a true flag is taken; false stays among the kept members as it came.
    c.exhausted = take_first_member(members, {"exhausted"}, [](const Json& v) {
                      return v.is_boolean() && v.get<bool>();
                  }).has_value();
    c.extra = std::move(members);
    return std::optional<ErosiveSetCalibration>{std::move(c)};
}

Result<std::vector<ErosiveSetValidationRow>> read_erosive_validation_rows(const Json& value) {
    if (!value.is_array()) return invalid_type(value, "a sequence");
    std::vector<ErosiveSetValidationRow> rows;
    rows.reserve(value.size());
    for (const auto& element : value) {
        if (!element.is_object()) return invalid_type(element, "a map");
        rows.push_back(read_validation_row(element));
    }
    return rows;
}

OrderedJson burn_rate_law_to_json(const BurnRateLaw& law) {
    OrderedJson out = OrderedJson::object();
    out["label"] = law.label;
    out["a_mm_s"] = law.a_mm_s;
    out["n"] = law.n;
    out["p_ref_Pa"] = law.p_ref_Pa;
    if (law.valid_Pa) out["valid_Pa"] = OrderedJson::array({(*law.valid_Pa)[0], (*law.valid_Pa)[1]});
    if (law.T_conditioning_K) out["T_conditioning_K"] = *law.T_conditioning_K;
    if (law.r2) out["r2"] = *law.r2;
    out["tests"] = law.tests;
    out["provenance"] = provenance_kind_to_json(law.provenance);
    out["source"] = source_to_json(law.source);
    out["active"] = law.active;
    append_extra(out, law.extra);
    return out;
}

OrderedJson erosive_calibration_to_json(const ErosiveSetCalibration& calibration) {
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

OrderedJson erosive_validation_row_to_json(const ErosiveSetValidationRow& row) {
    OrderedJson out = OrderedJson::object();
    out["test_id"] = row.test_id;
    if (row.predicted_peak_Pa) out["predicted_peak_Pa"] = *row.predicted_peak_Pa;
    if (row.measured_peak_Pa) out["measured_peak_Pa"] = *row.measured_peak_Pa;
    if (row.peak_error_pc) out["peak_error_pc"] = *row.peak_error_pc;
    out["pass"] = row.pass;
    append_extra(out, row.extra);
    return out;
}

OrderedJson erosive_set_to_json(const ErosiveSet& set) {
    OrderedJson out = OrderedJson::object();
    out["method"] = set.method;
    if (set.method_version) out["method_version"] = *set.method_version;
    out["params"] = set.params.is_object() ? to_ordered(set.params) : OrderedJson::object();
    out["provenance"] = provenance_kind_to_json(set.provenance);
    out["source"] = source_to_json(set.source);
    out["fitted_from_tests"] = set.fitted_from_tests;
    if (!set.updated.empty()) out["updated"] = set.updated;
    if (set.calibration) out["calibration"] = erosive_calibration_to_json(*set.calibration);
    if (!set.validation.empty()) out["validation"] = list_to_json(set.validation, erosive_validation_row_to_json);
    append_extra(out, set.extra);
    return out;
}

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

ParamValues with_number_param(ParamValues values, std::string_view name, double number) {
    values.numbers[std::string(name)] = number;
    return values;
}

}  // namespace ketterly
