/*
 * Checks the motor record's reader and writer against each other. The reader tests start from the
 * smallest accepted design, change it member by member, and pin defaults, exact error texts and
 * the array form. The writer tests start from loaded fixtures, set optional members or extreme
 * numbers, and pin member order, omissions and number forms in the text. Several of them then read
 * the written text again, so a change to one side that the other does not follow shows up here.
 */
#include "design/motor_json.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "design/testdata/design_fixtures.hpp"
#include "design/testdata/reader_cases.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

// Accepted as it stands, with an empty `tabs`, so a refusal in the cases below comes from the
// member a case changes and not from the propellant.
constexpr const char* kPropellant = R"({"name":"X","density":900,"tabs":[],"gamma":1.2,"molar_mass":25,"chamber_t":800})";

using testing::parse;

// Holds just the three members the reader demands. Each call builds a new value, so a test can
// change its copy freely. If another member became required, the tests that start here and expect
// a successful read would fail.
Json minimal() {
    Json m = Json::object();
    m["grains"] = Json::array();
    m["nozzle"] = parse(R"({"throat_d":0.01,"exit_d":0.03})");
    m["propellant"] = parse(kPropellant);
    return m;
}

TEST(MotorReader, MinimalDesignTakesEveryDefault) {
    auto m = read_motor(minimal());
    ASSERT_TRUE(m.ok()) << m.error();
    EXPECT_EQ(m->name, "");
    EXPECT_EQ(m->notes, "");
    // `case` is a C++ keyword, so the JSON member of that name is held in `case_ref`.
    EXPECT_FALSE(m->id || m->revision || m->content_sha256 || m->case_ref);
    EXPECT_TRUE(m->grains.empty());
    // The comparisons are exact: a default has to be this very double, not one close to it,
    // because the written text would show the difference.
    EXPECT_EQ(m->limits.max_mass_flux, 703.0695796391593);
    EXPECT_EQ(m->limits.max_pressure, 6894757.293168);
    EXPECT_EQ(m->limits.min_port_throat, 1.0);
    EXPECT_EQ(m->limits.ambient_pressure, 101325.0);
    EXPECT_EQ(m->limits.resolution, Resolution::normal);
    // This limit has no default number. Leaving it out means it is unset, not zero.
    EXPECT_FALSE(m->limits.max_stack_length);
    EXPECT_TRUE(m->research.empty());
    EXPECT_FALSE(m->erosive_inputs || m->erosive_run || m->case_limits || m->flight_export);

    // Written back with exactly the six members that are always written.
    Json written = parse(write_motor_compact(*m));
    // A parsed Json keeps its members sorted by name, so this list proves which members are
    // present but says nothing of their order. The text checks below cover the order.
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"grains", "limits", "name", "notes", "nozzle", "propellant"}));
    // `grains` directly after `name` shows that id, revision, content_sha256 and case were left
    // out between them. The ending check does the same for research and the four members after it,
    // since nothing follows `notes`.
    EXPECT_TRUE(write_motor_compact(*m).starts_with(R"({"name":"","grains":[],"nozzle":)"));
    EXPECT_NE(write_motor_compact(*m).find(R"(,"limits":{)"), std::string::npos);
    EXPECT_TRUE(write_motor_compact(*m).ends_with(R"("resolution":"normal"},"notes":""})"));
}

