/*
 * Tests the case-loads functions from the helpers up to the written document. Rounding, resampling
 * and hashing are checked on plain values and a test motor; the later tests pass a motor through
 * build_case_loads, hand the result to build_case_loads_doc and finally read the text back. Each
 * test makes its own motor, so nothing carries over between them. A document needs a design id on
 * the motor, while the loads themselves can be built without one.
 */
#include "case_link/case_loads.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ballistics/test_motors.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using test_motors::bates_motor;
using test_motors::tl_bates_motor;

constexpr const char* kId = "ktd_0123456789abcdef01234567";

TEST(RoundSig6, SixSignificantDigits) {
    const std::pair<double, double> rows[] = {
        {0.000123456789, 0.000123457}, {3.14159265, 3.14159}, {123.4567, 123.457}, {2.000004, 2.0},
        {-98765432.1, -98765400.0},    {0.0, 0.0},            {1e300, 1e300},
        // Halves go away from zero, as the case request rounds them too.
        {1101325.0, 1101330.0},        {-0.1234565, -0.123457},
    };
    // Exact comparison works because a result read from six decimal digits is the same double as
    // the literal with those digits. In 1101325 the seventh digit is an exact half: away from zero
    // gives 1101330, where rounding to even would give 1101320.
    for (const auto& [in, out] : rows) EXPECT_EQ(round_sig6(in), out) << in;
    // Far below 1e-303 a power of ten overflows; the value must keep its size.
    for (double tiny : {1e-310, 4.9e-324, 1.234567e-305}) {
        // 4.9e-324 is the smallest positive double and cannot hold six digits, so these values are
        // only asked to stay finite and above zero.
        EXPECT_TRUE(std::isfinite(round_sig6(tiny))) << tiny;
        EXPECT_GT(round_sig6(tiny), 0.0) << tiny;
    }
    // Scaling this value to a six-digit integer would take a factor of 1e310, beyond the largest
    // double of about 1.8e308.
    EXPECT_DOUBLE_EQ(round_sig6(1.234567e-305), 1.23457e-305);
    EXPECT_TRUE(std::isnan(round_sig6(NAN)));
    EXPECT_EQ(round_sig6(INFINITY), INFINITY);
}

TEST(Resample, StepsKeepTheFirstTheLastAndThePeak) {
    struct Row {
        size_t n;
        size_t peak;
        size_t kept;
    };
    // 150 steps are under the limit of 200 and all stay. For 1000 steps the even spacing is
    // 999/199, about 5.02, which gives 502 and then 507 near the middle, so a peak at 503 is kept
    // only if it takes a place of its own without raising the count. The other rows put the peak
    // on the last step and right beside the first.
    for (const Row& row : {Row{150, 70, 150}, Row{1000, 503, 200}, Row{1000, 999, 200}, Row{201, 1, 200}}) {
        std::vector<double> p(row.n, 1.0);
        p[row.peak] = 2.0;
        const auto kept = resample_indices(p);
        ASSERT_EQ(kept.size(), row.kept) << row.n;
        EXPECT_EQ(kept.front(), 0u);
        EXPECT_EQ(kept.back(), row.n - 1);
        // The order matters to the next check too, since a binary search means nothing on unsorted
        // indices.
        EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
        EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), row.peak)) << row.n << " " << row.peak;
    }
    // One element too many: the spacing is 100/99, so i = 49 gives 49.49 and index 49, i = 50
    // gives 50.51 and index 51, and index 50 is the one left out.
    const auto moments = spread_indices(101, 100);
    ASSERT_EQ(moments.size(), 100u);
    EXPECT_EQ(moments.front(), 0u);
    EXPECT_EQ(moments.back(), 100u);
    EXPECT_EQ(spread_indices(100, 100).size(), 100u);
    EXPECT_TRUE(resample_indices({}).empty());
}

