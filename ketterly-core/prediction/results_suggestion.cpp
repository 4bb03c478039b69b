/*
 * Turns a fit and validation reports into one suggestion document, provided that they share a
 * basis and that the design's propellant still gives the same one. A reference basis is picked
 * from the results, compared with a fresh result_revision_note of the design, and then each result
 * becomes an item and a label. The item builders refuse a result without a basis on their own, so
 * the first refusal ends the whole build and no partial document is returned.
 */
#include "prediction/results_suggestion.hpp"

#include "prediction/result_basis.hpp"
#include "support/utc_time.hpp"
#include "support/version.hpp"

namespace ketterly {

namespace {

// The provenance the propellant program files an item under: a fit to
// measured firings is fitted; made-up data stays marked as such.
std::string_view item_provenance(ProvenanceKind kind) {
    // A fit to measured data and a validation against it both come out as "fitted", since the two
    // item builders share this mapping. Kinds not named here fall to "estimated".
    switch (kind) {
        case ProvenanceKind::measured: return "fitted";
        case ProvenanceKind::synthetic: return "synthetic";
        case ProvenanceKind::fictitious: return "fictitious";
        default: return "estimated";
    }
}

std::string mapped_id(const TestIdMap& map, const std::string& id) {
    const auto it = map.find(id);
    // An id the map does not know is passed on unchanged, so a missing entry does not stop the
    // suggestion.
    return it == map.end() ? id : it->second;
}

Json pair_value(const NumberPair& p) { return Json::array({p.first, p.second}); }

// The propellant's name is left out here; build_results_payload writes it once, at the top of the
// document.
Json basis_value(const Basis& basis) {
    return Json{{"law", {{"a_mm_s", basis.law.a_mm_s}, {"n", basis.law.n}, {"p_ref_Pa", basis.law.p_ref_Pa}}},
                {"propellant", {{"id", basis.propellant.id}, {"revision", basis.propellant.revision}}}};
}

Json batches_value(const std::vector<BatchRef>& batches) {
    Json list = Json::array();
    // A batch without a revision keeps the key with a null value, so every entry has the same
    // shape.
    for (const auto& [id, revision] : batches)
        list.push_back(Json{{"id", id}, {"revision", revision ? Json(*revision) : Json(nullptr)}});
    return list;
}

template <class Map>
Json object_of(const Map& map) {
    // Starting from an object, not a default Json, makes an empty map come out as {} rather than
    // null.
    Json o = Json::object();
    for (const auto& [k, v] : map) o[k] = v;
    return o;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    // The separator goes in front of a text once something has been written, so "tr1" and "tr2"
    // give "tr1, tr2" and an empty list gives an empty text.
    for (const auto& t : texts) out += (out.empty() ? "" : ", ") + t;
    return out;
}

// Exact comparison: a number that is not a number never matches.
bool same_law(const BasisLaw& a, const BasisLaw& b) {
    // There is no tolerance, unlike the millionth that result_revision_note allows between a law
    // and its tab: 5.0 against 5.0000001 is another law here.
    return a.a_mm_s == b.a_mm_s && a.n == b.n && a.p_ref_Pa == b.p_ref_Pa;
}

}  // namespace

Result<Json> calibration_item(const Fit& fit, const std::vector<std::string>& test_ids,
                              const std::vector<BatchRef>& batches, std::string_view date,
                              std::string_view app_version) {
    if (!fit.basis)
        return fail(fit.basis_missing.value_or(
            "This calibration does not say which propellant revision and burn-rate law it was fitted against, so it "
            "cannot be sent. Run it again."));
    // Held constants go in first and fitted ones overwrite them: with beta held at 40 and fitted
    // at 53, 53 is sent. The separate "fitted" list keeps the names, as the merged object no
    // longer shows which constants were fitted.
    std::map<std::string, double> params = fit.held;
    for (const auto& [name, value] : fit.params) params[name] = value;  // the fitted value wins
    Json fitted = Json::array();
    for (const auto& [name, value] : fit.params) fitted.push_back(name);
    Json calibration{{"app_version", app_version},
                     {"batches", batches_value(batches)},
                     {"date", date},
                     {"evaluations", fit.evaluations},
                     {"exhausted", fit.exhausted},
                     {"fitted", std::move(fitted)},
                     {"metric", fit.metric},
                     {"residual", fit.rms_rel},
                     {"test_ids", test_ids},
                     {"valid_g", pair_value(fit.valid_g)},
                     {"valid_p_Pa", pair_value(fit.valid_p_pa)},
                     {"window", fit.window}};
    // The item id can be fixed because build_results_payload takes at most one fit, while
    // validations are numbered.
    return Json{{"basis", basis_value(*fit.basis)},
                {"calibration", std::move(calibration)},
                {"item_id", "cal1"},
                {"kind", "erosive_calibration"},
                {"method", fit.method},
                {"method_version", fit.method_version},
                {"params", object_of(params)},
                {"provenance", item_provenance(fit.provenance)},
                {"settings", object_of(fit.settings)}};
}

Result<Json> validation_item(std::string_view item_id, const ValidationReport& report, const TestIdMap& test_ids,
                             const std::vector<BatchRef>& batches) {
    if (!report.basis)
        return fail(report.basis_missing.value_or(
            "This validation does not say which propellant revision and burn-rate law it was made against, so it "
            "cannot be sent. Run it again."));
    Json ids = Json::array(), rows = Json::array();
    for (const TestValidation& row : report.per_test) {
        // The mapped id goes into both lists in the same pass, so test_ids and validation stay the
        // same length and in the same order, and a test that occurs twice is listed twice in both.
        const std::string id = mapped_id(test_ids, row.test_id);
        ids.push_back(id);
        rows.push_back(Json{{"integral_error_pc", row.integral_error_pc},
                            {"measured_peak_Pa", row.measured_peak_pa},
                            {"pass", row.pass},
                            {"peak_error_pc", row.peak_error_pc},
                            {"predicted_peak_Pa", row.predicted_peak_pa},
                            {"samples", row.samples},
                            {"test_id", id},
                            {"window_s", pair_value(row.window_s)}});
    }
    return Json{{"basis", basis_value(*report.basis)},
                {"batches", batches_value(batches)},
                {"item_id", item_id},
                {"kind", "validation"},
                {"method", report.method},
                {"method_version", report.method_version},
                {"params", object_of(report.params_used)},
                {"provenance", item_provenance(report.provenance)},
                {"settings", object_of(report.settings_used)},
                {"test_ids", std::move(ids)},
                {"tolerance_pc", report.tolerance_pc},
                {"validated", report.validated},
                {"validation", std::move(rows)},
                {"window", report.window},
                {"worst_error_pc", report.worst_error_pc}};
}

Result<Json> build_results_payload(std::string_view suggestion_id, const Propellant& propellant,
                                   std::string_view method, const std::optional<Fit>& fit,
                                   const std::vector<ValidationReport>& reports, const TestIdMap& test_ids,
                                   const std::vector<BatchRef>& batches, std::string_view created_utc) {
    // The reference basis: the fit's, else the first report's that has one.
    const Basis* reference = fit && fit->basis ? &*fit->basis : nullptr;
    // The loop ends at the first report with a basis. A fit without one does not stop the search;
    // it is refused later, when its own item is built. The pointer refers into the caller's fit or
    // reports, not to a copy.
    for (size_t i = 0; !reference && i < reports.size(); ++i)
        if (reports[i].basis) reference = &*reports[i].basis;
    if (!reference) {
        // With no basis anywhere, a recorded reason is more use than the general sentence, and the
        // fit's reason comes before those of the reports.
        if (fit && fit->basis_missing) return fail(*fit->basis_missing);
        for (const auto& report : reports)
            if (report.basis_missing) return fail(*report.basis_missing);
        return fail("There is no calibration or validation of " + std::string(method) + " to send.");
    }
    const BasisPropellant& ref = reference->propellant;
    const std::string ref_revision = std::to_string(ref.revision);
    // The design is judged as it is now, not as it was when the results were made, so an edit
    // since then is refused even if the id and revision are unchanged. This comes before any item
    // is built.
    Result<Basis> current = result_revision_note(propellant);
    if (!current)
        return fail("This result was worked out for " + ref.name + " revision " + ref_revision +
                    ", which is no longer the propellant in the design. " + current.error());
    const BasisPropellant& now = current->propellant;
    // Names are not compared here: a propellant renamed in the design still matches if its id,
    // revision and law do.
    if (now.id != ref.id || now.revision != ref.revision || !same_law(current->law, reference->law))
        return fail("This result was worked out for " + ref.name + " revision " + ref_revision +
                    ", and the design now uses " + now.name + " revision " + std::to_string(now.revision) +
                    ". Run it again for the propellant now in the design.");

    const std::string app_version = std::string(kGeneratorText);
    Json items = Json::array();
    std::vector<std::string> labels;
    if (fit) {
        std::vector<std::string> ids;
        for (const auto& id : fit->tests) ids.push_back(mapped_id(test_ids, id));
        // The first ten characters of the date-time text are the date: "2026-12-17T09:30:05" gives
        // "2026-12-17".
        Result<Json> item = calibration_item(*fit, ids, batches, created_utc.substr(0, 10), app_version);
        if (!item) return std::move(item).take_error();
        items.push_back(std::move(*item));
        // Labels use the trace ids as the fit has them, while the item above carries the mapped
        // ones.
        labels.push_back(fit->method + " calibrated from " + joined(fit->tests));
    }
    for (size_t i = 0; i < reports.size(); ++i) {
        const ValidationReport& report = reports[i];
        // Between results the whole propellant record is compared, name included, which is
        // stricter than the check against the design. A report without a basis passes by here so
        // that validation_item can refuse it with its own recorded reason.
        if (report.basis && !(report.basis->propellant == reference->propellant &&
                              same_law(report.basis->law, reference->law)))
            return fail(
                "These results were worked out for different revisions of the propellant, so they cannot go in one "
                "suggestion. Run them again.");
        // Numbering follows the order of the reports and starts at 1, so the first becomes "val1"
        // whether or not a fit comes before it.
        Result<Json> item = validation_item("val" + std::to_string(i + 1), report, test_ids, batches);
        if (!item) return std::move(item).take_error();
        items.push_back(std::move(*item));
        std::vector<std::string> ids;
        for (const auto& row : report.per_test) ids.push_back(row.test_id);
        labels.push_back(report.method + (report.validated ? " validated" : " did not validate") + " against " +
                         joined(ids));
    }
    std::string reason;
    for (const auto& label : labels) reason += (reason.empty() ? "" : "; ") + label;

    // The zone letter is added here, so a created_utc that already ended in "Z" would come out
    // with two.
    return Json{{"created_utc", std::string(created_utc) + "Z"},
                {"format", "brennock.inbox-suggestion"},
                {"from", {{"app", kAppName}, {"version", kAppVersion}}},
                {"id", suggestion_id},
                {"items", std::move(items)},
                {"propellant", {{"id", ref.id}, {"name", ref.name}, {"revision", ref.revision}}},
                {"reason", std::move(reason)},
                {"version", 2}};
}

Result<Json> build_results_payload(std::string_view suggestion_id, const Propellant& propellant,
                                   std::string_view method, const std::optional<Fit>& fit,
                                   const std::vector<ValidationReport>& reports, const TestIdMap& test_ids,
                                   const std::vector<BatchRef>& batches) {
    // The clock is read in this overload alone, which leaves the other one repeatable for a given
    // time.
    return build_results_payload(suggestion_id, propellant, method, fit, reports, test_ids, batches, utc_now_text());
}

}  // namespace ketterly
