/*
 * Checks the suggestion document and its refusals with small builders for a fit, a report and the
 * call itself. The builders agree with the published propellant, so the payload succeeds until a
 * test breaks one part. Where several refusals could apply, the exact sentence shows which check
 * came first.
 */
#include "prediction/results_suggestion.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "json/parse.hpp"
#include "prediction/published_propellant.hpp"

namespace ketterly {
namespace {

using test_propellants::published;

// Must stay equal to the basis of published(), field by field. If the two drift apart, the design
// check refuses and the tests that expect a document fail.
const Basis kBasis{{"bkp_0123456789abcdef01234567", 4, "Blue 7"}, {5.0, 0.3, 1e6}};
constexpr std::string_view kNow = "2026-12-17T09:30:05";

Fit fit() {
    Fit f;
    f.method = "M-LR";
    f.method_version = "1.2";
    f.params = {{"alpha", 0.03}, {"beta", 53.0}};
    // beta is in both params and held with different values on purpose, so that the merge has a
    // conflict to settle.
    f.held = {{"beta", 40.0}, {"g_th", 0.0}};
    f.settings = {{"alpha_mode", "specified"}};
    f.tests = {"tr1", "tr2"};
    f.rms_rel = 0.04;
    f.evaluations = 321;
    f.valid_g = {0.0, 900.0};
    f.valid_p_pa = {1e6, 7e6};
    f.provenance = ProvenanceKind::measured;
    f.window = "early_erosive";
    f.metric = "log_pressure";
    f.basis = kBasis;
    return f;
}

// Each id gets the same figures: a predicted peak of 5.2 MPa against a measured 5 MPa is the 4
// percent peak error. An empty list gives a report with a basis but no rows.
ValidationReport report(std::vector<std::string> tests, bool validated = true) {
    ValidationReport r;
    r.method = "M-LR";
    r.method_version = "1.2";
    r.tolerance_pc = 10.0;
    r.validated = validated;
    r.worst_error_pc = 4.5;
    r.provenance = ProvenanceKind::fictitious;
    r.window = "early_erosive";
    r.basis = kBasis;
    for (auto& t : tests)
        r.per_test.push_back(TestValidation{.test_id = t, .predicted_peak_pa = 5.2e6, .measured_peak_pa = 5e6,
                                            .peak_error_pc = 4.0, .integral_error_pc = -2.0, .window_s = {0.0, 0.4},
                                            .samples = 400, .pass = true});
    return r;
}

Result<Json> payload(const std::optional<Fit>& f, const std::vector<ValidationReport>& reports,
                     const Propellant& propellant = published()) {
    // Just tr1 has a mapped id, so tr2 and tr3 exercise the pass-through, and the second batch has
    // no revision in order to exercise the null.
    return build_results_payload("kts_1", propellant, "M-LR", f, reports, {{"tr1", "T-001"}},
                                 {{"b-9", 2}, {"b-10", std::nullopt}}, kNow);
}

TEST(ResultsSuggestion, AFitAndThreeReportsGiveFourItemsInOrder) {
    // The last report has no tests. It still becomes an item, with an empty validation list and a
    // label that ends after "against ".
    const auto doc = payload(fit(), {report({"tr1"}), report({"tr2", "tr3"}, false), report({})});
    ASSERT_TRUE(doc.ok()) << doc.error();
    const Json& d = *doc;
    ASSERT_EQ(d["items"].size(), 4u);
    EXPECT_EQ(d["items"][0]["item_id"], "cal1");
    EXPECT_EQ(d["items"][1]["item_id"], "val1");
    EXPECT_EQ(d["items"][2]["item_id"], "val2");
    EXPECT_EQ(d["items"][3]["item_id"], "val3");
    // The reason shows tr1 although the items carry T-001, because labels are made from the
    // unmapped ids.
    EXPECT_EQ(d["reason"],
              "M-LR calibrated from tr1, tr2; M-LR validated against tr1; M-LR did not validate against tr2, tr3; "
              "M-LR validated against ");
    EXPECT_EQ(d["created_utc"], "2026-12-17T09:30:05Z");
    EXPECT_EQ(d["format"], "brennock.inbox-suggestion");
    EXPECT_EQ(d["version"], 2);
    EXPECT_EQ(d["propellant"], (Json{{"id", kBasis.propellant.id}, {"name", "Blue 7"}, {"revision", 4}}));

    const Json& cal = d["items"][0];
    // A constant both fitted and held is sent once, with its fitted value.
    EXPECT_EQ(cal["params"], (Json{{"alpha", 0.03}, {"beta", 53.0}, {"g_th", 0.0}}));
    EXPECT_EQ(cal["calibration"]["fitted"], (Json{"alpha", "beta"}));
    EXPECT_EQ(cal["calibration"]["test_ids"], (Json{"T-001", "tr2"}));  // an unmapped id is sent as it is
    EXPECT_EQ(cal["calibration"]["date"], "2026-12-17");
    // Comparing the dumped text also fixes the key order and the explicit null, and the batches
    // must keep the order given, not a sorted one.
    EXPECT_EQ(cal["calibration"]["batches"].dump(), R"([{"id":"b-9","revision":2},{"id":"b-10","revision":null}])");
    EXPECT_EQ(cal["provenance"], "fitted");
    EXPECT_EQ(cal["basis"].dump(),
              R"({"law":{"a_mm_s":5.0,"n":0.3,"p_ref_Pa":1000000.0},"propellant":{"id":"bkp_0123456789abcdef01234567","revision":4}})");

    const Json& val = d["items"][1];
    EXPECT_EQ(val["provenance"], "fictitious");
    EXPECT_EQ(val["test_ids"], (Json{"T-001"}));
    EXPECT_EQ(val["validation"][0].dump(),
              R"({"integral_error_pc":-2.0,"measured_peak_Pa":5000000.0,"pass":true,"peak_error_pc":4.0,)"
              R"("predicted_peak_Pa":5200000.0,"samples":400,"test_id":"T-001","window_s":[0.0,0.4]})");
    EXPECT_TRUE(d["items"][3]["validation"].empty());
}

TEST(ResultsSuggestion, NothingToSendNamesTheMethod) {
    const auto doc = payload(std::nullopt, {});
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.error(), "There is no calibration or validation of M-LR to send.");
}

TEST(ResultsSuggestion, AnEditedCopyInTheDesignIsRefusedBeforeAnyItem) {
    Propellant p = published();
    p.extra["edited_from"] = *parse_json(R"({"id": "bkp_0123456789abcdef01234567", "revision": 4, "name": "Blue 7"})");
    Fit broken = fit();
    // The report still supplies a reference basis, so the design check is reached and must answer
    // before the fit's missing basis does.
    broken.basis.reset();  // would refuse on its own, later
    const auto doc = payload(broken, {report({"tr1"})}, p);
    ASSERT_FALSE(doc.ok());
    EXPECT_TRUE(doc.error().starts_with("This result was worked out for Blue 7 revision 4, which is no longer the "
                                        "propellant in the design. Blue 7 is an edited copy of Blue 7 revision 4: "))
        << doc.error();
}

TEST(ResultsSuggestion, ResultsMustRestOnTheDesignsRevisionAndOnOneAnother) {
    Propellant renamed = published();
    renamed.name = "Blue Seven";  // names are not compared with the design
    EXPECT_TRUE(payload(fit(), {}, renamed).ok());

    Propellant newer = published();
    // The id and law are unchanged, so the revision alone has to cause the refusal.
    newer.revision = 5;
    auto doc = payload(fit(), {}, newer);
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.error(),
              "This result was worked out for Blue 7 revision 4, and the design now uses Blue 7 revision 5. Run it "
              "again for the propellant now in the design.");

