/*
 * Holds the JSON form of a firing's summary to exact texts and checks that it survives a round
 * trip. One test writes a full, a default and a partly filled record, compares each with its
 * expected text, then reads it back and writes it again. The other starts from the full record,
 * takes out a required member at the top level or inside the batch, and expects the refusal to
 * name it.
 */
#include "firings/firing_record_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/record.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

// Gives every member a value, so no null hides a key that is lost or misplaced. The quotes and the
// line break in the notes exercise escaping, and the second advisory has an empty detail, which
// must still be written.
FiringRecord full_firing() {
    FiringRecord f;
    f.test_id = "AB12-CD34-EF56";
    f.test_number = "T7";
    f.folder = "/shared/Firings/run_7_ab12cd34";
    f.samples = "/shared/Firings/run_7_ab12cd34/samples.csv";
    f.test_type = "static";
    f.sample_rate_hz = 500.0;
    f.too_slow_for = 1000.0;
    f.fired_on = "2026-03-01T10:00:00Z";
    f.provenance = "measured";
    f.design = "Moonburner, revision 4";
    f.design_id = "kty_0123456789abcdef";
    f.design_revision = 4u;
    f.batch = BatchRef{"bkb_9", 2u};
    f.usable = false;
    f.reason_code = "over_meop";
    f.notes = "Case \"bulged\"\nat 1.2 s";
    f.formulation = FormulationRef{"bkp_1", 3u, "KNSB"};
    f.t_grain_k = 293.15;
    f.advisories = {{"clipping", "channel 2", true}, {"note", "", false}};
    f.excluded = "nozzle lost";
    return f;
}

// The texts are those the hand-written writer gave, kept byte for byte.
TEST(FiringRecordJson, WritesFullAndMinimalRecordsAsBefore) {
    // Left as constructed, so its expected text also fixes the struct's defaults: "?" for the test
    // number, "unknown" for test type and provenance, "not recorded" for the design.
    FiringRecord minimal;
    FiringRecord partial;
    partial.batch = BatchRef{"bkb_1", std::nullopt};
    partial.formulation = FormulationRef{std::nullopt, std::nullopt, ""};
    // Not a number here and infinity below must both come out as null, the same as a value that
    // was never set.
    partial.sample_rate_hz = std::numeric_limits<double>::quiet_NaN();
    partial.t_grain_k = std::numeric_limits<double>::infinity();
    partial.usable = true;
    const struct {
        const char* label;
        FiringRecord firing;
        const char* text;
    } cases[] = {
        {"full", full_firing(),
             R"({"test_id":"AB12-CD34-EF56","test_number":"T7","folder":"/shared/Firings/run_7_ab12cd34",)"
             R"("samples":"/shared/Firings/run_7_ab12cd34/samples.csv","test_type":"static","sample_rate_hz":500.0,)"
             R"("too_slow_for":1000.0,"fired_on":"2026-03-01T10:00:00Z","provenance":"measured",)"
             R"("design":"Moonburner, revision 4","design_id":"kty_0123456789abcdef","design_revision":4,)"
             R"("batch":{"id":"bkb_9","revision":2},"usable":false,"reason_code":"over_meop",)"
             R"("notes":"Case \"bulged\"\nat 1.2 s","formulation":{"id":"bkp_1","revision":3,"name":"KNSB"},)"
             R"("t_grain_k":293.15,"advisories":[{"code":"clipping","detail":"channel 2","matters":true},)"
             R"({"code":"note","detail":"","matters":false}],"excluded":"nozzle lost"})"},
        {"minimal", minimal,
             R"({"test_id":"","test_number":"?","folder":"","samples":"","test_type":"unknown",)"
             R"("sample_rate_hz":null,"too_slow_for":null,"fired_on":null,"provenance":"unknown",)"
             R"("design":"not recorded","design_id":null,"design_revision":null,"batch":null,"usable":null,)"
             R"("reason_code":null,"notes":"","formulation":null,"t_grain_k":null,"advisories":[],"excluded":null})"},
        {"partial", partial,
             R"({"test_id":"","test_number":"?","folder":"","samples":"","test_type":"unknown",)"
             R"("sample_rate_hz":null,"too_slow_for":null,"fired_on":null,"provenance":"unknown",)"
             R"("design":"not recorded","design_id":null,"design_revision":null,"batch":{"id":"bkb_1",)"
             R"("revision":null},"usable":true,"reason_code":null,"notes":"","formulation":{"id":null,)"
             R"("revision":null,"name":""},"t_grain_k":null,"advisories":[],"excluded":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const OrderedJson written = write_firing_record(c.firing);
        // Comparing the compact text, not parsed values, also catches a change in key order or
        // number format, such as 500 in place of 500.0.
        EXPECT_EQ(to_compact(written), c.text);
        EXPECT_TRUE(all_numbers_finite(written));
        // What is written reads back to a record that writes the same.
        auto back = read_firing_record(to_value(written));
        // An assertion that ends the test, because the next line dereferences the result.
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(to_compact(write_firing_record(*back)), c.text);
    }
}

TEST(FiringRecordJson, RefusesARecordWithoutItsRequiredMembers) {
    auto written = to_value(write_firing_record(full_firing()));
    written.erase("notes");
    auto refused = read_firing_record(written);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), missing_field("notes").message);
    written = to_value(write_firing_record(full_firing()));
    // The batch is present but lacks its id. The expected message is the one for a plain "id",
    // with no mention of the batch around it.
    written["batch"] = Json::object({{"revision", 2}});
    refused = read_firing_record(written);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), missing_field("id").message);
}

}  // namespace
}  // namespace ketterly
