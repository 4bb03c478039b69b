/*
 * Builds documents from small test motors and reads the resulting JSON field by field. saved()
 * stamps a motor as if it had been stored, typed_input() supplies figures that pass the refusals,
 * and flat_curve() stands in for a simulation where exact numbers matter. The refusal tests start
 * from that good set and change one thing at a time. The later tests cover delays, names and the
 * erosive fields, read the document back through its own reader, and check the wording of the
 * grain summary.
 */
#include "flight_export/build_flight_motor.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"
#include "design/design_id.hpp"
#include "flight_export/flight_motor_check.hpp"
#include "flight_export/flight_motor_id.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

constexpr const char* kDesignId = "ktd_0123456789abcdef01234567";

// Call it after the last change to a motor. The hash is taken from the motor as it stands, so a
// later edit makes the builder answer that changes are not saved.
Motor saved(Motor m, uint32_t revision = 3, const char* id = kDesignId) {
    m.id = id;
    m.revision = revision;
    m.content_sha256 = compute_design_id(m);
    return m;
}

// A typed 60 mm by 300 mm motor of 1.5 kg around the two BATES grains.
FlightBuildInput typed_input() {
    // These figures clear the refusals: 60 mm is wider than the 54 mm grain, 300 mm is longer than
    // the 200 mm stack, and 1.5 kg is more than the propellant. Units stay SI and no method label
    // is set, so the curve counts as standard.
    FlightBuildInput in;
    in.diameter = 0.06;
    in.length = 0.3;
    in.loaded_mass = 1.5;
    return in;
}

// A flat 100 N curve of steps `dt` apart, the last at `last_t`.
SimResult flat_curve(double last_t, double dt, double propellant = 0.5) {
    SimResult r;
    r.summary.designation = "H100";
    // The builder takes the throat from the summary and not from the motor, so the exit diameters
    // in the refusal cases are measured against these 8.5 mm.
    r.summary.throat_d = 0.0085;
    // The builder asks only that this is above zero. For a curve that ends at 2.0 s in steps of
    // 0.02 s it is 201 N s.
    r.summary.total_impulse = 100.0 * (last_t + dt / 2);
    r.summary.propellant_mass = propellant;
    // Rounds to the nearest whole number, because a quotient such as 2.0 / 0.02 may come out just
    // under 100 and a plain cast would then lose the last step.
    const int n = static_cast<int>(std::lround(last_t / dt));
    for (int i = 0; i < n; ++i) {
        SimStep s;
        // The first step lies at dt and not at 0, and step n lies at last_t.
        s.t = (i + 1) * dt;
        s.dt = dt;
        s.thrust = 100.0;
        // The propellant left falls in a straight line to 0 at the last step: of 0.5 kg in 100
        // steps, 0.25 kg is left after the 50th.
        s.prop_mass = propellant * (1.0 - (i + 1.0) / n);
        r.steps.push_back(s);
    }
    return r;
}

// Generator and time are fixed, so two documents built here differ only through the motor, the
// curve or the input.
Result<BuiltFlightMotor> build(const Motor& m, const SimResult& curve, const FlightBuildInput& in) {
    return build_flight_motor(m, curve, in, "Ketterly 0.34.0", "2024-05-01T12:00:00Z");
}

