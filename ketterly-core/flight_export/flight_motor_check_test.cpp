/*
 * Starts from one document that passes, changes a member or two, and compares the phrase that
 * comes back, or its absence. The tables cover single faults, the order among several faults, and
 * the values on either side of a bound. The expected phrases are full copies, so rewording a rule
 * means changing them here as well.
 */
#include "flight_export/flight_motor_check.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"

namespace ketterly {
namespace {

// A flight motor the flight program reads: 0.5 kg loaded, 0.2 kg of propellant.
Json good() {
    // The numbers agree with one another: the mass history runs from the loaded 0.5 to 0.5 - 0.2 =
    // 0.3, the CG ends exactly at the 0.3 m length, and the curve's source repeats the design's id
    // and revision. Changing one of them can trip a rule about another. Members the check does not
    // ask for, such as the manufacturer and the grain, are left out.
    return *parse_json(R"({
      "format": "brennock.flight-motor", "version": 1, "generator": "Ketterly 0.34.0",
      "written_utc": "2024-05-01T12:00:00Z", "estimated": [],
      "inputs_sha256": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "research": {},
      "design": {"app": "Ketterly", "id": "ktd_0123456789abcdef01234567", "name": "", "revision": 3, "file": null},
      "motor": {
        "id": "x", "name": "H100 Test", "provenance": "predicted",
        "diameter_m": 0.06, "length_m": 0.3, "loaded_mass_kg": 0.5, "propellant_mass_kg": 0.2,
        "curve": {"time_s": [0, 1, 2], "thrust_n": [0, 100, 0], "test_ambient_pa": 101325,
                  "source": {"kind": "ketterly_predicted", "design_id": "ktd_0123456789abcdef01234567", "revision": 3}},
        "nozzle": {"throat_diameter_m": 0.01, "exit_diameter_m": 0.03, "efficiency": 0.95,
                   "divergence_half_angle_deg": 15},
        "mass_kg_vs_t": [[0, 0.5], [2, 0.3]],
        "cg_from_aft_m_vs_t": [[0, 0.15], [2, 0.3]],
        "case": {"id": "wcc_1", "name": "Tube", "revision": 2, "hardware_mass_kg": 0.3, "hardware_cg_from_aft_m": 0.1}
      }})");
}

TEST(CheckFlightMotor, TheFirstRuleThatFails) {
    EXPECT_EQ(check_flight_motor(good()), std::nullopt);
    struct Case {
        const char* pointer;
        const char* value;  // JSON text; "DELETE" removes the member
        const char* failure;  // empty: passes
    };
    // Some rows fail a later rule than the one for the member they change. A propellant mass of
    // 0.5 equals the loaded mass and passes there, but the history would then have to end at 0 and
    // ends at 0.3. Others sit just past a bound: an exit of 0.0721 against 1.2 x 0.06 = 0.072. A
    // revision of 3.0 fails because it is written as a floating-point number, though its value is
    // whole.
    const Case cases[] = {
        {"/format", R"("brennock.flight-motor ")", "it is not a Brennock flight motor"},
        {"/version", "1.0", "its format version is one Skarrow does not read"},
        {"/version", R"("1")", "its format version is one Skarrow does not read"},
        {"/version", "2", "its format version is one Skarrow does not read"},
        {"/estimated", "DELETE", ""},
        {"/estimated", "null", ""},
        {"/estimated", "\"diameter_m\"", "\"estimated\" must be a list of field names"},
        {"/estimated", "[\"diameter_m\", 3]", "\"estimated\" must be a list of field names"},
        {"/inputs_sha256", "\"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF\"", ""},
        {"/inputs_sha256", "\"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg\"",
         "\"inputs_sha256\" must be 64 hex characters"},
        {"/research", "null", ""},
        {"/research", "[]", "\"research\" must be an object"},
        {"/research/grain_count", "\"two\"", ""},
        {"/design", "[\"Ketterly\"]", "the design is missing its app, id or name"},
        {"/design/revision", "3.0", "the design has no revision"},
        {"/design/file", "3", "the design's file is not text"},
        {"/motor/name", "\" \\t \"", "the motor has no name"},
        {"/motor/provenance", "\"Predicted\"", "the provenance \"Predicted\" is a word Skarrow does not know"},
        {"/motor/diameter_m", "1.0", ""},
        {"/motor/diameter_m", "1.0001", "the diameter or length looks like millimetres"},
        {"/motor/length_m", "20.0", ""},
        {"/motor/propellant_mass_kg", "0.5", "the mass history does not end at the loaded mass less the propellant"},
        {"/motor/propellant_mass_kg", "0.6", "the propellant mass is more than the loaded mass, or a mass is not above zero"},
        {"/motor/curve/time_s", "[-0.01, 1, 2]", "the thrust curve has a negative or non-number value"},
        {"/motor/curve/time_s", "[0, 1, 1]", "the thrust-curve times do not increase"},
        {"/motor/curve/thrust_n", "[0, 0, 0]", "the thrust curve has no impulse"},
        {"/motor/curve/thrust_n", "[0, 1]", "the thrust curve needs at least two points, a time and a thrust each"},
        {"/motor/curve/test_ambient_pa", "999.9", "the ambient pressure is outside 1–200 kPa"},
        {"/motor/curve/test_ambient_pa", "1000", ""},
        {"/motor/curve/test_ambient_pa", "null", ""},
        {"/motor/curve/test_ambient_pa", "\"101325\"", "the ambient pressure is missing or not a number"},
        {"/motor/curve", "[]", "the curve's times is not a list"},
        {"/motor/curve/source", "\"ketterly_predicted\"", "the curve has no source"},
        {"/motor/curve/source/design_id", "3", "the curve's design id or revision does not match the design"},
        {"/motor/curve/source/kind", "\"File\"", "the curve source \"File\" is a word Skarrow does not know"},
        {"/motor/curve/source/kind", "\"file\"", "a Ketterly curve's source must be ketterly_predicted"},
        {"/motor/curve/source/revision", "4", "the curve's design id or revision does not match the design"},
        {"/motor/nozzle/exit_diameter_m", "0.0721", "the nozzle exit is more than 1.2 times the motor diameter"},
        {"/motor/nozzle/divergence_half_angle_deg", "90", "the divergence half-angle is outside 0 to 90 degrees"},
        {"/motor/nozzle", "null", ""},
        {"/motor/nozzle", "\"x\"", "the throat is missing or not a number"},
        {"/motor/nozzle/efficiency", "\"0.95\"", "the nozzle efficiency is missing or not a number"},
        {"/motor/nozzle/efficiency", "null", ""},
        {"/motor/mass_kg_vs_t", "[[0, 0.5009, 7], [2, 0.3]]", ""},
        {"/motor/mass_kg_vs_t", "[[0, 0.5011], [2, 0.3]]", "the mass history does not start at the loaded mass"},
        {"/motor/mass_kg_vs_t", "[[0, 0.5], [1.0]]", "the mass history has a missing or non-number value"},
        {"/motor/cg_from_aft_m_vs_t", "[[0, 0.15], [2, 0.301]]", "the CG history lies outside the motor"},
        {"/motor/case", "DELETE", ""},
        {"/motor/case/revision", "3.5", "the case's revision is not a whole number"},
        {"/motor/case/hardware_cg_from_aft_m", "0.3", ""},
    };
    for (const Case& c : cases) {
        Json doc = good();
        const Json::json_pointer at(c.pointer);
        // Assigning through a pointer adds the member if it is missing, which is how grain_count
        // gets into the empty research object. Deleting has to go through the parent, since a
        // value cannot erase itself.
        if (std::string(c.value) == "DELETE") doc[at.parent_pointer()].erase(at.back());
        else doc[at] = *parse_json(c.value);
        const auto failure = check_flight_motor(doc);
        // An empty phrase marks a row that must pass, and it is compared with no failure at all
        // rather than with an empty text.
        if (*c.failure == '\0') EXPECT_EQ(failure, std::nullopt) << c.pointer << " = " << c.value;
        else EXPECT_EQ(failure, std::optional<std::string>(c.failure)) << c.pointer << " = " << c.value;
    }
}

// Where several rules fail, the one the flight program holds first is told,
// whether it is about a member's kind or its value.
TEST(CheckFlightMotor, TheEarliestOfSeveralFaults) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> changes;  // pointer, JSON text
        const char* failure;
    };
    // Each row breaks two rules and expects the earlier one. In the first, the zero diameter is
    // told although the loaded mass is not even a number, because the check has not reached the
    // masses yet. In the second, the missing generator in the header comes before the empty motor
    // name.
    const Case cases[] = {
        {{{"/motor/diameter_m", "0"}, {"/motor/loaded_mass_kg", "\"0.5\""}}, "the diameter must be greater than zero"},
        {{{"/motor/name", "\"\""}, {"/generator", "null"}}, "it has no generator"},
        {{{"/motor/curve/thrust_n", "[0, 0, 0]"}, {"/motor/nozzle/throat_diameter_m", "null"}},
         "the thrust curve has no impulse"},
        {{{"/motor/nozzle/throat_diameter_m", "0"}, {"/motor/mass_kg_vs_t", "7"}}, "the throat must be greater than zero"},
        {{{"/inputs_sha256", "\"ab\""}, {"/design/app", "1"}}, "\"inputs_sha256\" must be 64 hex characters"},
    };
    for (const Case& c : cases) {
        Json doc = good();
        // All changes go in before the single check, so their order in the row does not matter.
        for (const auto& [pointer, value] : c.changes) doc[Json::json_pointer(pointer)] = *parse_json(value);
        EXPECT_EQ(check_flight_motor(doc), std::optional<std::string>(c.failure)) << c.failure;
    }
}

