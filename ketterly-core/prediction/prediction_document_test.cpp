/*
 * Exercises the prediction document with results and motors built by hand instead of real runs.
 * Each case passes them through build_prediction_document, then looks at the struct itself, at the
 * JSON value from write_prediction_document or at the finished file text. Between them the cases
 * pin how curves are thinned, which members disappear when they have nothing to hold, and the
 * layout of the text.
 */
#include "prediction/prediction_document.hpp"

#include <gtest/gtest.h>

#include "json/write.hpp"

namespace ketterly {
namespace {

// Just the step at index 1 can get an aft pressure, so the flag has no effect with fewer than two
// steps.
PredictionResult prediction_of(size_t steps, size_t baseline_points, bool aft_on_first) {
    PredictionResult p;
    p.method = "M-TL";
    p.method_version = "1";
    for (size_t i = 0; i < steps; ++i) {
        PredictionStep s;
        s.t = 0.01 * double(i);
        s.pressure = 1e6;
        s.thrust = 100;
        if (aft_on_first && i == 1) s.p_aft = 9e5;
        p.steps.push_back(s);
    }
    for (size_t i = 0; i < baseline_points; ++i) p.baseline_curve.push_back({0.01 * double(i), 1e6, 90});
    p.summary.peak_pressure = 2e6;
    p.baseline.peak_pressure = 1.5e6;
    return p;
}

Motor named_motor() {
    Motor m;
    m.name = "M 1";
    m.id = "ktd_0123456789abcdef01234567";
    m.revision = 4;
    m.propellant.name = "P";
    // Set but empty, which must stay distinct from no id at all; the blank motor further down gets
    // the latter through reset().
    m.propellant.id = "";
    m.propellant.revision = 2;
    return m;
}

TEST(PredictionDocument, CurvesAreThinnedToTheTarget) {
    // The counts fit a whole-number stride of n / points, starting at the first sample: 3999 /
    // 2000 is 1 and keeps all, while 5999 / 2000 is 2 and keeps 3000, more than the target.
    // Targets of 0 and 1 behave like 2: 5 / 2 is 2, which keeps samples 0, 2 and 4.
    struct Case {
        size_t n, points, kept;
    } cases[] = {{3999, 2000, 3999}, {4000, 2000, 2000}, {5999, 2000, 3000}, {0, 2000, 0}, {5, 0, 3}, {5, 1, 3}};
    for (const auto& c : cases) {
        const auto d = build_prediction_document(named_motor(), prediction_of(c.n, c.n, false), c.points, "t", false);
        EXPECT_EQ(d.steps.size(), c.kept) << c.n << " at " << c.points;
        EXPECT_EQ(d.baseline_curve.size(), c.kept) << c.n << " at " << c.points;
    }
}

TEST(PredictionDocument, MembersPresentOnlyWhenTheyHold) {
    // One step of 5000 has an aft pressure; thinning by 2 drops it, the basis stays.
    auto d = build_prediction_document(named_motor(), prediction_of(5000, 10, true), 2000, "2026-12-17 10:00:00", false);
    Json v = to_value(write_prediction_document(d));
    EXPECT_EQ(v["format"], "brennock.eb-prediction");
    EXPECT_EQ(v["version"], 1);
    EXPECT_TRUE(v.contains("aft_pressure_basis"));
    for (const auto& s : v["steps"]) EXPECT_FALSE(s.contains("p_aft_pa"));
    EXPECT_FALSE(v.contains("motor_id"));
    EXPECT_FALSE(v.contains("motor_revision"));
    EXPECT_EQ(v["propellant_id"], "");  // an empty id is still an id
    EXPECT_EQ(v["propellant_revision"], 2);
    EXPECT_EQ(v["written_utc"], "2026-12-17 10:00:00Z");
    EXPECT_FALSE(v.contains("provenance_floor"));
    EXPECT_FALSE(v.contains("notice"));
    EXPECT_EQ(v["notes"].size(), 4u);

    // Names vanish when empty, but the propellant id vanishes only when unset.
    Motor blank = named_motor();
    blank.name = "";
    blank.propellant.name = "";
    blank.propellant.id.reset();
    d = build_prediction_document(blank, prediction_of(3, 3, false), 2000, "t", true);
    v = to_value(write_prediction_document(d));
    EXPECT_FALSE(v.contains("aft_pressure_basis"));
    EXPECT_FALSE(v.contains("motor"));
    EXPECT_FALSE(v.contains("propellant"));
    EXPECT_FALSE(v.contains("propellant_id"));
    EXPECT_FALSE(v.contains("propellant_revision"));  // a revision without an id
    EXPECT_EQ(v["motor_id"], "ktd_0123456789abcdef01234567");
    EXPECT_EQ(v["motor_revision"], 4);
}

TEST(PredictionDocument, FileTextIsIndentedWithOneSamplePerLine) {
    auto p = prediction_of(2, 1, true);
    const auto text = prediction_document_file_text(build_prediction_document(named_motor(), p, 2000, "t", false));
    EXPECT_EQ(text.substr(0, 44), "{\n  \"format\": \"brennock.eb-prediction\",\n  \"v");
    // Uses the second sample because it has the aft pressure; whole values must keep their ".0".
    EXPECT_NE(text.find("\n    {\n      \"t_s\": 0.01,\n      \"p_head_pa\": 1000000.0,\n      \"p_aft_pa\": 900000.0,\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"cautions\": []"), std::string::npos);
    // Together the two checks allow exactly one newline at the end.
    EXPECT_TRUE(text.ends_with("}\n"));
    EXPECT_FALSE(text.ends_with("}\n\n"));
}

}  // namespace
}  // namespace ketterly