TEST(BuildFlightMotor, TheSimulatedMotorAsTheFlightProgramReadsIt) {
    const Motor m = saved(test_motors::bates_motor());
    const SimResult sim = *standard_result(m);
    auto built = build(m, sim, typed_input());
    ASSERT_TRUE(built.ok()) << built.error();
    const Json& doc = built->document;
    EXPECT_EQ(check_flight_motor(doc), std::nullopt);
    EXPECT_EQ(doc["version"], 1u);
    // The comparison above looks at the value, so the number's type is checked separately: the
    // version has to be held as an unsigned integer.
    EXPECT_TRUE(doc["version"].is_number_unsigned());
    EXPECT_EQ(doc["ketterly"], (Json{{"curve", "standard"}, {"method", nullptr}, {"params", nullptr}}));
    // Without a method the research section has no such key at all, whereas the ketterly section
    // keeps its keys and sets them to null.
    EXPECT_FALSE(doc["research"].contains("erosive_method"));
    EXPECT_EQ(doc["research"]["grain_summary"], "2 grains: round");
    EXPECT_EQ(doc["estimated"], Json::array());
    const Json& motor = doc["motor"];
    EXPECT_EQ(motor["name"], sim.summary.designation + " BATES");
    EXPECT_EQ(motor["delays_s"], Json::array());
    EXPECT_TRUE(motor["inertia_kgm2_vs_t"].is_null());
    EXPECT_TRUE(motor["case"].is_null());
    EXPECT_EQ(motor["notes"], "Predicted by Ketterly's standard simulation (no erosive burning), propellant KNSB.");
    // The hash can be worked out again from the motor section as written, with nothing else from
    // the document.
    EXPECT_EQ(doc["inputs_sha256"], canonical_sha256_hex(motor));
    // Starts at the loaded mass, ends at the loaded mass less the propellant.
    const Json& mass = motor["mass_kg_vs_t"];
    // The first point stands at time 0 with the full 1.5 kg, before any propellant has burned.
    EXPECT_EQ(mass.front(), Json::array({0.0, 1.5}));
    // Compared exactly, so the last mass has to be the loaded mass less the whole propellant and
    // not a sum with rounding left in it.
    EXPECT_EQ(mass.back()[1].get<double>(), 1.5 - sim.summary.propellant_mass);
    EXPECT_LE(mass.size(), 100u);
    EXPECT_LE(motor["curve"]["time_s"].size(), 300u);
    EXPECT_EQ(motor["curve"]["time_s"].front(), 0.0);
}

TEST(BuildFlightMotor, TheCurveClosesHalfAStepAfterTheLastStep) {
    const Motor m = saved(test_motors::bates_motor());
    auto built = build(m, flat_curve(2.0, 0.02), typed_input());
    ASSERT_TRUE(built.ok()) << built.error();
    const Json& curve = built->document["motor"]["curve"];
    // Half of the 0.02 s step after 2.0 s is 2.01 s. The tiny margin is for the rounding of the
    // sum.
    EXPECT_NEAR(curve["time_s"].back().get<double>(), 2.01, 1e-12);
    EXPECT_EQ(curve["thrust_n"].back(), 0.0);
    EXPECT_EQ(curve["time_s"][0], 0.0);
    EXPECT_GT(curve["time_s"][1].get<double>(), 0.0);  // no second (0, 0)
}

TEST(BuildFlightMotor, OneIdThroughEveryRevision) {
    const Motor m = test_motors::bates_motor();
    const SimResult sim = flat_curve(1.0, 0.01);
    auto third = build(saved(m, 3), sim, typed_input());
    auto fourth = build(saved(m, 4), sim, typed_input());
    // The same revision and contents under another design id, as a copied design would have: the
    // motor id has to differ.
    auto copy = build(saved(m, 3, "ktd_0123456789abcdef0123456f"), sim, typed_input());
    ASSERT_TRUE(third.ok() && fourth.ok() && copy.ok());
    const std::string id = third->document["motor"]["id"];
    EXPECT_EQ(id, fourth->document["motor"]["id"]);
    EXPECT_NE(id, copy->document["motor"]["id"]);
    ASSERT_EQ(id.size(), 36u);
    // In the text form of a UUID, position 14 holds the version digit and position 19 the variant,
    // which is one of 8, 9, a and b.
    EXPECT_EQ(id.substr(14, 1), "8");
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
    // A new revision is new inputs; the time of writing is not.
    EXPECT_NE(third->document["inputs_sha256"], fourth->document["inputs_sha256"]);
    // The same motor, curve and input with a different time of writing, so the hash of the inputs
    // has to stay as it was.
    auto later = build_flight_motor(saved(m, 3), sim, typed_input(), "Ketterly 0.34.0", "2030-01-01T00:00:00Z");
    EXPECT_EQ(third->document["inputs_sha256"], later->document["inputs_sha256"]);
}