TEST(CaseLoadsHash, NamesWhatTheRunRestsOn) {
    const Motor m = bates_motor();
    const std::string base = case_loads_inputs_hash(m, "M-MA", std::nullopt);
    EXPECT_EQ(base.size(), 64u);
    EXPECT_EQ(base, case_loads_inputs_hash(m, "M-MA", Json::object()));  // empty params are no params
    Motor with_default_inputs = m;
    // Default erosive inputs must hash like absent ones, or filling in the defaults would disown a
    // remembered run.
    with_default_inputs.erosive_inputs = RunIn{};
    EXPECT_EQ(base, case_loads_inputs_hash(with_default_inputs, "M-MA", std::nullopt));
    Motor renamed = m;
    renamed.name = "Other";
    renamed.notes = "notes do not count";
    EXPECT_EQ(base, case_loads_inputs_hash(renamed, "M-MA", std::nullopt));

    // Five copies, each with one input changed, so an input dropped from the hash shows up by
    // itself.
    std::vector<Motor> changed(5, m);
    changed[0].limits.ambient_pressure = 90000.0;
    changed[1].limits.resolution = Resolution::fine;
    changed[2].grains[1].length = 0.09;
    changed[3].nozzle.exit_d = 0.03;
    changed[4].erosive_inputs = RunIn{.t_initial = 290.0};
    for (const Motor& c : changed) EXPECT_NE(base, case_loads_inputs_hash(c, "M-MA", std::nullopt));
    EXPECT_NE(base, case_loads_inputs_hash(m, "M-TL", std::nullopt));
    EXPECT_NE(base, case_loads_inputs_hash(m, "M-MA", *parse_json(R"({"k":1})")));
}

TEST(CaseLoads, ErosiveStatusFollowsTheRememberedRun) {
    Motor m = tl_bates_motor();
    m.id = kId;
    m.revision = 3;
    struct Row {
        std::optional<ErosiveRun> run;
        const char* state;
    };
    // The last three rows share a method that does not give a current run. With a key, the run's
    // revision decides: 3 equals the motor's and is "failed", 2 is older and is "stale". Without
    // key and revision it is "failed" as well. The spelling of the method counts, as "M-SRV" gives
    // "none".
    const Row rows[] = {
        {std::nullopt, "none"},
        {ErosiveRun{.method = "M-SRV"}, "none"},
        {ErosiveRun{.method = "   "}, "none"},
        {ErosiveRun{.method = "M-TL"}, "current"},
        {ErosiveRun{.method = "m-srv", .key = "k", .revision = 3}, "failed"},
        {ErosiveRun{.method = "m-srv", .key = "k", .revision = 2}, "stale"},
        {ErosiveRun{.method = "m-srv"}, "failed"},
    };
    for (const Row& row : rows) {
        m.erosive_run = row.run;
        auto in = build_case_loads(m, false);
        // Holds for the failed and stale rows too: an erosive run that cannot be predicted must
        // not cost the standard loads.
        ASSERT_TRUE(in.ok()) << in.error();
        EXPECT_EQ(in->erosive_status.state, row.state) << (row.run ? row.run->method : "no run");
        EXPECT_FALSE(in->bonded_area.has_value());
        if (std::string_view(row.state) == "current") {
            ASSERT_TRUE(in->erosive_run && in->prediction);
            // The key is what the case check computes for the unchanged design.
            EXPECT_EQ(in->erosive_run->key, case_loads_inputs_hash(m, "M-TL", std::nullopt));
            // The row set neither key nor revision, so both were filled in by the build, the
            // revision from the motor.
            EXPECT_EQ(in->erosive_run->revision, 3u);
            EXPECT_DOUBLE_EQ(*in->erosive_run->peak_pressure, in->prediction->summary.peak_pressure);
        } else if (std::string_view(row.state) != "none") {
            EXPECT_EQ(in->erosive_run, row.run);  // kept unchanged
            EXPECT_TRUE(in->erosive_status.reason.has_value());
        } else {
            EXPECT_FALSE(in->erosive_run.has_value());
        }
    }
}

TEST(CaseLoads, BondedAreaOfRoundCoresIsTheWholeOuterSurface) {
    const Motor m = bates_motor();
    auto in = build_case_loads(m, true);
    ASSERT_TRUE(in.ok()) << in.error();
    double expected = 0.0;
    // Side surface only, pi times diameter times length for each grain; the end faces add nothing.
    for (const auto& g : m.grains) expected += std::numbers::pi * g.od * g.length;
    ASSERT_TRUE(in->bonded_area.has_value());
    EXPECT_NEAR(*in->bonded_area, expected, 1e-9);
}

