/*
 * Turns Fit and TestFit records into JSON and back through one member table per type. Reading and
 * writing walk the same table, so key names, member kinds and order cannot drift apart between the
 * two directions. The table for Fit nests the one for its rows, and a refusal inside a row refuses
 * the whole fit.
 */
#include "firings/fit_json.hpp"

#include "firings/basis_json.hpp"
#include "firings/record_kinds.hpp"
#include "json/record.hpp"

namespace ketterly {
namespace {

// A row has no optional member, so its array form must hold exactly three elements:
// ["T1",0.025,120] reads as id, rms_rel, samples.
const RecordShape<TestFit>& test_fit_shape() {
    static const RecordShape<TestFit> shape{
        "TestFit",
        {
            required("id", &TestFit::id, text_kind),
            required("rms_rel", &TestFit::rms_rel, f64_kind),
            required("samples", &TestFit::samples, usize_kind),
        },
    };
    return shape;
}

// Entry order is part of the format: it sets the order of written keys and the positions in the
// array form. The twelve required entries stand first so that an array may stop after them, and an
// entry inserted before the end would shift the later positions. `window` and `metric` lack
// left_out_when_empty, so they are written even when empty.
const RecordShape<Fit>& fit_shape() {
    static const RecordShape<Fit> shape{
        "Fit",
        {
            required("method", &Fit::method, text_kind),
            required("method_version", &Fit::method_version, text_kind),
            required("params", &Fit::params, map_of(f64_kind)),
            required("rms_rel", &Fit::rms_rel, f64_kind),
            required("per_test", &Fit::per_test, list_of(record_of(test_fit_shape()))),
            required("tests", &Fit::tests, list_of(text_kind)),
            required("evaluations", &Fit::evaluations, usize_kind),
            required("exhausted", &Fit::exhausted, bool_kind),
            required("valid_g", &Fit::valid_g, pair_kind),
            required("valid_p_pa", &Fit::valid_p_pa, pair_kind),
            required("provenance", &Fit::provenance, provenance_kind),
            required("units", &Fit::units, map_of(text_kind)),
            defaulted("notes", &Fit::notes, list_of(text_kind), left_out_when_empty),
            defaulted("held", &Fit::held, map_of(f64_kind), left_out_when_empty),
            defaulted("settings", &Fit::settings, map_of(text_kind), left_out_when_empty),
            defaulted("window", &Fit::window, text_kind),
            defaulted("metric", &Fit::metric, text_kind),
            optional("basis", &Fit::basis, record_of(basis_shape())),
            optional("basis_missing", &Fit::basis_missing, text_kind),
            defaulted("at_bound", &Fit::at_bound, map_of(text_kind), left_out_when_empty),
            optional("peak_eps", &Fit::peak_eps, f64_kind),
        },
    };
    return shape;
}

}  // namespace

Result<Fit> read_fit(const Json& v) { return read_record(fit_shape(), v); }

Result<TestFit> read_test_fit(const Json& v) { return read_record(test_fit_shape(), v); }

OrderedJson write_fit(const Fit& fit) { return write_record(fit_shape(), fit); }

OrderedJson write_test_fit(const TestFit& row) { return write_record(test_fit_shape(), row); }

}  // namespace ketterly