TEST(BuildFlightMotor, RefusalsInTheirOrder) {
    const Motor good = saved(test_motors::bates_motor());
    const SimResult sim = flat_curve(1.0, 0.01);
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything. Each one
        // may alter the motor, the input or both.
        void (*change)(Motor&, FlightBuildInput&);
        std::string message;  // empty: passes
        UnitSystem units = UnitSystem::si;
    };
    constexpr auto imperial = UnitSystem::imperial;
    // Many cases come in pairs on either side of a limit: 1000 Pa passes and 999 Pa is refused,
    // and 72 mm of exit on a 60 mm motor passes while 72.1 mm does not. Messages hold rounded
    // figures, so a motor 0.02 % too narrow reads 54.0 mm against 54.0 mm. In psi, 999 Pa is about
    // 0.1449 and prints as 0.14.
    const Case cases[] = {
        {"never saved", [](Motor& m, FlightBuildInput&) { m.content_sha256.reset(); },
         "Save the design first. Skarrow keeps track of a motor by the saved design's id and revision."},
        {"changed since", [](Motor& m, FlightBuildInput&) { m.grains[0].length = 0.11; },
         "Save your changes first, so the motor Skarrow gets is the saved revision."},
        {"1 m by 20 m", [](Motor&, FlightBuildInput& in) { in.diameter = 1.0; in.length = 20.0; in.loaded_mass = 5; }, ""},
        {"wider than 1 m", [](Motor&, FlightBuildInput& in) { in.diameter = 1.0001; },
         "A motor 1000 mm across and 300 mm long is larger than Skarrow reads (1 m across, 20 m long). Check the "
         "motor diameter and length."},
        {"no diameter", [](Motor&, FlightBuildInput& in) { in.diameter = std::nan(""); },
         "Enter the motor diameter (the case's outside diameter)."},
        {"no length", [](Motor&, FlightBuildInput& in) { in.length = 0.0; },
         "Enter the motor length, closures and nozzle included."},
        {"longer than 20 m", [](Motor&, FlightBuildInput& in) { in.length = 20.01; },
         "A motor 60 mm across and 20010 mm long is larger than Skarrow reads (1 m across, 20 m long). Check the "
         "motor diameter and length."},
        {"a grain 0.005 % wider", [](Motor&, FlightBuildInput& in) { in.diameter = 0.054 * (1 - 0.00005); }, ""},
        {"a grain 0.02 % wider", [](Motor&, FlightBuildInput& in) { in.diameter = 0.054 * (1 - 0.0002); },
         "The motor diameter (54.0 mm) is smaller than the widest grain (54.0 mm). Enter the case's outside diameter."},
        {"narrower than the grain", [](Motor&, FlightBuildInput& in) { in.diameter = 0.05; },
         "The motor diameter (50.0 mm) is smaller than the widest grain (54.0 mm). Enter the case's outside diameter."},
        {"loaded mass equal to the propellant", [](Motor&, FlightBuildInput& in) { in.loaded_mass = 0.5; }, ""},
        {"a gram less", [](Motor&, FlightBuildInput& in) { in.loaded_mass = 0.499; },
         "Enter the loaded mass: the whole motor with its propellant, at least the 0.500 kg of propellant."},
        {"shorter than the stack", [](Motor&, FlightBuildInput& in) { in.length = 0.19; },
         "The motor length is shorter than the 200.0 mm propellant stack. Enter the whole motor's length."},
        {"ambient 1000 Pa", [](Motor& m, FlightBuildInput&) { m.limits.ambient_pressure = 1000; }, ""},
        {"ambient 999 Pa", [](Motor& m, FlightBuildInput&) { m.limits.ambient_pressure = 999; },
         "The design's ambient pressure (999 Pa) is outside 1–200 kPa, which Skarrow refuses. Check it on the "
         "Design page."},
        {"ambient 200 kPa", [](Motor& m, FlightBuildInput&) { m.limits.ambient_pressure = 200000; }, ""},
        {"no exit", [](Motor& m, FlightBuildInput&) { m.nozzle.exit_d = 0.0; },
         "The nozzle needs a throat and an exit diameter above zero. Check the nozzle on the Design page."},
        {"exit equal to the throat", [](Motor& m, FlightBuildInput&) { m.nozzle.exit_d = 0.0085; }, ""},
        {"exit smaller than the throat", [](Motor& m, FlightBuildInput&) { m.nozzle.exit_d = 0.008; },
         "The nozzle exit (8.0 mm) is smaller than the throat the simulation used (8.5 mm), so there is no nozzle "
         "to fly. On the Design page, make the exit larger or the throat smaller."},
        {"exit 1.2 times the diameter", [](Motor& m, FlightBuildInput& in) { m.nozzle.exit_d = 1.2 * in.diameter; }, ""},
        {"exit beyond 1.2 times", [](Motor& m, FlightBuildInput&) { m.nozzle.exit_d = 0.0721; },
         "The nozzle exit (72.1 mm) is more than 1.2 times the motor diameter (60.0 mm), which Skarrow refuses as "
         "not fitting the motor. Check the motor diameter."},
        {"delays", [](Motor&, FlightBuildInput& in) { in.delays = "6;8"; },
         "\"6;8\" is not a list of delays. Enter seconds separated by dashes, such as 6-8-10, or P for a plugged "
         "motor."},
        // The same figures for a user who works in inches, psi and pounds.
        {"wider than 1 m, in imperial", [](Motor&, FlightBuildInput& in) { in.diameter = 1.0001; },
         "A motor 39.37 in across and 11.81 in long is larger than Skarrow reads (39.4 in across, 787 in long). Check "
         "the motor diameter and length.", imperial},
        {"narrower than the grain, in imperial", [](Motor&, FlightBuildInput& in) { in.diameter = 0.05; },
         "The motor diameter (1.969 in) is smaller than the widest grain (2.126 in). Enter the case's outside "
         "diameter.", imperial},
        {"a gram less, in imperial", [](Motor&, FlightBuildInput& in) { in.loaded_mass = 0.499; },
         "Enter the loaded mass: the whole motor with its propellant, at least the 1.102 lb of propellant.", imperial},
        {"shorter than the stack, in imperial", [](Motor&, FlightBuildInput& in) { in.length = 0.19; },
         "The motor length is shorter than the 7.874 in propellant stack. Enter the whole motor's length.", imperial},
        {"ambient 999 Pa, in imperial", [](Motor& m, FlightBuildInput&) { m.limits.ambient_pressure = 999; },
         "The design's ambient pressure (0.14 psi) is outside 0.145–29.0 psi, which Skarrow refuses. Check it on the "
         "Design page.", imperial},
        {"exit smaller than the throat, in imperial", [](Motor& m, FlightBuildInput&) { m.nozzle.exit_d = 0.008; },
         "The nozzle exit (0.315 in) is smaller than the throat the simulation used (0.335 in), so there is no "
         "nozzle to fly. On the Design page, make the exit larger or the throat smaller.", imperial},
    };
    // Each case starts from fresh copies of the good motor and input, so a change does not carry
    // over into the next one.
    for (const Case& c : cases) {
        Motor m = good;
        FlightBuildInput in = typed_input();
        in.units = c.units;
        c.change(m, in);
        // The other changes are saved, so that only the change under test can refuse.
        if (std::string(c.what) != "changed since" && std::string(c.what) != "never saved")
            m.content_sha256 = compute_design_id(m);
        // All cases share one flat curve with 0.5 kg of propellant and a throat of 8.5 mm, which
        // the expected sentences quote.
        auto built = build(m, sim, in);
        if (c.message.empty()) {
            EXPECT_TRUE(built.ok()) << c.what << ": " << built.error();
        } else {
            ASSERT_FALSE(built.ok()) << c.what;
            EXPECT_EQ(built.error(), c.message) << c.what;
        }
    }
}

