// The "eng" kind of the export command: a RASP thrust curve filled in from
// the Export page's settings, the linked case and estimates.
#include <gtest/gtest.h>

#include <oneapi/tbb/global_control.h>

#include <fstream>

#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"
#include "design/motor_json.hpp"
#include "export/export_file.hpp"
#include "export/rasp_parser_test_support.hpp"
#include "flight_export/export_curve.hpp"
#include "prediction/run_prediction.hpp"
#include "json/parse.hpp"
#include "platform/recording_dialogs_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;
using testing_support::parse_rasp;
using testing_support::RaspMotor;

// Serves as the case file's stem, the id inside that file and the motor's link, so the three
// always agree.
constexpr const char* kCaseId = "wcc_0123456789abcdef01234567";

// Binary mode keeps line ends exactly as written. A file that cannot be opened reads as an empty
// string, not as an error.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Drives the export command end to end: a test scripts the save dialog's reply with answer(), runs
// export_eng(), then reads the chosen file from disk. The reply has to be set first, because the
// dialog is asked during the call.
struct ExportEng : testing_support::ScriptedRouterTest {
    // The motor travels as JSON text, so a setting reaches the command only if the motor writer
    // and reader both carry it.
    CommandAnswer export_eng(const Motor& motor, Json options = Json::object()) {
        return call("export_file",
                    {{"motor", *parse_json(write_motor_compact(motor))}, {"kind", "eng"}, {"options", std::move(options)}});
    }
    // The file written at `path`, read back as a flight simulator reads it.
    RaspMotor read_back(const fs::path& path) {
        const std::string text = read_bytes(path);
        auto read = parse_rasp(text);
        // ADD_FAILURE records the problem without stopping, so an unreadable file yields a default
        // RaspMotor and the caller's checks still run. The raw text is printed beside the parser's
        // message.
        if (auto* problem = std::get_if<std::string>(&read)) ADD_FAILURE() << *problem << "\n" << text;
        return std::holds_alternative<RaspMotor>(read) ? std::get<RaspMotor>(read) : RaspMotor{};
    }
    // Places a case in the documents folder under the fixed id. The interface text is spliced in
    // unescaped, so it must be a complete JSON object; a second call replaces the earlier file.
    void write_case(const std::string& interface_json) {
        const fs::path cases = documents / "Brennock" / "Cases";
        fs::create_directories(cases);
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before an export looks for it.
        std::ofstream(cases / (std::string(kCaseId) + ".wndl"))
            << R"({"format":"brennock.wendle.design","version":1,"case":{"id":")" << kCaseId
            << R"(","revision":2,"name":"Tube"},"interface":)" << interface_json << "}";
    }
};

// Takes the text out of the answer and dereferences the parse unchecked, so call it once per
// answer and only after ok() has been asserted.
Json answer_json(CommandAnswer& a) { return *parse_json(a.take_json_text()); }

// The file's three comment lines that say which curve it carries and where
// its diameter, length and loaded mass came from.
std::string source_lines(const std::string& eng) {
    // Without the marker the result is empty, and the caller's comparison fails with a readable
    // difference.
    const size_t from = eng.find("; Simulated, not measured: ");
    if (from == std::string::npos) return {};
    size_t end = from;
    // Each pass moves `end` just past the next newline, so the next search starts on the following
    // line and the returned text keeps its final newline.
    for (int line = 0; line < 3 && end != std::string::npos; ++line) end = eng.find('\n', end) + 1;
    return eng.substr(from, end - from);
}

