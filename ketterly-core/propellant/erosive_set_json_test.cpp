/*
 * Checks burn-rate laws and erosive sets by reading JSON and comparing the rewritten text or the
 * error message exactly. Where the rewritten text cannot show the outcome, tests look at the
 * records themselves: which members were kept in `extra`, and what a second read gives. The
 * remaining tests call the member-taking and parameter-splitting helpers directly, checking what
 * they return and also what they leave behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/write.hpp"
#include "propellant/erosive_set_json.hpp"
#include "propellant/record_test_support.hpp"

namespace ketterly {
namespace {

using test_support::json_of;
using test_support::rewritten;

// The three required members of a law, without braces, so a case can add members after them. The
// integers are deliberate input: 5 has to come back as 5.0.
const std::string law_base = R"("a_mm_s":5,"n":0.3,"p_ref_Pa":1000000)";
// Defaulted members as written for a law that gives none of them. They are written after the
// optional members and before `active`, which is why the cases splice this text into the middle.
const std::string law_tail = R"("tests":[],"provenance":"unknown","source":{"kind":"","ref":""})";

// Null means absent for an optional member such as `valid_Pa`, but is a type error for a defaulted
// one such as `label`. `method_version` is not a member of a law, so it is kept and written after
// `active`, the last own member.
TEST(BurnRateLawRecord, ReadAndRewritten) {
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {"{" + law_base + "}",
         R"({"label":"","a_mm_s":5.0,"n":0.3,"p_ref_Pa":1000000.0,)" + law_tail + R"(,"active":false})"},
        {"{" + law_base + R"(,"active":true,"valid_Pa":[1e6,1e7],"r2":0.99,"method_version":"2","T_conditioning_K":null})",
         R"({"label":"","a_mm_s":5.0,"n":0.3,"p_ref_Pa":1000000.0,"valid_Pa":[1000000.0,10000000.0],"r2":0.99,)" + law_tail +
             R"(,"active":true,"method_version":"2"})"},
        {"{" + law_base + R"(,"valid_Pa":null})",
         R"({"label":"","a_mm_s":5.0,"n":0.3,"p_ref_Pa":1000000.0,)" + law_tail + R"(,"active":false})"},
        {"{" + law_base + R"(,"valid_Pa":[1,2,3]})", "invalid length 3, expected fewer elements in array"},
        {"{" + law_base + R"(,"valid_Pa":5})", "invalid type: integer `5`, expected an array of length 2"},
        {R"({"p_ref_Pa":1})", "missing field `a_mm_s`"},
        {"{" + law_base + R"(,"tests":[3]})", "invalid type: integer `3`, expected a string"},
        {"{" + law_base + R"(,"active":"yes"})", "invalid type: string \"yes\", expected a boolean"},
        {"{" + law_base + R"(,"label":null})", "invalid type: null, expected a string"},
    };
    // The input is added to the message because all cases share this one assertion.
    for (const auto& c : cases) EXPECT_EQ(rewritten(read_burn_rate_law, write_burn_rate_law, c.in), c.out) << c.in;
}

// What follows `method` in a set with nothing else given. It ends before `calibration` and
// `validation`, so cases append those after it.
const std::string set_tail = R"("params":{},"provenance":"unknown","source":{"kind":"","ref":""},"fitted_from_tests":[])";

// `{"params":null}` also lacks `method`, yet reports the null: members are checked as they are
// met, and missing ones are looked for afterwards. Unknown provenance text such as "lab" is
// accepted and becomes "unknown". In `params`, keys come out sorted, with `G_th` before `k_G`, and
// 800 stays an integer because the object is kept as JSON.
TEST(ErosiveSetRecord, ReadAndRewritten) {
    struct Case { std::string in; std::string out; };
    const Case cases[] = {
        {R"({"method":"M-TL"})", R"({"method":"M-TL",)" + set_tail + "}"},
        {R"({"params":null})", "invalid type: null, expected a map"},
        {R"({"method":null})", "invalid type: null, expected a string"},
        {R"({"Method":"M-TL"})", "missing field `method`"},
        {R"({"method":"M","updated":null})", "invalid type: null, expected a string"},
        {R"({"method":"M","fitted_from_tests":null})", "invalid type: null, expected a sequence"},
        {R"({"method":"M","validation":null})", "invalid type: null, expected a sequence"},
        {R"({"method":"M","validation":[null]})", "invalid type: null, expected a map"},
        {R"({"method":"M","calibration":[]})", "invalid type: sequence, expected a map"},
        {R"({"method":"M","provenance":null})", "invalid type: null, expected string or map"},
        {R"(["M"])", "invalid type: sequence, expected struct ErosiveSet"},
        {R"({"method":"M","method_version":"","updated":"","calibration":null,"provenance":"lab","params":{"k_G":2e-4,"G_th":800}})",
         R"({"method":"M","method_version":"","params":{"G_th":800,"k_G":0.0002},"provenance":"unknown","source":{"kind":"","ref":""},"fitted_from_tests":[]})"},
        // Calibration: fallback key, texts collected, what is left kept.
        {R"({"method":"M","calibration":{"tests":["T1",7,"T2"],"note":"x"}})",
         R"({"method":"M",)" + set_tail +
             R"(,"calibration":{"test_ids":["T1","T2"],"window":"","residual":0.0,"date":"","app_version":"","note":"x"}})"},
        {R"({"method":"M","calibration":{"test_ids":["A"],"tests":["B"]}})",
         R"({"method":"M",)" + set_tail +
             R"(,"calibration":{"test_ids":["A"],"window":"","residual":0.0,"date":"","app_version":"","tests":["B"]}})"},
        {R"({"method":"M","calibration":{"test_ids":[1,2],"tests":["T1"]}})",
         R"({"method":"M",)" + set_tail +
             R"(,"calibration":{"test_ids":[],"window":"","residual":0.0,"date":"","app_version":"","tests":["T1"]}})"},
        // A kept member bearing an own member's name is not written twice.
        {R"({"method":"M","calibration":{"test_ids":"T1","residual":"0.1","exhausted":false}})",
         R"({"method":"M",)" + set_tail +
             R"(,"calibration":{"test_ids":[],"window":"","residual":0.0,"date":"","app_version":"","exhausted":false}})"},
        {R"({"method":"M","calibration":{"residual":3,"exhausted":true}})",
         R"({"method":"M",)" + set_tail +
             R"(,"calibration":{"test_ids":[],"window":"","residual":3.0,"date":"","app_version":"","exhausted":true}})"},
        // Validation rows: fallbacks taken, names written as the record's own.
        {R"({"method":"M","validation":[{"test":"T4","predicted_Pa":5.1e6,"measured_peak_Pa":5.0e6,"error_pct":2,"pass":true}]})",
         R"({"method":"M",)" + set_tail +
             R"(,"validation":[{"test_id":"T4","predicted_peak_Pa":5100000.0,"measured_peak_Pa":5000000.0,"peak_error_pc":2.0,"pass":true}]})"},
        {R"({"method":"M","validation":[{"peak_error_pc":1,"error_pc":2}]})",
         R"({"method":"M",)" + set_tail + R"(,"validation":[{"test_id":"","peak_error_pc":1.0,"pass":false,"error_pc":2}]})"},
        {R"({"method":"M","validation":[{"predicted_peak_Pa":null,"predicted_Pa":4e6,"pass":"yes"}]})",
         R"({"method":"M",)" + set_tail + R"(,"validation":[{"test_id":"","predicted_peak_Pa":4000000.0,"pass":false}]})"},
        {R"({"method":"M","validation":[{}]})",
         R"({"method":"M",)" + set_tail + R"(,"validation":[{"test_id":"","pass":false}]})"},
    };
    // As the full text is compared, a kept member written twice or in another place fails the
    // case.
    for (const auto& c : cases) EXPECT_EQ(rewritten(read_erosive_set, write_erosive_set, c.in), c.out) << c.in;
}

// Looks at `extra` directly, because the rewritten text hides a kept member whose name an own
// member has already used.
TEST(ErosiveSetRecord, WrongKindMembersOfBlocksStayKept) {
    auto set = read_erosive_set(json_of(
        R"({"method":"M","calibration":{"residual":"0.1","exhausted":false},"validation":[{"predicted_peak_Pa":null,"predicted_Pa":4e6,"pass":"yes"}]})"));
    ASSERT_TRUE(set) << set.error();
    // The optional is dereferenced below, so an absent block must end the test here.
    ASSERT_TRUE(set->calibration);
    EXPECT_EQ(set->calibration->residual, 0.0);
    // Both members were of no use to the reader: `residual` is a text and `exhausted` is false.
    // They are kept unchanged while the fields hold their defaults.
    EXPECT_EQ(set->calibration->extra, json_of(R"({"residual":"0.1","exhausted":false})"));
    ASSERT_EQ(set->validation.size(), 1u);
    // `predicted_Pa` supplied the number and is gone; the null under the preferred name and the
    // text under `pass` remain.
    EXPECT_EQ(set->validation[0].extra, json_of(R"({"predicted_peak_Pa":null,"pass":"yes"})"));
    // Writing lets the own member win; reading back keeps the own values.
    auto again = read_erosive_set(to_value(write_erosive_set(*set)));
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->calibration->residual, 0.0);
    // On this second read the number is found under `predicted_peak_Pa` itself, since writing
    // moved it there from the fallback name.
    EXPECT_EQ(again->validation[0].predicted_peak_Pa, 4e6);
    EXPECT_FALSE(again->validation[0].pass);
}

// A candidate of the wrong kind must survive the call, and so must members that were not asked
// for.
TEST(ErosiveSetRecord, FirstTextMemberTakesOnlyTheMemberUsed) {
    Json members = json_of(R"({"test_id":5,"test":"T1","other":"x"})");
    EXPECT_EQ(first_text_member(members, {"test_id", "test"}), "T1");
    EXPECT_EQ(members, json_of(R"({"test_id":5,"other":"x"})"));
    // The number under `test_id` is now the one candidate left, so the repeated call finds no text
    // and has to leave the object unchanged.
    EXPECT_EQ(first_text_member(members, {"test_id", "test"}), std::nullopt);
    EXPECT_EQ(members, json_of(R"({"test_id":5,"other":"x"})"));

    // `test_ids` is a text here, not an array, so the reader falls back to `tests`, drops the 3
    // and leaves `test_ids` in place.
    Json calibration = json_of(R"({"test_ids":"T1","tests":["T2",3]})");
    EXPECT_EQ(collect_calibration_test_ids(calibration), std::vector<std::string>{"T2"});
    EXPECT_EQ(calibration, json_of(R"({"test_ids":"T1"})"));
    // With no array left the result is nothing at all, not an empty list.
    EXPECT_EQ(collect_calibration_test_ids(calibration), std::nullopt);
}

// Five parameters go in, and two numbers and one text come out; `on` and `none` belong to neither
// map.
TEST(ErosiveSetParams, SplitByKindAndOverride) {
    auto set = read_erosive_set(json_of(
        R"({"method":"M-TL","params":{"k_G":0.0002,"G_th":800,"mode":"fast","on":true,"none":null}})"));
    ASSERT_TRUE(set) << set.error();
    ParamValues values = split_erosive_params(*set);
    EXPECT_EQ(values.numbers, (std::map<std::string, double>{{"G_th", 800.0}, {"k_G", 0.0002}}));
    EXPECT_EQ(values.texts, (std::map<std::string, std::string>{{"mode", "fast"}}));
    // The set still has all five parameters, which shows that splitting copies and does not take
    // out.
    EXPECT_EQ(set->params.size(), 5u);

    values = with_number_param(values, "k_G", 0.0003);
    // Numbers and texts are separate maps, so the name `mode` can stand in both: 2.0 is added and
    // "fast" is untouched.
    values = with_number_param(values, "mode", 2.0);
    EXPECT_EQ(values.numbers.at("k_G"), 0.0003);
    EXPECT_EQ(values.numbers.at("mode"), 2.0);
    EXPECT_EQ(values.texts.at("mode"), "fast");
}

}  // namespace
}  // namespace ketterly