TEST(BuildFlightMotor, NoThrustNothingToFly) {
    const Motor m = saved(test_motors::bates_motor());
    SimResult none = flat_curve(1.0, 0.01);
    // Clears the steps but leaves the impulse above zero, while the second curve keeps its steps
    // and has no impulse. Either one is enough for the refusal.
    none.steps.clear();
    SimResult no_impulse = flat_curve(1.0, 0.01);
    no_impulse.summary.total_impulse = 0.0;
    for (const SimResult& curve : {none, no_impulse}) {
        auto built = build(m, curve, typed_input());
        ASSERT_FALSE(built.ok());
        EXPECT_EQ(built.error(),
                  "The simulation gives this motor no thrust, so there is nothing to fly. Check the nozzle and the "
                  "propellant on the Design page.");
    }
}

TEST(BuildFlightMotor, DelaysAsTyped) {
    const Motor m = saved(test_motors::bates_motor());
    // "0" alone marks a plugged motor, as P does: the flight program reads an
    // empty list so, and a zero-second delay would fire at burnout.
    const std::pair<const char*, Json> cases[] = {
        {"P", Json::array()}, {"p", Json::array()}, {"0", Json::array()}, {"  ", Json::array()},
        {"3-5", Json::array({3.0, 5.0})}, {"00", Json::array({0.0})}, {"-6", Json::array({6.0})},
    };
    // A dash separates delays and is not a minus sign, so "-6" is one delay of 6 s. "00" is read
    // as a delay of zero seconds, unlike a single "0". Blank text gives the empty list of a
    // plugged motor.
    for (const auto& [text, delays] : cases) {
        FlightBuildInput in = typed_input();
        in.delays = text;
        auto built = build(m, flat_curve(1.0, 0.01), in);
        ASSERT_TRUE(built.ok()) << text << ": " << built.error();
        EXPECT_EQ(built->document["motor"]["delays_s"], delays) << text;
    }
}

