// The export command through the router, with scripted save dialogs.
#include "export/export_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <numbers>
#include <regex>

#include "ballistics/nozzle_flow.hpp"
#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"
#include "design/motor_json.hpp"
#include "export/export_kinds.hpp"
#include "export/export_tables.hpp"
#include "files/file_names.hpp"
#include "interop/burnsim_write.hpp"
#include "interop/openmotor_write.hpp"
#include "json/parse.hpp"
#include "library/templates.hpp"
#include "platform/recording_dialogs_test_support.hpp"
#include "validation/motor_validation.hpp"
#include "router/router.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;


// Reads in binary so the bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error, so a missing file shows up as a mismatch.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binary STL has an 80-byte header followed by a 4-byte little-endian facet count. The text must
// hold at least 84 bytes, and memcpy avoids an unaligned read.
uint32_t facet_count(const std::string& stl) {
    uint32_t n = 0;
    std::memcpy(&n, stl.data() + 80, 4);
    return n;
}

// Sends exports through the router as the page would, with the motor written to JSON and parsed
// again, so argument reading is tested as well. An answer is queued before each export that should
// reach its dialog.
struct ExportFile : testing_support::ScriptedRouterTest {
    // The options default to an empty object because the command refuses a call without them.
    CommandAnswer export_file(const Motor& motor, const std::string& kind, Json options = Json::object(),
                              const std::string& units = "si") {
        return call("export_file", {{"motor", *parse_json(write_motor_compact(motor))}, {"kind", kind},
                                    {"options", std::move(options)}, {"units", units}});
    }
};

// Takes the text out of the answer, hence the non-const reference: read each answer once.
Json answer_json(CommandAnswer& a) { return *parse_json(a.take_json_text()); }

TEST_F(ExportFile, KindsAreMatchedExactlyAfterTheDesignIsChecked) {
    const Motor good = test_motors::bates_motor();
    Motor no_grains = good;
    no_grains.grains.clear();
    struct Case {
        // The rows borrow the motors declared above, which must outlive the table.
        const Motor& motor;
        std::string kind;
        std::string error;
    };
    // A difference in case, a trailing space and an empty text each miss. The last row has both
    // faults and expects the sentence about grains, which fixes the order of the two checks.
    const Case cases[] = {
        {good, "RIC", "Unknown export: RIC"},
        {good, "ric ", "Unknown export: ric "},
        {good, "", "Unknown export: "},
        {no_grains, "profile", "Add at least one grain."},
        {no_grains, "RIC", "Add at least one grain."},
    };
    for (const Case& c : cases) {
        auto a = export_file(c.motor, c.kind);
        EXPECT_EQ(a.error_text(), c.error) << '"' << c.kind << '"';
    }
    // No answer was queued and none was needed: both refusals come before the dialog.
    EXPECT_TRUE(desktop->asked_saves.empty());
}