TEST(CheckFlightMotor, AnExitOfExactlyOnePointTwoDiametersPasses) {
    Json doc = good();
    // Computed with the same product as the check, so both sides are the same double and the
    // strict comparison does not fire. A typed 0.072 could round differently.
    doc["motor"]["nozzle"]["exit_diameter_m"] = 1.2 * 0.06;
    EXPECT_EQ(check_flight_motor(doc), std::nullopt);
}

TEST(CheckFlightMotor, OneMassToleranceForStartAndEnd) {
    // The larger of a thousandth of the loaded mass and a gram.
    struct Case {
        // Both in kilograms; start_off is how far the first mass lies above the loaded mass.
        double loaded, start_off;
        bool passes;
    } cases[] = {{0.5, 0.0009, true}, {0.5, 0.0011, false}, {12.0, 0.0119, true}, {12.0, 0.0121, false}};
    // The 0.5 kg rows straddle the one-gram floor. The 12 kg rows straddle 0.001 x 12 = 0.012 kg,
    // where the share of the loaded mass takes over.
    for (const Case& c : cases) {
        Json doc = good();
        // With the case and the CG history gone, no rule after the mass history can fail.
        doc["motor"].erase("case");
        doc["motor"].erase("cg_from_aft_m_vs_t");
        doc["motor"]["loaded_mass_kg"] = c.loaded;
        // The last mass is the loaded mass less the unchanged 0.2 kg of propellant, so only the
        // start is off.
        doc["motor"]["mass_kg_vs_t"] = Json::array({Json::array({0.0, c.loaded + c.start_off}),
                                                    Json::array({2.0, c.loaded - 0.2})});
        // Compares only whether there is a failure, not which one.
        EXPECT_EQ(check_flight_motor(doc).has_value(), !c.passes) << c.loaded << " " << c.start_off;
    }
}

TEST(CheckFlightMotor, TamselCurvesByTheirTestId) {
    Json doc = good();
    doc["design"]["app"] = "Tamsel";
    // Blanks and capitals in the design id are forgiven when it is compared with the test id.
    doc["design"]["id"] = " TST_42 ";
    doc["motor"]["curve"]["source"] = Json{{"kind", "tamsel"}, {"test_id", "tst_42"}};
    EXPECT_EQ(check_flight_motor(doc), std::nullopt);
    // A blank in the test id itself is not trimmed, so the same id now fails to match.
    doc["motor"]["curve"]["source"]["test_id"] = " tst_42";
    EXPECT_EQ(check_flight_motor(doc), "the curve's test id does not match the file's test");
    // Under another app name neither pairing applies, and a "file" source passes with no design
    // id, revision or test id.
    doc["design"]["app"] = "Other";
    doc["motor"]["curve"]["source"] = Json{{"kind", "file"}};
    EXPECT_EQ(check_flight_motor(doc), std::nullopt);
}

}  // namespace
}  // namespace ketterly