TEST(BuildFlightMotor, NamesAndTheErosiveSection) {
    Motor m = test_motors::bates_motor();
    // Spaces only, which count as no name once trimmed.
    m.name = "   ";
    m.grains[1] = test_motors::finocyl_grain();
    // An end that differs from the section's start is what makes the summary say "tapered".
    m.grains[1].sections[0].end = Dims{0.02, 0.036, 0.003, 0.0};
    // Stamped after the name and the grains were changed; otherwise the builder would refuse the
    // motor as changed since it was saved.
    m = saved(m);
    FlightBuildInput in = typed_input();
    in.method_label = "M-TL v1";
    in.params = Json{{"k_G", 0.0004}};
    // "other" is not one of the fields that can be marked as estimated, so it has to be missing
    // from the document, while the remaining two keep their order.
    in.estimated = {"diameter_m", "other", "loaded_mass_kg"};
    // The spaces around it have to be gone from the motor's name.
    in.designation = " H99 ";
    auto built = build(m, flat_curve(1.0, 0.01), in);
    ASSERT_TRUE(built.ok()) << built.error();
    const Json& doc = built->document;
    EXPECT_EQ(doc["design"]["name"], "Untitled motor");
    EXPECT_EQ(doc["motor"]["name"], "H99 Untitled motor");
    // The method stands here without its version, while the notes below keep "M-TL v1" in full.
    // The parameters pass through as they were given.
    EXPECT_EQ(doc["ketterly"], (Json{{"curve", "erosive"}, {"method", "M-TL"}, {"params", {{"k_G", 0.0004}}}}));
    EXPECT_EQ(doc["research"]["erosive_method"], "M-TL");
    EXPECT_EQ(doc["research"]["grain_summary"], "2 grains: round + tapered finocyl");
    EXPECT_EQ(doc["estimated"], Json::array({"diameter_m", "loaded_mass_kg"}));
    EXPECT_EQ(doc["motor"]["notes"], "Predicted by Ketterly with erosive burning (method M-TL v1), propellant KNSB.");
}