TEST_F(ExportEng, WithoutSettingsOrCaseEverySizeIsEstimatedAndSaid) {
    const Motor m = test_motors::bates_motor();
    const SimResult sim = *standard_result(m);
    answer(root / "out.eng");
    auto a = export_eng(m);
    ASSERT_TRUE(a.ok()) << a.error_text();
    // Comparing the whole answer fixes the number of warnings too: three estimated sizes share one
    // sentence.
    EXPECT_EQ(answer_json(a),
              Json({{"path", (root / "out.eng").string()},
                    {"warnings",
                     {"The motor diameter, motor length and loaded mass written are Ketterly's estimate, not a "
                      "measurement: type the real values above for a flight simulation."}}}));
    // Asserted, not expected, because the lines below index the first request.
    ASSERT_EQ(desktop->asked_saves.size(), 1u);
    EXPECT_EQ(desktop->asked_saves[0].title, "Save thrust curve");
    EXPECT_EQ(desktop->asked_saves[0].file_name, sim.summary.designation + ".eng");
    ASSERT_EQ(desktop->asked_saves[0].filters.size(), 1u);
    EXPECT_EQ(desktop->asked_saves[0].filters[0].name, "RASP thrust curve");

    EXPECT_EQ(source_lines(read_bytes(root / "out.eng")),
              "; Simulated, not measured: the standard simulation, without erosive burning\n"
              "; Diameter: Ketterly's estimate, the widest grain plus 6 mm; length: Ketterly's estimate, the grain "
              "stack plus 50 mm\n"
              "; Loaded mass: Ketterly's estimate, 1.8 times the propellant mass\n");
    const RaspMotor rasp = read_back(root / "out.eng");
    EXPECT_EQ(rasp.name, sim.summary.designation);
    EXPECT_EQ(rasp.delays, "P");
    EXPECT_DOUBLE_EQ(rasp.diameter_mm, 60.0);   // 54 mm grains and a 6 mm wall
    EXPECT_DOUBLE_EQ(rasp.length_mm, 250.0);    // 200 mm of grain and 50 mm of closures
    EXPECT_NEAR(rasp.total_kg, 1.8 * sim.summary.propellant_mass, 1e-5);
    // The impulse is recomputed from the points in the file, so it may differ by half a percent: 5
    // N s on a 1000 N s motor.
    EXPECT_NEAR(rasp_impulse(rasp), sim.summary.total_impulse, 0.005 * sim.summary.total_impulse);
}

TEST_F(ExportEng, DesignsReadBackWithTheSimulatedImpulse) {
    // Both variants start from the one-grain motor; this one replaces only the name and the
    // grains.
    Motor star = test_motors::bates_motor(1);
    star.name = "Star";
    star.grains = {test_motors::star_grain(), test_motors::finocyl_grain()};
    Motor single = test_motors::bates_motor(1);
    single.name = "Single";
    // Iterating by value gives a copy that can take settings. The name also forms the file name,
    // so each design writes its own file.
    for (Motor m : {test_motors::bates_motor(3), star, single}) {
        SCOPED_TRACE(m.name);
        // The settings are optional and must exist before a field is assigned. Only the delays are
        // typed here; the sizes stay unset.
        m.flight_export = FlightExport{};
        m.flight_export->delays = "6-8-10";
        const fs::path chosen = root / (m.name + ".eng");
        answer(chosen);
        auto a = export_eng(m);
        ASSERT_TRUE(a.ok()) << a.error_text();
        const SimResult sim = *standard_result(m);
        const RaspMotor rasp = read_back(chosen);
        EXPECT_EQ(rasp.delays, "6-8-10");
        // This limit and the impulse check pull against each other: the curve must be thinned to
        // 100 points without losing more than half a percent.
        EXPECT_LE(rasp.points.size(), 100u);
        EXPECT_NEAR(rasp_impulse(rasp), sim.summary.total_impulse, 0.005 * sim.summary.total_impulse);
    }
}

