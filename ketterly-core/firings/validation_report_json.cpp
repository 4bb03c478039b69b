/*
 * Both directions work from two member tables, one for a report and one for its row per firing.
 * The reader and writer functions at the end hand a table to `read_record` or `write_record`, or
 * wrap it in `list_of` for an array. A change to a table therefore changes the accepted and the
 * written form together.
 */
#include "firings/validation_report_json.hpp"

#include "firings/basis_json.hpp"
#include "firings/record_kinds.hpp"
#include "json/record.hpp"

namespace ketterly {
namespace {

// The order of the entries is the key order when written and the position when a row comes as an
// array. With `pass` last, a row array of nine elements is refused for want of it. Moving an entry
// changes the meaning of array-form input.
const RecordShape<TestValidation>& test_validation_shape() {
    static const RecordShape<TestValidation> shape{
        "TestValidation",
        {
            required("test_id", &TestValidation::test_id, text_kind),
            required("predicted_peak_pa", &TestValidation::predicted_peak_pa, f64_kind),
            required("measured_peak_pa", &TestValidation::measured_peak_pa, f64_kind),
            required("peak_error_pc", &TestValidation::peak_error_pc, f64_kind),
            required("predicted_integral_pa_s", &TestValidation::predicted_integral_pa_s, f64_kind),
            required("measured_integral_pa_s", &TestValidation::measured_integral_pa_s, f64_kind),
            required("integral_error_pc", &TestValidation::integral_error_pc, f64_kind),
            required("window_s", &TestValidation::window_s, pair_kind),
            required("samples", &TestValidation::samples, usize_kind),
            required("pass", &TestValidation::pass, bool_kind),
        },
    };
    return shape;
}

// The eight required entries stand first so that an array may end after them; the rest then keep
// their defaults. `window` lacks `left_out_when_empty`, unlike the two maps above it, so an empty
// one is still written as `"window":""`.
const RecordShape<ValidationReport>& validation_report_shape() {
    static const RecordShape<ValidationReport> shape{
        "ValidationReport",
        {
            required("method", &ValidationReport::method, text_kind),
            required("method_version", &ValidationReport::method_version, text_kind),
            required("tolerance_pc", &ValidationReport::tolerance_pc, f64_kind),
            required("per_test", &ValidationReport::per_test, list_of(record_of(test_validation_shape()))),
            required("validated", &ValidationReport::validated, bool_kind),
            required("worst_error_pc", &ValidationReport::worst_error_pc, f64_kind),
            required("provenance", &ValidationReport::provenance, provenance_kind),
            required("cautions", &ValidationReport::cautions, list_of(text_kind)),
            defaulted("params_used", &ValidationReport::params_used, map_of(f64_kind), left_out_when_empty),
            defaulted("settings_used", &ValidationReport::settings_used, map_of(text_kind), left_out_when_empty),
            defaulted("window", &ValidationReport::window, text_kind),
            optional("basis", &ValidationReport::basis, record_of(basis_shape())),
            optional("basis_missing", &ValidationReport::basis_missing, text_kind),
        },
    };
    return shape;
}

// Defined ahead of the list functions because its return type is deduced, and a deduced type
// cannot be used before the definition.
auto validation_report_kind() { return record_of(validation_report_shape()); }

}  // namespace

Result<ValidationReport> read_validation_report(const Json& v) { return read_record(validation_report_shape(), v); }

// An element is refused with the same message as a lone report, with no index: in a list ending in
// 5 the error is "invalid type: integer `5`, expected struct ValidationReport".
Result<std::vector<ValidationReport>> read_validation_reports(const Json& v) {
    return list_of(validation_report_kind()).read(v);
}

Result<TestValidation> read_test_validation(const Json& v) { return read_record(test_validation_shape(), v); }

OrderedJson write_validation_report(const ValidationReport& report) {
    return write_record(validation_report_shape(), report);
}

OrderedJson write_validation_reports(const std::vector<ValidationReport>& reports) {
    return list_of(validation_report_kind()).write(reports);
}

OrderedJson write_test_validation(const TestValidation& row) { return write_record(test_validation_shape(), row); }

}  // namespace ketterly