TEST(MotorReader, Refusals) {
    // The value is given as JSON text so that its number form survives: "7.0" stays a floating
    // point number and "-1" an integer, and the error messages tell them apart.
    auto with = [](const char* key, const char* value) {
        Json m = minimal();
        m[key] = parse(value);
        return m;
    };
    auto without = [](std::initializer_list<const char*> keys) {
        Json m = minimal();
        for (auto k : keys) m.erase(k);
        return m;
    };
    // Both members are wrong, but just one error comes back. The reader meets members in the
    // sorted order of the object and stops at the first bad one, so `grains` is reported and
    // `name` is not.
    Json name_and_grains = minimal();
    name_and_grains["name"] = 5;
    name_and_grains["grains"] = nullptr;
    // The first fifteen elements are all acceptable in their places, so the one thing left to
    // refuse is the extra sixteenth.
    Json sixteen = Json::array({"n", nullptr, nullptr, nullptr, nullptr, Json::array(), minimal()["nozzle"],
                                minimal()["propellant"], Json::object({{"max_mass_flux", 1}, {"max_pressure", 2}}),
                                "", Json::array(), nullptr, nullptr, nullptr, nullptr, 1});

    // For short arrays the length in the message is the index of the first required member that is
    // missing, not the size of the array. ["n"] has one element, but the four after it may be
    // absent and `grains` at index 5 may not, hence 5. With grains given, `nozzle` at index 6 is
    // the next gap, hence 6. For revision, 4294967296 is one more than the largest u32.
    const struct {
        const char* what;
        Json value;
        const char* message;
    } cases[] = {
        {"empty object", Json::object(), "missing field `grains`"},
        {"no nozzle", without({"nozzle"}), "missing field `nozzle`"},
        {"no propellant", without({"propellant"}), "missing field `propellant`"},
        {"limits null", with("limits", "null"), "invalid type: null, expected struct Limits"},
        {"name null", with("name", "null"), "invalid type: null, expected a string"},
        {"notes number", with("notes", "1"), "invalid type: integer `1`, expected a string"},
        {"revision -1", with("revision", "-1"), "invalid value: integer `-1`, expected u32"},
        {"revision 2^32", with("revision", "4294967296"), "invalid value: integer `4294967296`, expected u32"},
        {"revision 7.0", with("revision", "7.0"), "invalid type: floating point `7.0`, expected u32"},
        {"revision text", with("revision", "\"7\""), "invalid type: string \"7\", expected u32"},
        {"id number", with("id", "1"), "invalid type: integer `1`, expected a string"},
        {"propellant array", with("propellant", "[]"), "invalid type: sequence, expected struct Propellant"},
        {"research null", with("research", "null"), "invalid type: null, expected a sequence"},
        {"grains null", with("grains", "null"), "invalid type: null, expected a sequence"},
        {"nozzle null", with("nozzle", "null"), "invalid type: null, expected struct Nozzle"},
        {"erosive_run array", with("erosive_run", "[]"), "invalid type: sequence, expected struct ErosiveRun"},
        {"case_limits array", with("case_limits", "[]"), "invalid type: sequence, expected struct CaseLimits"},
        {"flight_export array", with("flight_export", "[]"), "invalid type: sequence, expected struct Saved"},
        {"erosive_inputs text", with("erosive_inputs", "\"x\""), "invalid type: string \"x\", expected struct RunIn"},
        {"case without revision", with("case", R"({"id":"C1"})"), "missing field `revision`"},
        {"grains sorts before name", name_and_grains, "invalid type: null, expected a sequence"},
        {"array of a name", Json::array({"n"}), "invalid length 5, expected struct Motor with 15 elements"},
        {"array up to grains", Json::array({"n", nullptr, nullptr, nullptr, nullptr, Json::array()}),
         "invalid length 6, expected struct Motor with 15 elements"},
        {"array of 16", sixteen, "invalid length 16, expected fewer elements in array"},
        {"text", Json("motor"), "invalid type: string \"motor\", expected struct Motor"},
    };
    // A case that is read without error ends the test at once, since there is no error text to
    // compare. A wrong message is recorded and the remaining cases still run.
    for (const auto& c : cases) {
        auto r = read_motor(c.value);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error(), c.message) << c.what;
    }
}