// The declaration that writes the document reads it back to the same bytes,
// and refuses what is not one in the flight program's words.
TEST(BuildFlightMotor, ReadsBackByItsOwnDeclaration) {
    const Motor m = saved(test_motors::bates_motor());
    FlightBuildInput in = typed_input();
    in.method_label = "M-TL v1";
    in.params = Json{{"k_G", 0.0002}};
    // A comma with a space also separates delays, whereas the semicolon in the refusal table does
    // not.
    in.delays = "4, 6";
    in.file_name = "bates.kty";
    auto built = build(m, *standard_result(m), in);
    ASSERT_TRUE(built) << built.error();
    const std::string text = to_pretty(built->document) + "\n";
    // The three bytes in front are the UTF-8 byte order mark, which some editors put at the start
    // of a file. The reader has to accept the text with it and with the final line break.
    auto back = read_flight_motor_document("\xEF\xBB\xBF" + text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->ketterly.method, "M-TL");
    // Worked out from the values that were read back, so a field of the body lost or altered in
    // reading would change the hash.
    EXPECT_EQ(back->inputs_sha256, canonical_sha256_hex(to_value(write_flight_motor_body(back->motor))));
    // Compares the text itself, which also holds the order of the keys and the way numbers are
    // printed.
    EXPECT_EQ(to_pretty(to_value(write_flight_motor_document(*back))) + "\n", text);

    // The refusals go from the outside in: another format is named first, then a version that is
    // not read, and only then a missing field. The first text also lacks fields, yet its format is
    // what gets reported.
    const std::pair<std::string, std::string> refused[] = {
        {R"({"format":"brennock.case-loads","version":1})", "it is not a Brennock flight motor"},
        {R"({"format":"brennock.flight-motor","version":2})", "its format version is one Skarrow does not read"},
        {R"({"format":"brennock.flight-motor","version":1})", "it cannot be read: missing field `generator`"},
    };
    for (const auto& [text_in, sentence] : refused) {
        auto read = read_flight_motor_document(text_in);
        // If a text is read after all, the word "read" is compared with the sentence, so the test
        // fails without asking a good result for its error.
        EXPECT_EQ(read ? std::string("read") : read.error(), sentence) << text_in;
    }
}

TEST(GrainSummary, EachKindOnce) {
    // One grain takes the singular.
    EXPECT_EQ(grain_summary_text({test_motors::bates_grain()}), "1 grain: round");
    // Three equal grains count as 3, but their shape is named once.
    EXPECT_EQ(grain_summary_text(std::vector<Grain>(3, test_motors::bates_grain())), "3 grains: round");
    Grain d = test_motors::bates_grain();
    d.sections[0].kind = CoreShape::d_grain;
    Grain c = d;
    c.sections[0].kind = CoreShape::c_slot;
    // The shapes follow the order of the grains. "D grain" and "C-slot" keep their capitals, while
    // the star is written in lower case.
    EXPECT_EQ(grain_summary_text({d, c, test_motors::star_grain()}), "3 grains: D grain + C-slot + star");
    EXPECT_EQ(method_without_version("M-TL v1"), "M-TL");
    // A label without a version comes back whole.
    EXPECT_EQ(method_without_version("M-KG"), "M-KG");
}

}  // namespace
}  // namespace ketterly