TEST_F(ExportFile, SuggestedNamesComeFromTheSafeMotorName) {
    struct Case {
        std::string motor_name;
        ExportKind kind;
        std::string body_word;
        std::string suggested;
    };
    // The colon and the question mark turn into underscores, while a blank or empty name falls
    // back to "Motor". bs4 suggests the .ric extension because BurnSim 4 is to import an openMotor
    // file.
    const Case cases[] = {
        {"Motor: second?", ExportKind::ric, "", "Motor_ second_.ric"},
        {"   ", ExportKind::ric, "", "Motor.ric"},
        {"", ExportKind::bs4, "", "Motor.ric"},
        {"M", ExportKind::bsx, "", "M.bsx"},
        {"M", ExportKind::profile, "", "M core profile.csv"},
        {"M", ExportKind::csv, "", "M burn.csv"},
        {"M", ExportKind::stl, "grains", "M grains.stl"},
        {"M", ExportKind::step, "mandrel", "M mandrel.step"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(suggested_file_name(c.kind, dialog_file_stem(c.motor_name, "Motor"), c.body_word), c.suggested);
    }

    // What the dialogs are asked, kind by kind.
    Motor m = test_motors::bates_motor();
    m.name = "Motor: second?";
    // Four empty answers, one cancellation for each kind in the loop below.
    for (int i = 0; i < 4; ++i) answer({});
    // The order here must match the expected rows, which are compared by index. The two CSV kinds
    // are given "what" as well and pay it no attention.
    for (const char* kind : {"csv", "profile", "stl", "step"}) {
        auto a = export_file(m, kind, {{"what", "grain"}});
        ASSERT_TRUE(a.ok()) << a.error_text();
        EXPECT_EQ(a.take_json_text(), "null");
    }
    ASSERT_EQ(desktop->asked_saves.size(), 4u);
    const std::vector<std::tuple<std::string, std::string, std::string, std::vector<std::string>>> expected{
        {"Save burn data", "Motor_ second_ burn.csv", "CSV", {"csv"}},
        {"Save core profile", "Motor_ second_ core profile.csv", "CSV", {"csv"}},
        {"Save STL", "Motor_ second_ grains.stl", "STL mesh", {"stl"}},
        {"Save STEP", "Motor_ second_ grains.step", "STEP solid", {"step", "stp"}},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& d = desktop->asked_saves[i];
        ASSERT_EQ(d.filters.size(), 1u);
        // Title, suggested name, filter name and extensions are compared as one tuple, so a
        // mismatch in any of them fails the row.
        EXPECT_EQ(std::tie(d.title, d.file_name, d.filters[0].name, d.filters[0].extensions), expected[i]);
        // The export proposes no starting folder.
        EXPECT_FALSE(d.folder);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);  // the answers alone
}

// The taper + finocyl template's exit, of area ratio 11.4, has its flow leave
// the wall at sea level below about 3.6 MPa, most of its burn. At 1.63 MPa
// Ketterly's nozzle, cut back there, gives 497 N, and openMotor's, the whole
// exit against the air outside, 403 N; its run of the file gave 8.7% less
// impulse than Ketterly's, this and its 1 to 2% of nozzle losses. The note
// says so in the page's units. The double taper's flow separates only late
// (openMotor ran it 1.6% lower), the end burner's never.
TEST_F(ExportFile, AnOpenMotorFileSaysWhatTheSeparatedFlowCostsOpenMotorsRun) {
    // The templates are kept in a local so the lookup can search them. motor_of returns a copy,
    // and its id must exist because the iterator is dereferenced unchecked.
    const std::vector<TemplateEntry> entries = template_entries();
    const auto motor_of = [&](const std::string& id) {
        return std::find_if(entries.begin(), entries.end(), [&](const TemplateEntry& e) { return e.id == id; })->motor;
    };
    const Motor taper = motor_of("taper-finocyl");
    auto run = standard_result(taper);
    ASSERT_TRUE(run.ok()) << run.error();
    // The thrust, as run and with the whole exit, where the pressure falls through 1.63 MPa.
    const double gamma = taper.propellant.gamma, pa = taper.limits.ambient_pressure, pc = 1.63e6;
    // The usual loss factor of a conical nozzle, (1 + cos a) / 2, with the half angle given in
    // degrees: 15 degrees gives about 0.983.
    const double divergence = (1.0 + std::cos(taper.nozzle.div_half_angle * std::numbers::pi / 180.0)) / 2.0;
    // Thrust is the coefficient times the losses, the chamber pressure and the throat area. The
    // area ratio is worked out anew from each step's own throat, so a throat that changes during
    // the burn is followed.
    const auto full_exit_thrust = [&](const SimStep& st) {
        const double eps = std::pow(taper.nozzle.exit_d / st.throat_d, 2);
        const double cf = full_exit_thrust_coefficient(gamma, eps, exit_pressure_ratio(eps, gamma), st.pressure, pa);
        return cf * divergence * taper.nozzle.efficiency * st.pressure * std::numbers::pi * st.throat_d * st.throat_d / 4.0;
    };
    // Looks for two neighbouring steps with the pressure on either side of 1.63 MPa, the first at
    // or above it. The time condition skips crossings in the first half of the burn, so the one
    // found lies in the final fall.
    const auto falling = std::adjacent_find(run->steps.begin(), run->steps.end(), [&](const SimStep& a, const SimStep& b) {
        return a.pressure >= pc && b.pressure < pc && a.t > run->summary.burn_time / 2.0;
    });
    ASSERT_NE(falling, run->steps.end());
    const SimStep &a = *falling, &b = *(falling + 1);
    // How far the crossing lies between the two steps: with 1.64 and 1.62 MPa around 1.63, f is
    // 0.5. Both thrusts below are interpolated with it, so they belong to the same instant.
    const double f = (a.pressure - pc) / (a.pressure - b.pressure);
    EXPECT_NEAR(a.thrust + (b.thrust - a.thrust) * f, 497.0, 2.0);
    EXPECT_NEAR(full_exit_thrust(a) + (full_exit_thrust(b) - full_exit_thrust(a)) * f, 403.0, 2.0);

    // The part of the sentence that stays the same across the cases. Pressure, duration and
    // percentage differ and are spelled out in the table.
    const std::string cut = " Ketterly cuts the nozzle back to where the flow separates; openMotor does not (it only warns), "
                            "so its thrust and impulse come out lower, the total impulse by ";
    struct Case {
        std::string id, units;
        std::optional<std::string> note;
    };
    // The first two rows are one burn in two unit systems, 3.61 MPa being about 524 psi, so the
    // duration and the percentage must not change. The row without a note expects the sentence to
    // be absent.
    const Case cases[] = {
        {"taper-finocyl", "si",
         "The nozzle's flow separates from its wall while the chamber pressure is below 3.61 MPa, for 4.7 s of this "
         "burn." + cut + "6.1% on this burn."},
        {"taper-finocyl", "imperial",
         "The nozzle's flow separates from its wall while the chamber pressure is below 524 psi, for 4.7 s of this "
         "burn." + cut + "6.1% on this burn."},
        {"double-taper", "si",
         "The nozzle's flow separates from its wall while the chamber pressure is below 0.54 MPa, for 0.24 s of this "
         "burn." + cut + "0.1% on this burn."},
        {"end-burner", "si", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + c.units);
        // The cases share one path, so each later export replaces the file of the one before.
        answer(root / "motor.ric");
        auto answered = export_file(motor_of(c.id), "ric", Json::object(), c.units);
        ASSERT_TRUE(answered.ok()) << answered.error_text();
        const auto notes = answer_json(answered)["warnings"].get<std::vector<std::string>>();
        // This note is expected in each case, including the end burner, and serves as the anchor
        // for the position of the next one.
        const auto loss = std::find_if(notes.begin(), notes.end(),
                                       [](const std::string& n) { return n.starts_with("openMotor also takes off"); });
        ASSERT_NE(loss, notes.end());
        const auto separation = std::find_if(notes.begin(), notes.end(), [](const std::string& n) {
            return n.starts_with("The nozzle's flow separates");
        });
        if (!c.note) {
            EXPECT_EQ(separation, notes.end());
            continue;
        }
        // The order matters as well as the text: the separation note comes straight after the note
        // on what openMotor takes off.
        ASSERT_EQ(separation, loss + 1);
        EXPECT_EQ(*separation, *c.note);
    }
}

TEST_F(ExportFile, MotorFilesAreWrittenBeforeTheDialogWithTheSizedThroat) {
    // A throat sized by rule: the file carries the simulation's throat.
    Motor m = test_motors::bates_motor();
    // The rule sizes the throat for an initial Kn of 300, while the typed 1 mm is a decoy that
    // must not reach the file.
    m.nozzle.sizing = {ThroatSizingMode::initial_kn, 300.0};
    m.nozzle.throat_d = 0.001;
    const double sized = standard_result(m)->summary.throat_d;
    // Makes sure the sized throat is more than 0.1 mm away from the typed one. Were they close,
    // the file comparison could not show which of them was written.
    ASSERT_GT(std::fabs(sized - 0.001), 1e-4);
    // The expected contents come straight from the writers, given the sized throat. Units and
    // steps are left at their defaults, so for this motor the command's own arguments must lead to
    // the same text and notes.
    const auto ric = write_ric_motor(m, sized);
    const auto bsx = write_burnsim_motor(m, sized);
    ASSERT_TRUE(ric.ok() && bsx.ok());

    const std::string bs4_note =
        "In BurnSim 4, open this with its openMotor (.ric) import; it needs BurnSim 4.0.0.16 or later.";
    struct Case {
        std::string kind;
        std::string content;
        std::vector<std::string> notes;
        std::string title, filter;
        std::string extension;
    };
    // bs4 is the ric export with one more note at the end, so its expectation is derived from the
    // ric notes instead of being written out again.
    std::vector<std::string> bs4_notes = ric->notes;
    bs4_notes.push_back(bs4_note);
    const Case cases[] = {
        {"ric", ric->text, ric->notes, "Save openMotor motor", "openMotor motor", "ric"},
        {"bs4", ric->text, bs4_notes, "Save motor for BurnSim 4", "openMotor motor, for BurnSim 4 to import", "ric"},
        {"bsx", bsx->text, bsx->notes, "Save BurnSim motor", "BurnSim motor", "bsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The kind is part of the name, so ric and bs4 land in separate files although they share
        // an extension. That allows the byte comparison after the loop.
        const fs::path chosen = root / (c.kind + "." + c.extension);
        answer(chosen);
        auto a = export_file(m, c.kind);
        ASSERT_TRUE(a.ok()) << a.error_text();
        EXPECT_EQ(answer_json(a), Json({{"path", chosen.string()}, {"warnings", c.notes}}));
        EXPECT_EQ(read_bytes(chosen), c.content);
        // The latest dialog is the one this export opened.
        const auto& d = desktop->asked_saves.back();
        ASSERT_EQ(d.filters.size(), 1u);
        EXPECT_EQ(std::tie(d.title, d.file_name, d.filters[0].name),
                  std::make_tuple(c.title, "BATES." + c.extension, c.filter));
        EXPECT_EQ(d.filters[0].extensions, std::vector<std::string>{c.extension});
    }
    // The two kinds differ in dialog and notes, not in content.
    EXPECT_EQ(read_bytes(root / "ric.ric"), read_bytes(root / "bs4.ric"));

    // Cancelling answers null and drops the writer's notes; nothing is written.
    for (const char* kind : {"bs4", "bsx"}) {
        answer({});
        auto cancelled = export_file(m, kind);
        ASSERT_TRUE(cancelled.ok()) << cancelled.error_text();
        EXPECT_EQ(cancelled.take_json_text(), "null");
    }
    // Three saved files and two cancellations make five dialogs; the refusals below must leave
    // this number alone.
    EXPECT_EQ(desktop->asked_saves.size(), 5u);

    // A refusal of the writer opens no dialog.
    Motor star = test_motors::bates_motor(1);
    // One star grain serves both refusals: the BurnSim writer turns down the shape itself, the
    // openMotor writer a point count above 64.
    star.grains[0] = test_motors::star_grain();
    auto refused = export_file(star, "bsx");
    EXPECT_TRUE(refused.error_text().starts_with("BurnSim's star grain parameters are not documented"))
        << refused.error_text();
    // 65 is the first count beyond openMotor's limit, and the expected sentence shows that it is
    // the writer that refuses it.
    star.grains[0].sections[0].count = 65;
    EXPECT_TRUE(export_file(star, "ric").error_text().starts_with("openMotor accepts a star point count from 0 to 64"));
    EXPECT_EQ(desktop->asked_saves.size(), 5u);
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 4);  // answers and three files
}

TEST_F(ExportFile, TablesAreSavedWhereTheUserChose) {
    const Motor m = test_motors::bates_motor();
    answer(root / "burn.csv");
    // A key the options do not know is ignored, not refused.
    auto a = export_file(m, "csv", {{"extra", 1}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    EXPECT_EQ(answer_json(a), Json({{"path", (root / "burn.csv").string()}, {"warnings", Json::array()}}));
    // Compared with a table made from a separate run, so the result also relies on equal motors
    // giving equal steps.
    EXPECT_EQ(read_bytes(root / "burn.csv"), burn_data_csv(standard_result(m)->steps));

    answer(root / "profile.csv");
    auto p = export_file(m, "profile");
    ASSERT_TRUE(p.ok()) << p.error_text();
    // The profile is made from the grains alone, so no run is needed for the expectation.
    EXPECT_EQ(read_bytes(root / "profile.csv"), core_profile_csv(m.grains));

    // A folder that is not there cannot be written; nothing is left behind.
    answer(root / "missing" / "burn.csv");
    auto failed = export_file(m, "csv");
    EXPECT_TRUE(failed.error_text().starts_with("Could not save the file: Could not write " +
                                                (root / "missing" / "burn.csv").string() + ": "))
        << failed.error_text();

    // A core profile of a kilometre of grain is refused before the dialog.
    Motor long_motor = test_motors::bates_motor(1);
    // The grain and its single section must be lengthened together to keep the lengths in
    // agreement; otherwise another fault could be reported first.
    long_motor.grains[0].length = long_motor.grains[0].sections[0].length = 1000.0;
    auto refused = export_file(long_motor, "profile");
    EXPECT_TRUE(refused.error_text().starts_with("The core profile of this design would need 1000003 rows"))
        << refused.error_text();
    // Burn data, profile and the failed save asked once each; the refused profile did not.
    EXPECT_EQ(desktop->asked_saves.size(), 3u);
}

TEST_F(ExportFile, OptionsMustBeAnObjectOfTheRightTypes) {
    const Motor m = test_motors::bates_motor();
    // Null, a number in place of text, text in place of a number, and a value that is no object.
    // The message after the prefix is left open because it depends on the fault.
    for (const Json& options : {Json(nullptr), Json({{"what", 1}}), Json({{"handle", "long"}}), Json(3)}) {
        auto a = export_file(m, "stl", options);
        EXPECT_TRUE(a.error_text().starts_with("invalid args `options` for command `export_file`: "))
            << options.dump() << ": " << a.error_text();
    }
    // Called without the fixture's helper, which would add the options. A missing key has its own
    // sentence, different from the one for null.
    auto missing = call("export_file", {{"motor", *parse_json(write_motor_compact(m))}, {"kind", "csv"}});
    EXPECT_EQ(missing.error_text(),
              "invalid args `options` for command `export_file`: command export_file missing required key options");
    EXPECT_TRUE(desktop->asked_saves.empty());
}

TEST_F(ExportFile, StlOfSeveralGrainsWritesEachPartBesideTheWhole) {
    const Motor m = test_motors::bates_motor();
    for (const bool inches : {false, true}) {
        SCOPED_TRACE(inches ? "inches" : "millimetres");
        // Each unit has its own folder, so files left by the first pass cannot satisfy the second.
        const fs::path folder = root / (inches ? "in" : "mm");
        fs::create_directories(folder);
        const fs::path chosen = folder / "M grains.stl";
        answer(chosen);
        auto a = export_file(m, "stl", {{"what", "grain"}, {"unit", inches ? "in" : "mm"}});
        ASSERT_TRUE(a.ok()) << a.error_text();
        // Two grains give two parts. The note on inches follows it, so the order of the warnings
        // is checked too.
        Json expected_warnings = {"2 parts, each saved as its own STL next to " + chosen.string() + "."};
        if (inches) expected_warnings.push_back("STL files carry no units; this one is in inches.");
        EXPECT_EQ(answer_json(a), Json({{"path", chosen.string()}, {"warnings", expected_warnings}}));

        // The part names come from the chosen name without its extension plus the label of the
        // grain.
        const std::string one = read_bytes(folder / "M grains - Grain 1.stl");
        const std::string two = read_bytes(folder / "M grains - Grain 2.stl");
        const std::string whole = read_bytes(chosen);
        ASSERT_GT(one.size(), 84u);
        // The header of a part starts with its label, so the parts can be told apart even after
        // renaming.
        EXPECT_EQ(one.substr(0, 16), "Ketterly Grain 1");
        EXPECT_EQ(two.substr(0, 16), "Ketterly Grain 2");
        // The 14 characters of the text are padded with 66 spaces to fill the 80-byte header. The
        // whole carries the motor's name, not the chosen file name.
        EXPECT_EQ(whole.substr(0, 80), "Ketterly BATES" + std::string(66, ' '));
        EXPECT_EQ(facet_count(whole), facet_count(one) + facet_count(two));
        // 84 bytes of header and count, then 50 for each facet: 100 facets would make 5084 bytes.
        EXPECT_EQ(whole.size(), 84 + 50 * size_t{facet_count(whole)});
        // The first facets of the whole are the first grain's, byte for byte.
        EXPECT_EQ(whole.substr(84, one.size() - 84), one.substr(84));
        // Every coordinate is a length in the file's unit: the grain is 27 mm in radius.
        float radius = 0;
        // A facet is a 12-byte normal, three vertices of 12 bytes each and 2 attribute bytes,
        // which gives the stride of 50.
        for (size_t f = 0; f < facet_count(one); ++f) {
            for (int v = 0; v < 3; ++v) {
                float xy[2];
                // Reads x and y of vertex v and leaves z out. For the first facet, vertex 1 starts
                // at 84 + 12 + 12 = 108.
                std::memcpy(xy, one.data() + 84 + 50 * f + 12 + 12 * v, 8);
                radius = std::max(radius, std::hypot(xy[0], xy[1]));
            }
        }
        // The largest distance from the axis is the outer radius: 27 in millimetres, or about
        // 1.063 in inches.
        EXPECT_NEAR(radius, inches ? 0.027 * 39.37007874015748 : 27.0, 1e-3);
    }
}

TEST_F(ExportFile, PartFilesFollowTheChosenNameWithoutItsExtension) {
    struct Case {
        std::string chosen;
        std::string part;
    };
    // A name without an extension is kept whole, and so is ".stl", where the leading dot starts
    // the name. Of several extensions the last alone goes.
    const Case cases[] = {
        {"/d/M grains.stl", "/d/M grains - Grain 1.stl"},
        {"/d/parts", "/d/parts - Grain 1.stl"},
        {"/d/.stl", "/d/.stl - Grain 1.stl"},
        {"/d/a.b.c", "/d/a.b - Grain 1.stl"},
    };
    for (const Case& c : cases) EXPECT_EQ(part_file_path(c.chosen, "Grain 1").string(), c.part);
    // Spaces and parentheses are allowed in a file name and survive, so a long mandrel label stays
    // readable.
    EXPECT_EQ(part_file_path("/d/m.stl", "Mandrel 2 piece 1 (out the head end)").string(),
              "/d/m - Mandrel 2 piece 1 (out the head end).stl");
    // A slash would lead into another folder, so it becomes an underscore. A label of spaces
    // leaves nothing and takes the fallback word.
    EXPECT_EQ(part_file_path("/d/m.stl", " / ").string(), "/d/m - _.stl");
    EXPECT_EQ(part_file_path("/d/m.stl", "  ").string(), "/d/m - part.stl");

    // A path chosen without an extension is used as it stands for the whole, while the parts still
    // get .stl.
    answer(root / "parts");
    auto a = export_file(test_motors::bates_motor(), "stl", {{"what", "grain"}});
    ASSERT_TRUE(a.ok()) << a.error_text();
    EXPECT_TRUE(fs::is_regular_file(root / "parts - Grain 1.stl"));
    EXPECT_TRUE(fs::is_regular_file(root / "parts - Grain 2.stl"));
    EXPECT_TRUE(fs::is_regular_file(root / "parts"));
}

TEST_F(ExportFile, AFailedPartNamesThePartFilesAlreadyWritten) {
    // A folder where the second part file would go: its rename fails at once.
    fs::create_directories(root / "M - Grain 2.stl");
    answer(root / "M.stl");
    // Three grains put the failure in the middle: the first part is written, the second fails, and
    // the third is not tried.
    auto a = export_file(test_motors::bates_motor(3), "stl", {{"what", "grain"}});
    const std::string error = a.error_text();
    EXPECT_TRUE(error.starts_with("Could not save the file: Could not save " + (root / "M - Grain 2.stl").string() +
                                  ": "))
        << error;
    // One finished part takes the singular wording and is named without its folder.
    EXPECT_TRUE(error.ends_with(" This part file was written before it and stays: M - Grain 1.stl.")) << error;
    EXPECT_TRUE(fs::is_regular_file(root / "M - Grain 1.stl"));
    EXPECT_FALSE(fs::exists(root / "M - Grain 3.stl"));
    // The whole is written after the parts, so a failed part means it does not exist.
    EXPECT_FALSE(fs::exists(root / "M.stl"));

    // The whole file failing last names every part.
    fs::create_directories(root / "W.stl");
    // Here the folder stands at the chosen path itself, so both parts succeed and the last write
    // fails. Two names call for the plural wording.
    answer(root / "W.stl");
    auto whole = export_file(test_motors::bates_motor(), "stl", {{"what", "grain"}});
    EXPECT_TRUE(whole.error_text().ends_with(
        " These part files were written before it and stay: W - Grain 1.stl, W - Grain 2.stl."))
        << whole.error_text();
}

TEST_F(ExportFile, MandrelsOfEndBurnersAreRefusedBeforeTheDialog) {
    Motor m = test_motors::bates_motor(1);
    Grain& g = m.grains[0];
    // A solid core leaves no hole for a mandrel, and with the head end inhibited the grain burns
    // from its other end.
    g.sections[0].kind = CoreShape::solid;
    g.inhibit_top = true;
    for (const char* kind : {"stl", "step"}) {
        auto a = export_file(m, kind, {{"what", "mandrel"}});
        EXPECT_EQ(a.error_text(), "There is no mandrel to export (end burners need none).") << kind;
    }
    // Handles beyond reason, and stars of thousands of points, likewise.
    auto handle = export_file(test_motors::bates_motor(), "stl", {{"handle", 1e300}});
    EXPECT_EQ(handle.error_text(), "The mandrel handle is far too long; Ketterly adds handles of at most 1000 mm.");
    Motor star = test_motors::bates_motor(1);
    star.grains[0] = test_motors::star_grain();
    star.grains[0].sections[0].count = 5000;
    auto points = export_file(star, "step", {{"what", "grain"}});
    // The count is caught by the validation at the start of run_export, before any mesh is built,
    // so the expected text is taken from the validator.
    EXPECT_EQ(points.error_text(), *validate_motor(star));
    EXPECT_TRUE(desktop->asked_saves.empty());
}

// The page tells the command its unit system; every warning gives its
// quantities in it: the taper + finocyl template's .ric notes, and the note of
// a mandrel whose taper of 0.901 in against 0.900 in keeps it in its grain.
TEST_F(ExportFile, WarningsAreInThePagesUnits) {
    // Must outlive taper, which is a reference into this list.
    const auto entries = template_entries();
    const Motor& taper = std::find_if(entries.begin(), entries.end(), [](const TemplateEntry& e) {
                             return e.id == "taper-finocyl";
                         })->motor;
    constexpr double in = 0.0254;
    Motor closed = test_motors::bates_motor(1);
    Grain& g = closed.grains[0];
    g.od = 2.0 * in;
    g.length = 4.0 * in;
    g.inhibit_top = true;
    // The solid 0.5 in at the head and the 3.5 in bore behind it add up to the 4 in of the grain.
    // The bore narrows from 0.901 in to 0.900 in towards the nozzle, the one end the mandrel could
    // leave by. Half of that 0.001 in, on the radius, is the 0.00050 in or 0.013 mm in the
    // expected notes.
    g.sections = {Section{}, test_motors::round_section(3.5 * in, 0.901 * in)};
    g.sections[0].kind = CoreShape::solid;
    g.sections[0].length = 0.5 * in;
    g.sections[1].end = Dims{0.900 * in, 0, 0, 0};
    const std::string closed_note = "The core is closed at the head end, so its mandrel can only come out the nozzle "
                                    "end, and it is ";
    // BurnSim takes one burn rate range, named by the pressure at ignition.
    Motor two_ranges = test_motors::bates_motor();
    const BurnTab tab = two_ranges.propellant.tabs[0];
    // Both ranges repeat the same burn rate and meet at 1 MPa, so the motor burns as before but
    // has more than one range to choose from.
    two_ranges.propellant.tabs = {{tab.a, tab.n, 0.0, 1e6}, {tab.a, tab.n, 1e6, 1e9}};
    struct Case {
        const Motor& motor;
        std::string kind;
        Json units;
        std::vector<std::string> wanted;  // texts the warnings hold
    };
    // Null units are expected to give the same texts as "si". The rows pair one motor in two
    // systems, such as 254 mm and 10 in for the same step in the core.
    const Case cases[] = {
        {taper, "ric", "si", {"the step in the core 254 mm from its forward end", "delivered c* of 1416 m/s."}},
        {taper, "ric", nullptr, {"the step in the core 254 mm from its forward end", "delivered c* of 1416 m/s."}},
        {taper, "bs4", "imperial", {"the step in the core 10 in from its forward end", "delivered c* of 4647 ft/s."}},
        {closed, "stl", "si", {closed_note + "0.013 mm too big to come out"}},
        {closed, "stl", "imperial", {closed_note + "0.00050 in too big to come out"}},
        {two_ranges, "bsx", "si", {" MPa, the pressure at ignition, is used."}},
        {two_ranges, "bsx", "imperial", {" psi, the pressure at ignition, is used."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.units.dump());
        answer(root / ("m." + c.kind));
        auto a = call("export_file", {{"motor", *parse_json(write_motor_compact(c.motor))}, {"kind", c.kind},
                                      {"options", Json::object()}, {"units", c.units}});
        ASSERT_TRUE(a.ok()) << a.error_text();
        // The warnings are searched as one text, so it does not matter which of them holds the
        // wanted words.
        const std::string warnings = answer_json(a)["warnings"].dump();
        for (const std::string& text : c.wanted) EXPECT_NE(warnings.find(text), std::string::npos) << warnings;
        // Looks for a number followed by a unit of the other system. This catches a warning left
        // unconverted that the wanted texts would not reveal.
        EXPECT_FALSE(std::regex_search(
            warnings, std::regex(c.units == "imperial" ? "\\d (mm|MPa)\\b" : "\\d (in|psi)\\b"))) << warnings;
    }
    // The system is called "si"; "metric" is refused as an argument and not quietly taken for it.
    auto metric = call("export_file", {{"motor", *parse_json(write_motor_compact(taper))}, {"kind", "ric"},
                                       {"options", Json::object()}, {"units", "metric"}});
    EXPECT_TRUE(metric.error_text().starts_with("invalid args `units` for command `export_file`: ")) << metric.error_text();
}

TEST_F(ExportFile, StepHoldsEveryPartInTheChosenUnit) {
    const Motor m = test_motors::bates_motor();
    for (const bool inches : {false, true}) {
        // Both extensions the STEP dialog offers are used, one for each unit.
        const fs::path chosen = root / (inches ? "m.stp" : "m.step");
        answer(chosen);
        // The unit is matched exactly, so "IN" means millimetres. With no "what" the parts are the
        // mandrels, here with handles of 10 mm.
        auto a = export_file(m, "step", {{"unit", inches ? "in" : "IN"}, {"handle", 0.01}});
        ASSERT_TRUE(a.ok()) << a.error_text();
        // No warning even in inches, unlike STL, because the file states its unit.
        EXPECT_EQ(answer_json(a), Json({{"path", chosen.string()}, {"warnings", Json::array()}}));
        const std::string text = read_bytes(chosen);
        EXPECT_TRUE(text.starts_with("ISO-10303-21;\n"));
        // The name inside the file is that of the first part with the chosen file's extension
        // replaced by .stp, whichever extension was chosen.
        EXPECT_NE(text.find("FILE_NAME('Mandrel 1.stp',"), std::string::npos);
        EXPECT_NE(text.find("PRODUCT('Mandrel 2','Mandrel 2','',(#3))"), std::string::npos);
        // The inch unit must be present in one pass and absent in the other, so a single
        // comparison checks both directions.
        EXPECT_EQ(text.find("CONVERSION_BASED_UNIT('INCH'") != std::string::npos, inches);
    }
}

TEST_F(ExportFile, MandrelPlanReadsAGrainIndexAndAnswersItsPlan) {
    const Json motor = *parse_json(write_motor_compact(test_motors::bates_motor()));
    // The index must be a non-negative JSON integer: even 1.0, a whole number written as a float,
    // is refused.
    for (const Json& grain : {Json(-1), Json(1.5), Json("0"), Json(1.0), Json(nullptr)}) {
        auto a = call("mandrel_plan", {{"motor", motor}, {"grain", grain}});
        EXPECT_TRUE(a.error_text().starts_with("invalid args `grain` for command `mandrel_plan`: "))
            << grain.dump() << ": " << a.error_text();
    }
    // An index of the right type but past the two grains is a different failure, with a sentence
    // of its own.
    auto beyond = call("mandrel_plan", {{"motor", motor}, {"grain", 2}});
    EXPECT_EQ(beyond.error_text(), "No such grain.");
    auto plan = call("mandrel_plan", {{"motor", motor}, {"grain", 1}});
    ASSERT_TRUE(plan.ok()) << plan.error_text();
    // Compared as raw text, so the order of the keys and the way numbers are written are fixed
    // too.
    EXPECT_EQ(plan.take_json_text(),
              R"({"pieces":[[0.0,0.1,"forward"]],"extractable":true,"note":"One piece: the mandrel slides out the head end."})");
}

}  // namespace
}  // namespace ketterly