TEST(MotorReader, NullOptionalsUnknownMembersAndArrayForm) {
    Json m = minimal();
    // For these eight members null means absent. That differs from name, grains, limits, notes and
    // research, where null is refused as a wrong type.
    for (const char* k : {"id", "revision", "content_sha256", "case", "erosive_inputs", "erosive_run", "case_limits",
                          "flight_export"})
        m[k] = nullptr;
    // An unknown member is accepted whatever it contains, but it is not kept: the search for
    // "future" in the written text below finds nothing.
    m["future"] = parse(R"({"a":[1,2,{"b":[]}]})");
    m["name"] = "N";
    m["revision"] = 7;
    m["id"] = "ktd_ABCDEF0123456789ABCDEF01";  // held as read; the save judges it
    auto r = read_motor(m);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->revision, 7u);
    EXPECT_EQ(r->id, "ktd_ABCDEF0123456789ABCDEF01");
    EXPECT_FALSE(r->case_ref || r->erosive_inputs || r->erosive_run || r->case_limits || r->flight_export);
    EXPECT_EQ(write_motor_compact(*r).find("future"), std::string::npos);

    // The fifteen members in declaration order read like the object.
    Json full = minimal();
    full["name"] = "Full";
    full["case"] = parse(R"({"id":"wcc_1","revision":2,"name":"Tube"})");
    full["erosive_inputs"] = parse(R"({"t_initial":290})");
    // The unknown `zz` shows that extra members are tolerated inside a nested record too.
    full["erosive_run"] = parse(R"({"method":"M-TL","zz":1})");
    full["case_limits"] = parse(R"({"case_id":"wcc_1"})");
    full["flight_export"] = parse(R"({"designation":"H100"})");
    // In the array form a member is known by its position alone, so this list has to follow the
    // declaration order exactly. A swapped pair would put a value in the wrong slot.
    const char* order[] = {"name",   "id",    "revision", "content_sha256", "case",           "grains",
                           "nozzle", "propellant", "limits",   "notes",          "research", "erosive_inputs",
                           "erosive_run", "case_limits", "flight_export"};
    Json array = Json::array();
    // Members that `full` lacks become null. That is right for id, revision and content_sha256,
    // but limits, notes and research refuse null, so their slots 8, 9 and 10 are filled in below.
    for (const char* k : order) array.push_back(full.contains(k) ? full[k] : Json(nullptr));
    // The two numbers equal the defaults that the object form gets by leaving limits out. With
    // other numbers the final comparison would fail.
    array[8] = parse(R"({"max_mass_flux":703.0695796391593,"max_pressure":6894757.293168})");
    array[9] = "";
    array[10] = Json::array();
    auto from_object = read_motor(full);
    auto from_array = read_motor(array);
    ASSERT_TRUE(from_object.ok()) << from_object.error();
    ASSERT_TRUE(from_array.ok()) << from_array.error();
    EXPECT_EQ(*from_array, *from_object);
}

TEST(MotorWriter, OptionalMembersInOrderAndBothFormsAgree) {
    auto fixture = testing::load_design_fixture("finocyl");
    ASSERT_TRUE(fixture.ok()) << fixture.error();
    // A copy is taken so that the members below can be set on top of a complete design.
    Motor m = *fixture;
    m.id = "ktd_0123456789abcdef01234567";
    // Zero is a revision like any other. The check for "revision":0 below fails if the writer ever
    // takes zero to mean absent.
    m.revision = 0;
    m.content_sha256 = std::string(64, 'a');
    m.case_ref = CaseRef{"wcc_1", 2, "Tube"};
    m.notes = "line\nwith \"quote\"";
    // These records are present but hold nothing beyond their defaults. Presence decides whether a
    // member is written, not content, so flight_export has to appear as {}.
    m.erosive_inputs = RunIn{};
    m.erosive_run = ErosiveRun{};
    m.erosive_run->method = "M-TL";
    m.case_limits = CaseLimits{};
    m.flight_export = FlightExport{};

    const std::string compact = write_motor_compact(m);
    Json written = parse(compact);
    OrderedJson ordered = write_motor(m);
    std::vector<std::string> keys;
    // OrderedJson iterates in insertion order, so unlike the sorted Json above this list does
    // prove the written order. It has fourteen names and not fifteen because the fixture has no
    // research results and an empty list is left out.
    for (auto it = ordered.begin(); it != ordered.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "id", "revision", "content_sha256", "case", "grains", "nozzle",
                                              "propellant", "limits", "notes", "erosive_inputs", "erosive_run",
                                              "case_limits", "flight_export"}));
    EXPECT_NE(compact.find(R"("revision":0,)"), std::string::npos);
    EXPECT_NE(compact.find(R"("notes":"line\nwith \"quote\"")"), std::string::npos);
    EXPECT_NE(compact.find(R"("flight_export":{})"), std::string::npos);

    const std::string pretty = write_motor_pretty(m, 1);
    EXPECT_EQ(pretty.find('\n') != std::string::npos, true);
    // Two spaces are written for each level: depth 1 puts the members at depth 2, which gives the
    // four spaces searched for here.
    EXPECT_NE(pretty.find("\n    \"name\": "), std::string::npos);  // members stand one level below depth 1
    // Both sides are sorted Json values, so this compares content. Layout and member order play no
    // part.
    EXPECT_EQ(parse(pretty), written);

    // Reading back has to restore the optional records that hold only defaults as present,
    // otherwise the comparison with `m` fails.
    auto back = read_motor(written);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, m);
}