    ValidationReport other = report({"tr2"});
    // The id, revision and law still agree, so the name is the one difference. The fit gives the
    // reference and matches the design, which lets the build get as far as comparing the reports.
    other.basis->propellant.name = "Blue 7b";  // between results, names are compared
    doc = payload(fit(), {report({"tr1"}), other});
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.error(),
              "These results were worked out for different revisions of the propellant, so they cannot go in one "
              "suggestion. Run them again.");
}

TEST(ResultsSuggestion, AFitWithoutBasisRefusesEvenWhenAReportHasOne) {
    Fit no_basis = fit();
    no_basis.basis.reset();
    // The report's basis serves as the reference and passes the design check, so the refusal comes
    // from calibration_item, with its general sentence because no reason is recorded.
    auto doc = payload(no_basis, {report({"tr1"})});
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.error(),
              "This calibration does not say which propellant revision and burn-rate law it was fitted against, so it "
              "cannot be sent. Run it again.");
    no_basis.basis_missing = "Blue 7 has no Ombrant id and revision.";
    // With no report there is no reference at all, and the recorded reason is returned as it
    // stands, before the design is looked at.
    doc = payload(no_basis, {});
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.error(), "Blue 7 has no Ombrant id and revision.");
}

TEST(ResultsSuggestion, NumbersThatAreNotFiniteAreSentAsNull) {
    ValidationReport r = report({"tr1"});
    r.worst_error_pc = std::nan("");
    r.tolerance_pc = INFINITY;
    const auto doc = payload(std::nullopt, {r});
    ASSERT_TRUE(doc.ok()) << doc.error();
    // The check is on the dumped text because the document still holds the doubles; they turn into
    // null when it is written out.
    const std::string text = doc->dump();
    EXPECT_NE(text.find(R"("worst_error_pc":null)"), std::string::npos);
    EXPECT_NE(text.find(R"("tolerance_pc":null)"), std::string::npos);
}

}  // namespace
}  // namespace ketterly
