/*
 * Builds plans from one hand-filled instance and checks the figures and notes drawn from its
 * ignition estimates, the sentences given when no plan may be made, and the trip to document text
 * and back. The tests copy clean_instance() and change only what they are about, so the fixture
 * has to keep passing the gates of build_test_plan. The reading test turns a plan into text and
 * then into Json, alters one member, and gives the result to read_test_plan_file, so format,
 * version and record are judged together.
 */
#include "reference/test_plan.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "reference/reference_test_support.hpp"

namespace ketterly {
namespace {

// An instance that may be sent to a stand, with one nozzle of the test's own.
ReferenceInstance clean_instance() {
    ReferenceInstance inst;
    inst.design_id = "REF-EB-50-HI";
    inst.purpose = FiringPurpose::erosive_characterization;
    inst.propellant = "Worked";
    inst.hardware = test_support::own_hardware();
    inst.segments = 3;
    // Each tap becomes one channel in this order: "head" gives "pressure_head", then "aft" gives
    // "pressure_aft".
    inst.taps = {"head", "aft"};
    inst.hardware_ok = true;
    ReferenceNozzle nz;
    nz.id = "N1";
    nz.p0_pa = 3456789;
    nz.throat_d_m = 0.0139;
    // The last two estimates tie at 4e6 and lie above the nozzle's own 3456789, so a test can tell
    // the worst pressure from the no-erosion one and see which of two equals is named.
    nz.ignition = {{"M-SRV", 3456789, 1.0, 1.0}, {"M-TL", 4e6, 1.157, 1.3}, {"M-MP", 4e6, 1.157, 1.2}};
    inst.nozzles = {nz};
    return inst;
}

TEST(TestPlan, BuiltFromTheWorstEstimate) {
    const ReferenceInstance inst = clean_instance();
    auto plan = build_test_plan(inst, inst.nozzles[0], "C-07", std::nullopt);
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(plan->worst_method, "M-MP");  // the later of two equal estimates
    EXPECT_EQ(plan->alarm_pressure_pa, 4e6);
    EXPECT_EQ(plan->expected_p_worst_pa, 4e6);
    // One and a half times the worst pressure: 4e6 gives 6e6. Both channels below carry this same
    // figure.
    EXPECT_EQ(plan->min_transducer_range_pa, 6e6);
    ASSERT_EQ(plan->channels.size(), 2u);
    EXPECT_EQ(plan->channels[0].kind, "pressure_head");
    EXPECT_EQ(plan->channels[1].kind, "pressure_aft");
    for (const auto& c : plan->channels) EXPECT_EQ(c.min_range_pa, 6e6);
    // Pressures in the note are in MPa with two decimals, so 3456789 Pa reads 3.46. The note is
    // taken with at(), which throws on a shorter list instead of reading past its end.
    EXPECT_EQ(plan->notes.at(1),
              "Measure the throat before and after. Expected no-erosion ignition pressure 3.46 MPa; the worst model "
              "says 4.00 MPa.");
    // The fixture sets no design revision, so this is the one a plan gets by default.
    EXPECT_EQ(plan->design_revision, 1u);
    EXPECT_FALSE(plan->propellant_id);
    const std::string compact = to_compact(write_test_plan(*plan));
    // An absent optional has to leave its key out altogether; the search for null below would
    // catch one written with an empty value.
    EXPECT_EQ(compact.find("propellant_id"), std::string::npos);
    EXPECT_EQ(compact.find("null"), std::string::npos);
}

TEST(TestPlan, PropellantIdentity) {
    const ReferenceInstance inst = clean_instance();
    Propellant p = test_support::worked_example_propellant();
    p.revision = 7;
    EXPECT_FALSE(test_plan_for(inst, inst.nozzles[0], "", p)->propellant_revision);  // no id: no revision either
    p.id = "bkp_0123456789abcdef01234567";
    auto plan = test_plan_for(inst, inst.nozzles[0], "", p);
    EXPECT_EQ(plan->propellant_id, p.id);
    EXPECT_EQ(plan->propellant_revision, 7u);
}

TEST(TestPlan, Refusals) {
    ReferenceInstance blocked = clean_instance();
    // The blockers are joined with single spaces after the colon, so each has to be a complete
    // sentence of its own.
    blocked.blockers = {"One.", "Two."};
    auto refused = build_test_plan(blocked, blocked.nozzles[0], "C", std::nullopt);
    EXPECT_EQ(refused.error(), "This reference instance cannot be sent to a test stand yet: One. Two.");
    ReferenceInstance unchecked = clean_instance();
    // No blocker is set here: the failed hardware check is enough by itself to refuse.
    unchecked.hardware_ok = false;
    EXPECT_FALSE(build_test_plan(unchecked, unchecked.nozzles[0], "C", std::nullopt));
    ReferenceInstance quiet = clean_instance();
    quiet.nozzles[0].ignition.clear();
    EXPECT_EQ(build_test_plan(quiet, quiet.nozzles[0], "C", std::nullopt).error(),
              "No model produced an ignition estimate, so there are no alarm limits to send.");
    // Sized on the placeholder: its blocker leads the refusal.
    auto sized = size_reference_motor(test_support::worked_example_propellant(), {"REF-BATES-50", {}, {}, {}});
    auto placeholder = build_test_plan(*sized, sized->nozzles[1], "C", std::nullopt);
    EXPECT_TRUE(placeholder.error().starts_with("This reference instance cannot be sent to a test stand yet: The "
                                                "hardware profile is still Ketterly's placeholder"));
}

TEST(TestPlan, DocumentReadsBack) {
    const ReferenceInstance inst = clean_instance();
    // The spaces around the campaign id are deliberate: the last comparison of the round trip
    // shows that neither building nor reading trims them.
    auto plan = build_test_plan(inst, inst.nozzles[0], "  C-07/B ", std::string("bkp_x"));
    auto text = test_plan_document_text(*plan);
    ASSERT_TRUE(text) << text.error();
    EXPECT_TRUE(text->ends_with("}\n"));
    EXPECT_TRUE(text->starts_with("{\n  \"format\": \"brennock.eb-test-plan\",\n  \"version\": 1,\n"));
    // Two byte-order marks in a row show that the reader skips repeated ones and not just the
    // first.
    auto back = read_test_plan_file("test-plan.json", "\xEF\xBB\xBF\xEF\xBB\xBF" + *text);
    ASSERT_TRUE(back) << back.error();
    // TestPlan declares no equality operator, so the two plans are compared through their written
    // form.
    EXPECT_EQ(to_compact(write_test_plan(*back)), to_compact(write_test_plan(*plan)));
    EXPECT_EQ(back->campaign_id, "  C-07/B ");

    // A number that is not finite is refused rather than written as null.
    TestPlan broken = *plan;
    broken.expected_g_aft = NAN;
    EXPECT_FALSE(test_plan_document_text(broken));
}

TEST(TestPlan, ReadingRules) {
    const ReferenceInstance inst = clean_instance();
    Json doc = parse_json(*test_plan_document_text(*build_test_plan(inst, inst.nozzles[0], "C", std::nullopt))).value();
    struct Case {
        std::function<void(Json&)> change;
        std::string outcome;  // empty: reads
    };
    // The first two rows still read: a null in an optional member, and a member the record does
    // not know. The next three are refused with the record reader's own reason in brackets, while
    // a newer version and a foreign format tag have sentences of their own.
    const Case cases[] = {
        {[](Json& d) { d["propellant_revision"] = nullptr; }, ""},
        {[](Json& d) { d["extra"] = {1, 2}; }, ""},
        {[](Json& d) { d.erase("notes"); }, "plan.json could not be read (missing field `notes`)"},
        {[](Json& d) { d["purpose"] = "static"; },
         "plan.json could not be read (unknown variant `static`, expected `base_rate` or `erosive_characterization`)"},
        {[](Json& d) { d["purpose"] = 1; }, "plan.json could not be read (invalid type: integer `1`, expected a string)"},
        {[](Json& d) { d["version"] = 2; },
         "plan.json was written by a newer Ketterly (test plan version 2); update Ketterly"},
        {[](Json& d) { d["format"] = "brennock.other"; }, "plan.json is not a Ketterly test plan"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each row keeps one row's change from reaching the next.
        Json changed = doc;
        c.change(changed);
        auto read = read_test_plan_file("plan.json", to_compact(changed));
        // A plan that reads is mapped to the empty string, so one comparison serves both the
        // accepted and the refused rows.
        EXPECT_EQ(read ? std::string() : read.error(), c.outcome) << c.outcome;
    }
    EXPECT_EQ(read_test_plan_file("plan.json", "[1").error(),
              "plan.json is not valid JSON: it ends before its JSON does (line 1, column 2)");
}

}  // namespace
}  // namespace ketterly
