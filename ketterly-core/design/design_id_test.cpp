/*
 * Pins the hashed text and its digest to literals, then edits fixture designs to see which members
 * move the id. The table tests compare the id of an edited copy with that of the untouched design;
 * the later ones check the case-limit rules, null for non-finite numbers, and the round trip
 * through read_motor. A failure against a literal means the ids of already saved designs would
 * change.
 */
#include "design/design_id.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "design/motor_json.hpp"
#include "design/testdata/reader_cases.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

using testing::fixture;

TEST(DesignHash, CanonicalLimitsText) {
    // A default Limits has no stack length, and its key is left out rather than written as null.
    // Whole-number doubles keep their ".0", which is part of the hashed bytes.
    EXPECT_EQ(to_compact(limits_to_value(Limits{})),
              R"({"ambient_pressure":101325.0,"max_mass_flux":703.0695796391593,"max_pressure":6894757.293168,)"
              R"("min_port_throat":1.0,"resolution":"normal"})");
}

TEST(DesignHash, HashesTheCanonicalTextAsLowerCaseHex) {
    Motor m = fixture("bates_two_grain");
    const std::string text = design_hash_text(m);
    // "grains" sorts first among the four top-level keys and "inhibit_bottom" first within a
    // grain, so this prefix checks the key order at two levels.
    EXPECT_TRUE(text.starts_with(R"({"grains":[{"inhibit_bottom":false,)")) << text;
    EXPECT_NE(text.find(R"(,"limits":{"ambient_pressure":)"), std::string::npos);
    const std::string id = compute_design_id(m);
    ASSERT_EQ(id.size(), 64u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// Stored hashes depend on this exact text: it must never change.
TEST(DesignHash, KnownAnswer) {
    // The input gives its keys out of order, writes some doubles as integers and leaves out many
    // members, so the expected text also pins the sorting, the number format and the defaults
    // filled in on reading.
    auto v = parse_json(
        R"({"grains":[{"od":0.05,"length":0.1,"sections":[{"length":0.1,"kind":"round","start":{"core_d":0.02}}]}],)"
        R"("nozzle":{"throat_d":0.01,"exit_d":0.03},"name":"ignored","notes":"ignored",)"
        R"("propellant":{"name":"X","density":900,"tabs":[{"a":5e-5,"n":0.3,"min_pressure":0,"max_pressure":1e7}],)"
        R"("gamma":1.2,"molar_mass":25,"chamber_t":800}})");
    ASSERT_TRUE(v.ok());
    auto m = read_motor(*v);
    ASSERT_TRUE(m.ok()) << m.error();
    // Traced from the input: density 900 becomes 900.0, 5e-5 becomes 0.00005 and 1e7 becomes
    // 10000000.0. The missing efficiency appears as 0.95 and the missing limits as their defaults.
    // An absent "end" or "cstar" is kept as null, so changing null to an omitted key would alter
    // the hash just as a new default would.
    EXPECT_EQ(design_hash_text(*m),
              R"({"grains":[{"inhibit_bottom":false,"inhibit_top":false,"length":0.1,"od":0.05,"sections":[)"
              R"({"count":0,"end":null,"kind":"round","length":0.1,"start":{"core_d":0.02,"offset":0.0,"tip_d":0.0,"width":0.0}}]}],)"
              R"("limits":{"ambient_pressure":101325.0,"max_mass_flux":703.0695796391593,"max_pressure":6894757.293168,)"
              R"("min_port_throat":1.0,"resolution":"normal"},)"
              R"("nozzle":{"div_half_angle":0.0,"efficiency":0.95,"exit_d":0.03,"sizing":{"mode":"fixed"},"throat_d":0.01},)"
              R"("propellant":{"chamber_t":800.0,"cstar":null,"cstar_efficiency":1.0,"density":900.0,"gamma":1.2,)"
              R"("molar_mass":25.0,"name":"X","notes":"","source":"","tabs":[{"a":0.00005,"max_pressure":10000000.0,)"
              R"("min_pressure":0.0,"n":0.3}],"tests":[]}})");
    EXPECT_EQ(compute_design_id(*m), "3025a98e22c8427178a83264a94fd5afda92d1a6cc79116fc1ffefd8168c6b35");
}

TEST(DesignHash, OnlyWhatTheDesignComputesWithCounts) {
    // The fixture needs at least one grain with a section, because edits below index both. It must
    // also carry no stack length limit, or the edits that add case limits would drop it and move
    // the hash.
    const Motor base = fixture("star");
    const std::string h = compute_design_id(base);
    using Edit = void (*)(Motor&);
    // Lambdas without captures convert to this plain function pointer, so the table entries cannot
    // hold state of their own.
    const struct {
        const char* what;
        Edit edit;
    } unchanged[] = {
        {"name", [](Motor& m) { m.name = "Renamed"; }},
        {"notes", [](Motor& m) { m.notes = "new notes"; }},
        {"id and revision", [](Motor& m) { m.id = "ktd_0123456789abcdef01234567"; m.revision = 9; }},
        {"content hash", [](Motor& m) { m.content_sha256 = "x"; }},
        {"research", [](Motor& m) { m.research.push_back(ResearchResult{}); }},
        {"erosive inputs and run", [](Motor& m) { m.erosive_inputs = RunIn{}; m.erosive_run = ErosiveRun{}; }},
        {"flight export", [](Motor& m) { m.flight_export = FlightExport{}; }},
        {"case reference", [](Motor& m) { m.case_ref = CaseRef{"wcc_1", 1, "c"}; }},
        {"case limits without own pressure or stack length", [](Motor& m) { m.case_limits = CaseLimits{}; }},
        {"own pressure zero", [](Motor& m) { m.case_limits = CaseLimits{"c", 0.0, Json::object()}; }},
        {"own pressure negative", [](Motor& m) { m.case_limits = CaseLimits{"c", -1e6, Json::object()}; }},
        {"own pressure NaN",
         [](Motor& m) { m.case_limits = CaseLimits{"c", std::numeric_limits<double>::quiet_NaN(), Json::object()}; }},
    };
    for (const auto& c : unchanged) {
        // A fresh copy for each entry keeps one edit from hiding or adding to the next.
        Motor m = base;
        c.edit(m);
        EXPECT_EQ(compute_design_id(m), h) << c.what;
    }
    // Some of these edits leave the described shape or behaviour as it was, such as an end equal
    // to the start or erosion at rate 0. They still count, because the hash compares what is
    // written, not what it means. The 1e-9 added to a length shows that numbers are printed with
    // enough digits to keep so small a change.
    const struct {
        const char* what;
        Edit edit;
    } changed[] = {
        {"resolution", [](Motor& m) { m.limits.resolution = Resolution::fine; }},
        {"propellant notes", [](Motor& m) { m.propellant.notes = "n"; }},
        {"propellant source", [](Motor& m) { m.propellant.source = "s"; }},
        {"grain length", [](Motor& m) { m.grains[0].length += 1e-9; }},
        {"throat", [](Motor& m) { m.nozzle.throat_d *= 1.01; }},
        {"max pressure", [](Motor& m) { m.limits.max_pressure = 5e6; }},
        {"stack length", [](Motor& m) { m.limits.max_stack_length = 1.0; }},
        {"rate erosion at rate 0", [](Motor& m) { m.nozzle.erosion = {ThroatErosionMode::rate, 0.0}; }},
        {"end dims equal to start", [](Motor& m) { m.grains[0].sections[0].end = m.grains[0].sections[0].start; }},
        {"own case pressure", [](Motor& m) { m.case_limits = CaseLimits{"c", 4e6, Json::object()}; }},
        {"no grains", [](Motor& m) { m.grains.clear(); }},
    };
    for (const auto& c : changed) {
        Motor m = base;
        c.edit(m);
        // An edit that sets a value the fixture already has would fail here, so the figures must
        // differ from those in "star".
        EXPECT_NE(compute_design_id(m), h) << c.what;
    }
}

TEST(DesignHash, CaseLimitsShapeTheEffectiveLimits) {
    Motor m = fixture("bates_two_grain");
    m.limits.max_stack_length = 0.5;
    const std::string with_stack = compute_design_id(m);
    // Empty case limits carry no pressure of their own, so dropping the stack length is their only
    // effect on the hash.
    m.case_limits = CaseLimits{};
    EXPECT_FALSE(effective_hash_limits(m).max_stack_length);
    const std::string dropped = compute_design_id(m);
    EXPECT_NE(dropped, with_stack);
    // Clearing the limit by hand must give the id already reached by dropping it, which proves
    // that its old value of 0.5 left no trace.
    m.limits.max_stack_length.reset();
    EXPECT_EQ(compute_design_id(m), dropped);

    // The smallest positive double still replaces the design's pressure, so the cut-off lies
    // exactly at zero, with no tolerance.
    m.case_limits->own_max_pressure = std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(effective_hash_limits(m).max_pressure, std::numeric_limits<double>::denorm_min());
    // Infinity is above zero but not finite, so the design's own pressure applies again.
    m.case_limits->own_max_pressure = std::numeric_limits<double>::infinity();
    EXPECT_EQ(effective_hash_limits(m).max_pressure, m.limits.max_pressure);
}

TEST(DesignHash, NonFiniteFiguresHashAsNull) {
    Motor m = fixture("bates_two_grain");
    m.nozzle.efficiency = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(design_hash_text(m).find(R"("efficiency":null)"), std::string::npos);
    // Checked on the value as well, since a serialiser may print NaN as null by itself and the
    // text alone would not show that the member was replaced.
    EXPECT_TRUE(nozzle_to_value(m.nozzle)["efficiency"].is_null());
}

TEST(DesignValue, MotorValueReadsBackAndKeepsOmissions) {
    Motor m = fixture("finocyl");
    m.erosive_run = ErosiveRun{};
    m.erosive_run->method = "M-KG";
    Json v = motor_to_value(m);
    // An absent revision is left out of the value, not written as null.
    EXPECT_FALSE(v.contains("revision"));
    auto back = read_motor(v);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, m);
    EXPECT_EQ(to_compact(throat_erosion_to_value(ThroatErosion{})), R"({"mode":"none"})");
    EXPECT_EQ(resolution_to_value(Resolution::draft), Json("draft"));
    // The integer 250 is stored as a double and so prints as 250.0.
    EXPECT_EQ(to_compact(throat_sizing_to_value(ThroatSizing{ThroatSizingMode::initial_kn, 250})),
              R"({"mode":"initial_kn","value":250.0})");
}

}  // namespace
}  // namespace ketterly