TEST_F(ExportEng, TypedSettingsAndTheNotesTheyLeave) {
    Motor m = test_motors::bates_motor();
    const double propellant = standard_result(m)->summary.propellant_mass;
    m.flight_export = FlightExport{};
    // The outer spaces are dropped in the file's motor name. The slash survives there but becomes
    // an underscore in the suggested file name, where it would separate folders.
    m.flight_export->designation = "  H100/14 ";
    // Blanks alone count as nothing typed, so the delays fall back to P.
    m.flight_export->delays = "   ";
    // Settings are in metres and the file in millimetres: 0.075 is read back as 75.
    m.flight_export->diameter = 0.075;
    m.flight_export->length = 0.3;
    m.flight_export->loaded_mass = propellant;  // equal: the note says so
    answer(root / "h.eng");
    // The capital letter matters: "Erosive" gives the standard curve with no curve warning, while
    // "erosive" without a request is refused, as the next test shows.
    auto a = export_eng(m, {{"curve", "Erosive"}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    EXPECT_EQ(answer_json(a)["warnings"],
              Json({"The loaded mass was equal to the propellant mass, so the propellant mass was written; enter the "
                    "real loaded mass for flight simulation."}));
    EXPECT_EQ(desktop->asked_saves.at(0).file_name, "H100_14.eng");
    const RaspMotor rasp = read_back(root / "h.eng");
    EXPECT_EQ(rasp.name, "H100/14");
    EXPECT_EQ(rasp.delays, "P");
    EXPECT_DOUBLE_EQ(rasp.diameter_mm, 75.0);
    EXPECT_DOUBLE_EQ(rasp.length_mm, 300.0);
    EXPECT_NEAR(rasp.total_kg, propellant, 1e-5);

    // Below the propellant mass: "less than"; only the loaded mass estimated: one name, "is".
    m.flight_export->loaded_mass = propellant / 2;
    answer(root / "low.eng");
    auto low = export_eng(m);
    ASSERT_TRUE(low.ok()) << low.error_text();
    EXPECT_EQ(answer_json(low)["warnings"],
              Json({"The loaded mass was less than the propellant mass, so the propellant mass was written; enter the "
                    "real loaded mass for flight simulation."}));
    EXPECT_NE(read_bytes(root / "low.eng").find("; Loaded mass: the propellant mass alone\n"), std::string::npos);
    m.flight_export->loaded_mass.reset();
    // An empty path stands for a dialog closed without a choice. The command then succeeds with a
    // JSON null and no warnings, so callers must not treat a cancel as an error.
    answer({});
    auto cancelled = export_eng(m);
    ASSERT_TRUE(cancelled.ok()) << cancelled.error_text();
    EXPECT_EQ(cancelled.take_json_text(), "null");
}

// No reply is scripted in this test. The check at its end covers every refusal above it, since one
// dialog from any call would leave an entry.
TEST_F(ExportEng, RefusalsComeBeforeAnyDialog) {
    Motor m = test_motors::bates_motor();
    auto erosive = export_eng(m, {{"curve", "erosive"}});
    EXPECT_EQ(erosive.error_text(), kNoErosivePredictionToSend);
    // The constant ties the message to the code, and the literal pins the wording the user reads.
    EXPECT_EQ(erosive.error_text(),
              "There is no erosive prediction for this design to send. Run one on the Burn page, or choose Without "
              "erosive burning on the Export page.");
    // The propellant has no M-TL constants: the prediction's own sentence, named.
    auto failing = export_eng(m, {{"curve", "erosive"}, {"erosive", {{"method", "M-TL"}}}});
    EXPECT_TRUE(failing.error_text().starts_with("The erosive prediction (M-TL) could not be run: "))
        << failing.error_text();
    // A request without its method is not a request the export can read.
    auto unnamed = export_eng(m, {{"curve", "erosive"}, {"erosive", {{"overrides", Json::object()}}}});
    EXPECT_NE(unnamed.error_text().find("missing field `method`"), std::string::npos) << unnamed.error_text();

    m.flight_export = FlightExport{};
    m.flight_export->diameter = 0.0;
    // Two things are wrong here, a zero diameter and a missing erosive request. The diameter's
    // message wins, so typed settings are checked before the curve.
    auto zero = export_eng(m, {{"curve", "erosive"}});
    EXPECT_EQ(zero.error_text(),
              "The motor diameter typed on the Export page is not a number above zero. Type it again, or clear the "
              "box to use the linked case's or Ketterly's estimate.");
    // Cleared so that the delays are the only fault left.
    m.flight_export->diameter.reset();
    m.flight_export->delays = "6;8";
    auto semicolon = export_eng(m);
    EXPECT_EQ(semicolon.error_text(),
              "\"6;8\" is not a list of delays. Enter seconds separated by dashes, such as 6-8-10, or P for a plugged "
              "motor.");
    EXPECT_TRUE(desktop->asked_saves.empty());
}

TEST_F(ExportEng, TheLinkedCaseFillsWhatWasNotTyped) {
    Motor m = test_motors::bates_motor();
    const double propellant = standard_result(m)->summary.propellant_mass;
    m.case_ref = CaseRef{kCaseId, 1, "Tube"};  // the folder's revision 2 is taken all the same
    // The length written adds the overhang to the overall length: 0.5 m + 0.02 m gives the 520 mm
    // expected below, although the file's comment names only the overall length.
    write_case(R"({"case_od":0.08,"overall_length":0.5,"aft_overhang":0.02,"hardware_mass":1.2})");
    answer(root / "c.eng");
    auto a = export_eng(m);
    ASSERT_TRUE(a.ok()) << a.error_text();
    // Sizes taken from a linked case are not estimates, so no warning is due.
    EXPECT_EQ(answer_json(a)["warnings"], Json::array());
    EXPECT_EQ(source_lines(read_bytes(root / "c.eng")),
              "; Simulated, not measured: the standard simulation, without erosive burning\n"
              "; Diameter: the linked case's outside diameter; length: the linked case's overall length\n"
              "; Loaded mass: the linked case's hardware plus the propellant\n");
    RaspMotor rasp = read_back(root / "c.eng");
    EXPECT_DOUBLE_EQ(rasp.diameter_mm, 80.0);
    EXPECT_DOUBLE_EQ(rasp.length_mm, 520.0);
    EXPECT_NEAR(rasp.total_kg, 1.2 + propellant, 1e-5);

    // A typed value wins; a case without a length leaves the estimate.
    m.flight_export = FlightExport{};
    m.flight_export->diameter = 0.075;
    // Replaces the same case file, now without an overall length. The overhang must not be used
    // alone or added to the estimate: the length is 200 + 50 = 250 mm, not 270.
    write_case(R"({"case_od":0.08,"aft_overhang":0.02,"hardware_mass":1.2})");
    answer(root / "t.eng");
    auto typed = export_eng(m);
    ASSERT_TRUE(typed.ok()) << typed.error_text();
    // The mass still comes from the case and the diameter is typed, so the length is the one size
    // named and the sentence turns singular.
    EXPECT_EQ(answer_json(typed)["warnings"],
              Json({"The motor length written is Ketterly's estimate, not a measurement: type the real value above "
                    "for a flight simulation."}));
    EXPECT_NE(read_bytes(root / "t.eng")
                  .find("; Diameter: as typed on the Export page; length: Ketterly's estimate, the grain stack plus "
                        "50 mm\n"),
              std::string::npos);
    rasp = read_back(root / "t.eng");
    EXPECT_DOUBLE_EQ(rasp.diameter_mm, 75.0);
    EXPECT_DOUBLE_EQ(rasp.length_mm, 250.0);
}

// The M-TL motor with its sizes typed, so that the only note is the curve's.
Motor eroding_motor() {
    Motor m = test_motors::tl_bates_motor(0.0004);
    m.flight_export = FlightExport{};
    m.flight_export->diameter = 0.06;
    m.flight_export->length = 0.25;
    // Has to stay above the propellant mass, or the loaded mass note would join the curve's.
    m.flight_export->loaded_mass = 1.5;
    return m;
}

TEST_F(ExportEng, TheErosiveCurveReadsBackWithThePredictedImpulse) {
    // The same inputs appear twice, as JSON for the command and as `run` and the override for the
    // direct prediction. Change them together, or the two curves no longer match.
    const Json request = {{"method", "M-TL"}, {"overrides", {{"k_G", 0.0005}}}, {"run", {{"t_initial", 300.0}}}};
    RunIn run;
    run.t_initial = 300.0;
    const Json options = {{"curve", "erosive"}, {"erosive", request}};
    for (const char* name : {"draft", "normal"}) {
        SCOPED_TRACE(name);
        Motor m = eroding_motor();
        // The string_view makes this compare characters; == on two const char pointers would
        // compare addresses.
        m.limits.resolution = std::string_view(name) == "draft" ? Resolution::draft : Resolution::normal;
        const auto prediction = run_erosive_prediction(m, "M-TL", Json{{"k_G", 0.0005}}, run);
        ASSERT_TRUE(prediction.ok()) << prediction.error();
        const SimResult standard = *standard_result(m);
        // Without a real difference from the standard run, the checks below could pass on the
        // wrong curve.
        ASSERT_GT(prediction->summary.peak_pressure, standard.summary.peak_pressure);  // it does erode

        const fs::path chosen = root / (std::string(name) + ".eng");
        answer(chosen);
        auto a = export_eng(m, options);
        ASSERT_TRUE(a.ok()) << a.error_text();
        EXPECT_EQ(answer_json(a)["warnings"], Json({"The thrust curve is the erosive prediction (method M-TL v1)."}));
        EXPECT_EQ(source_lines(read_bytes(chosen)),
                  "; Simulated, not measured: the erosive prediction (method M-TL v1)\n"
                  "; Diameter: as typed on the Export page; length: as typed on the Export page\n"
                  "; Loaded mass: as typed on the Export page\n");
        const RaspMotor rasp = read_back(chosen);
        EXPECT_EQ(rasp.name, prediction->summary.designation);
        // Erosion changes how the propellant burns, not how much is loaded, so the standard mass
        // is the reference.
        EXPECT_NEAR(rasp.propellant_kg, standard.summary.propellant_mass, 1e-5);
        EXPECT_NEAR(rasp_impulse(rasp), prediction->summary.total_impulse, 0.005 * prediction->summary.total_impulse);
        // The impulse is an area and could hide a clipped maximum, so the highest point is checked
        // separately.
        double peak = 0.0;
        for (const auto& [t, f] : rasp.points) peak = std::max(peak, f);
        EXPECT_NEAR(peak, prediction->summary.peak_thrust, 0.005 * prediction->summary.peak_thrust);
    }
}

TEST_F(ExportEng, OneThreadAndSeveralWriteTheSameErosiveFile) {
    Motor m = eroding_motor();
    m.limits.resolution = Resolution::draft;
    const Json options = {{"curve", "erosive"}, {"erosive", {{"method", "M-TL"}}}};
    std::string one, many;
    {
        // The limit lasts as long as this object. When several are alive TBB applies the smallest,
        // so without separate blocks the later limit of 4 would have no effect.
        tbb::global_control c(tbb::global_control::max_allowed_parallelism, 1);
        answer(root / "one.eng");
        auto a = export_eng(m, options);
        ASSERT_TRUE(a.ok()) << a.error_text();
        one = read_bytes(root / "one.eng");
    }
    {
        tbb::global_control c(tbb::global_control::max_allowed_parallelism, 4);
        answer(root / "many.eng");
        auto a = export_eng(m, options);
        ASSERT_TRUE(a.ok()) << a.error_text();
        many = read_bytes(root / "many.eng");
    }
    // Two files that could not be read would both be empty and compare equal.
    EXPECT_FALSE(one.empty());
    // Byte equality leaves no tolerance: even a last-digit change from summing in another order
    // would show if it reached the text. The chosen file names differ, so the path must not appear
    // in the contents.
    EXPECT_EQ(one, many);
}

}  // namespace
}  // namespace ketterly