TEST(MotorWriter, NonFiniteNumbersAreWrittenAsNull) {
    auto fixture = testing::load_design_fixture("bates_two_grain");
    ASSERT_TRUE(fixture.ok()) << fixture.error();
    Motor m = *fixture;
    // JSON has no form for infinity or NaN. Null stands in for them, and the nozzle reader refuses
    // null where it wants a number, so this test checks the text and does not read it back.
    m.nozzle.exit_d = std::numeric_limits<double>::infinity();
    m.grains[0].od = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(write_motor_compact(m).find(R"("exit_d":null)"), std::string::npos);
    EXPECT_NE(write_motor_pretty(m).find(R"("od": null)"), std::string::npos);
}

TEST(MotorWriter, ResearchResultsKeepTheirOwnNumberForm) {
    auto fixture = testing::load_design_fixture("bates_two_grain");
    ASSERT_TRUE(fixture.ok()) << fixture.error();
    Motor m = *fixture;
    m.notes = "";
    // The same double is written in two ways: 1e+16 in the design's own members and 1e16 inside
    // research. Using one number for both makes the difference visible in a single text.
    m.nozzle.throat_d = 1e16;  // absurd, but shows the design's own form
    ResearchResult r;
    r.label = "a";
    r.pressure = {{0.0, 1e16}};
    m.research = {r};
    const std::string compact = write_motor_compact(m);
    EXPECT_NE(compact.find(R"("throat_d":1e+16)"), std::string::npos) << compact;
    EXPECT_NE(compact.find(R"("pressure":[[0.0,1e16]])"), std::string::npos) << compact;
    EXPECT_NE(compact.find(R"("research":[{"label":"a",)"), std::string::npos) << compact;
    // Otherwise the same text as the generic compact writer.
    m.research.clear();
    // With research empty the special writer has nothing to treat differently, so it must match
    // the generic one byte for byte.
    EXPECT_EQ(write_motor_compact(m), to_compact(write_motor(m)));
    // `compact` was made before research was cleared, so this reads a text that holds both number
    // forms.
    auto back = read_motor(parse(compact));
    ASSERT_TRUE(back.ok()) << back.error();
}

TEST(MotorFixtures, EveryFixtureReadsAndRoundTrips) {
    for (const char* name : {"bates_two_grain", "star", "finocyl"}) {
        auto m = testing::load_design_fixture(name);
        ASSERT_TRUE(m.ok()) << name << ": " << m.error();
        // A fixture without grains would still pass the round trip while leaving the grain reader
        // and writer untested.
        EXPECT_FALSE(m->grains.empty()) << name;
        auto back = read_motor(parse(write_motor_pretty(*m)));
        ASSERT_TRUE(back.ok()) << name;
        EXPECT_EQ(*back, *m) << name;
    }
}

}  // namespace
}  // namespace ketterly