TEST(CaseLoadsDoc, RefusesAnUnsavedDesignAndIsCompact) {
    Motor m = tl_bates_motor();
    m.erosive_run = ErosiveRun{.method = "M-TL"};
    auto in = build_case_loads(m, false);
    ASSERT_TRUE(in.ok());
    auto refused = build_case_loads_doc(m, *in, "2026-01-01T00:00:00Z", "Ketterly 0.34.0");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), kSaveFirstForLoads);

    // The inputs built before the id was set are used again, as the id is needed only by the
    // document.
    m.id = kId;
    auto doc = build_case_loads_doc(m, *in, "2026-01-01T00:00:00Z", "Ketterly 0.34.0");
    ASSERT_TRUE(doc.ok()) << doc.error();
    EXPECT_EQ((*doc)["format"], "brennock.case-loads");
    EXPECT_EQ((*doc)["version"], 1);
    EXPECT_TRUE((*doc)["case"].is_null());
    ASSERT_EQ((*doc)["runs"].size(), 2u);
    EXPECT_EQ((*doc)["runs"][0]["label"], "standard");
    EXPECT_EQ((*doc)["runs"][1]["label"], "erosive");
    EXPECT_EQ((*doc)["erosive_status"]["state"], "current");
    EXPECT_EQ((*doc)["propellant"]["source"], "typed in Ketterly");
    EXPECT_EQ((*doc)["nozzle"]["sizing"], "fixed");
    EXPECT_LE((*doc)["runs"][0]["t"].size(), 200u);
    EXPECT_EQ((*doc)["runs"][0]["mass_flux"].size(), in->liner.z.size());
    const std::string text = case_loads_text(*doc);
    EXPECT_TRUE(text.ends_with("}\n"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    // A space after a member's colon would mean indented output.
    EXPECT_EQ(text.find("\": "), std::string::npos);
    EXPECT_EQ(text.find("e+"), std::string::npos);

    // A "current" status passed without a prediction is no erosive run at all.
    CaseLoadsInputs standard_only = *in;
    // The copy keeps its "current" status and its erosive run, so the document has to go by the
    // prediction and clear the method with the state.
    standard_only.prediction.reset();
    doc = build_case_loads_doc(m, standard_only, "t", "g");
    EXPECT_EQ(to_string((*doc)["erosive_status"]), R"({"method":null,"reason":null,"state":"none"})");
    EXPECT_EQ((*doc)["runs"].size(), 1u);
}

// The declaration that writes the document reads it back to the same bytes,
// and refuses what is not one in a sentence.
TEST(CaseLoadsDoc, ReadsBackByItsOwnDeclaration) {
    Motor m = tl_bates_motor();
    m.erosive_run = ErosiveRun{.method = "M-TL"};
    m.id = kId;
    m.case_ref = CaseRef{"wcc_0123456789abcdef01234567", 2, "Tube"};
    auto in = build_case_loads(m, true);
    ASSERT_TRUE(in.ok()) << in.error();
    auto doc = build_case_loads_doc(m, *in, "2026-01-01T00:00:00Z", "Ketterly 0.34.0");
    ASSERT_TRUE(doc.ok()) << doc.error();
    const std::string text = case_loads_text(*doc);
    // The three bytes in front are the UTF-8 byte order mark, which the reader has to skip.
    auto back = read_case_loads_document("\xEF\xBB\xBF" + text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->case_link->revision, 2u);
    // The writer ends without a line feed, so it is added here to match the file's text byte for
    // byte.
    EXPECT_EQ(to_compact_bare_exponent(write_case_loads_document(*back)) + "\n", text);

    // The rows follow the order of the checks: format, version, then members. The last one also
    // lacks ambient_pa and case, but those are optional, so created_utc is the first to be missed.
    const std::pair<std::string, std::string> refused[] = {
        {R"({"format":"brennock.case-request","version":1})", "It is not a case-loads document."},
        {R"({"format":"brennock.case-loads","version":2})",
         "It is a case-loads document from a newer Ketterly (version 2)."},
        {R"({"format":"brennock.case-loads"})", "It is a case-loads document with no version Ketterly knows."},
        {R"({"format":"brennock.case-loads","version":1})",
         "It is a case-loads document that cannot be read: missing field `created_utc`."},
    };
    for (const auto& [text_in, sentence] : refused) {
        auto read = read_case_loads_document(text_in);
        EXPECT_EQ(read ? std::string("read") : read.error(), sentence) << text_in;
    }
}

}  // namespace
}  // namespace ketterly
