/*
 * Checks, through the full rebuild, how a firing on a reference design gets its motor from a plan
 * or from sizing, and how a firing on a library design gets the revision its record names. The
 * fixture gives each test a new folder tree with a firing folder and a design library, and a trace
 * whose path points into the first. Each test writes plans, designs or records there, rebuilds,
 * and compares the motor, the exact notes or the error. What lies in the folders at the time of
 * the call decides the outcome, so the order of writes and rebuilds matters.
 */
#include "fitting/fired_reference_motor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ballistics/test_motors.hpp"
#include "design/design_file.hpp"
#include "fitting/fired_motor.hpp"
#include "reference/reference_test_support.hpp"
#include "reference/sizing.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// The id of a library design, which sends the rebuild to design files instead of to plans and
// sizing.
const std::string kId = "ktd_0123456789abcdef01234567";

// Holds the folders and the design on screen that the helpers below share. gtest makes a new
// fixture for each test, so a change to `screen` or `inputs` does not reach the next one.
struct FiredReference : ::testing::Test {
    fs::path root;
    fs::path folder;  // the firing folder
    Motor screen;
    ModelInputs inputs;

    void SetUp() override {
        root = fresh_test_folder("ketterly-fired-ref");
        folder = root / "Firings" / "T1";
        fs::create_directories(folder);
        fs::create_directories(root / "Motors");
        screen = test_motors::bates_motor();
        // Reference motors are built with the propellant on screen, and "Worked" in the expected
        // motor names comes from this one.
        screen.propellant = test_support::worked_example_propellant();
        inputs.rho_p = 1800.0;
    }
    // gtest runs this after a failed ASSERT as well, so the folder does not stay behind.
    void TearDown() override { fs::remove_all(root); }

    // Binary mode keeps bytes such as byte-order marks and line ends exactly as given, and the
    // temporary stream closes the file before the call returns.
    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    // The plan Ketterly would have sent for the first nozzle of a design.
    TestPlan plan_for(const std::string& design) {
        // The sizing is run only to learn the design's purpose. The dimensions below are set by
        // hand, so a motor built from the plan can be recognised by its numbers.
        auto instance = size_reference_design(**reference_design_by_id(design), screen.propellant, inputs,
                                              test_support::own_hardware(), std::nullopt);
        EXPECT_TRUE(instance) << instance.error();
        TestPlan plan;
        plan.design_id = design;
        plan.purpose = instance->purpose;
        plan.nozzle_id = "N1";
        plan.throat_d_m = 0.0123;
        plan.grain_od_m = 0.045;
        plan.core_d_m = 0.02;
        plan.segments = 2;
        plan.seg_len_m = 0.07;
        plan.ends_inhibited = true;
        return plan;
    }
    std::string text_of(const TestPlan& plan) {
        auto text = test_plan_document_text(plan);
        EXPECT_TRUE(text) << text.error();
        // ASSERT cannot be used in a function that returns a value, so a failure is recorded and
        // an empty text returned instead of reading a result that holds an error.
        return text ? *text : std::string();
    }
    LoadedTrace trace(const std::string& design_id) {
        LoadedTrace t;
        t.id = "T1";
        t.dt = 0.001;
        t.p_head = {1, 2, 3};
        // samples.csv itself is never written: the samples are already in the trace, and only the
        // folder of this path is used.
        t.path = (folder / "samples.csv").string();
        t.design_id = design_id;
        return t;
    }
    // `on_screen` replaces the fixture's motor for one call. The fixture's own motor does not
    // count as the library design under test, so it cannot stand in for it.
    Result<std::vector<SelectedFiring>> rebuild(const LoadedTrace& t, std::vector<std::string>& notes,
                                                const Motor* on_screen = nullptr) {
        return rebuild_fired_motors(on_screen ? *on_screen : screen, {t}, placeholder_hardware(), inputs,
                                    root / "Motors", notes);
    }
};

TEST_F(FiredReference, TheTestPlanBesideTheFiringBuildsTheMotor) {
    // test-plan.json is taken before plan.json, byte-order marks and all.
    write(folder / "test-plan.json", "\xEF\xBB\xBF\xEF\xBB\xBF" + text_of(plan_for("REF-EB-50-HI")));
    // This plan is for another design, so taking it by mistake would give a different note and a
    // sized motor.
    write(folder / "plan.json", text_of(plan_for("REF-BATES-50")));
    LoadedTrace t = trace("REF-EB-50-HI");
    // Differs from the plan's 12.3 mm, so the checks can tell which throat was used at which step.
    t.throat_d_m = 0.0125;
    std::vector<std::string> notes;
    auto fired = rebuild(t, notes);
    ASSERT_TRUE(fired) << fired.error();
    const Motor& m = (*fired)[0].motor;
    EXPECT_EQ(notes,
              std::vector<std::string>{"T1: built from the test plan published with the firing (REF-EB-50-HI N1)."});
    ASSERT_EQ(m.grains.size(), 2u);
    for (const Grain& g : m.grains) {
        EXPECT_EQ(g.od, 0.045);
        EXPECT_EQ(g.length, 0.07);
        EXPECT_TRUE(g.inhibit_top && g.inhibit_bottom);
        ASSERT_EQ(g.sections.size(), 1u);
        EXPECT_EQ(g.sections[0].start.core_d, 0.02);
    }
    EXPECT_EQ(m.name, "REF-EB-50-HI \u00b7 Worked \u00b7 N1");
    EXPECT_EQ(m.notes,
              "Built from the test plan for reference design REF-EB-50-HI (Erosive characterization), nozzle N1.");
    // An area ratio of 8 is a diameter ratio of about 2.828, so the exit is 12.3 mm times that,
    // about 34.8 mm. It is not worked out again for the measured 12.5 mm, which leaves an area
    // ratio of about 7.75.
    EXPECT_NEAR(m.nozzle.exit_d, 0.0123 * std::sqrt(8.0), 1e-15);  // the exit of the plan's throat
    EXPECT_EQ(m.nozzle.throat_d, 0.0125);                            // then the measured throat
    EXPECT_EQ(m.limits.max_pressure, 6894757.293168);
    EXPECT_FALSE(m.revision);
    EXPECT_FALSE(m.id);
}

// None of these plans stops the rebuild: the design is sized instead, and one note gives the
// reason.
TEST_F(FiredReference, WithoutAUsablePlanTheDesignIsSizedFromTheHardwareProfile) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string note;
    };
    const std::string sized = "REF-EB-50-HI was sized from the hardware profile on screen.";
    const Case cases[] = {
        {"no plan", [] {},
         "T1: no test plan was published with it, so REF-EB-50-HI was sized from the hardware profile on screen. "
         "Check that the profile is the hardware that was fired."},
        {"newer plan",
         [&] {
             std::string text = text_of(plan_for("REF-EB-50-HI"));
             // The 12 is the length of the text being replaced, so only the version digit changes
             // and the rest of the plan still reads.
             text.replace(text.find("\"version\": 1"), 12, "\"version\": 2");
             write(folder / "plan.json", text);
         },
         "T1: plan.json was written by a newer Ketterly (test plan version 2); update Ketterly, so " + sized},
        {"another design's plan", [&] { write(folder / "plan.json", text_of(plan_for("REF-BATES-50"))); },
         "T1: the test plan beside it is for REF-BATES-50, not the REF-EB-50-HI its record names, so " + sized},
        {"not JSON", [&] { write(folder / "test-plan.json", "{"); }, ""},
        // A test-plan.json that cannot be opened is not passed over for plan.json.
        {"a folder",
         [&] {
             // A folder under the plan's name is present but cannot be read as a file. The good
             // plan beside it would give a "built from" note if the search wrongly went on.
             fs::create_directory(folder / "test-plan.json");
             write(folder / "plan.json", text_of(plan_for("REF-EB-50-HI")));
         },
         "T1: test-plan.json could not be opened (it is not a regular file), so " + sized},
        // A link out of the firing folder is not followed, even to a plan that reads.
        {"a link",
         [&] {
             write(root / "elsewhere.json", text_of(plan_for("REF-EB-50-HI")));
             fs::create_symlink(root / "elsewhere.json", folder / "test-plan.json");
         },
         "T1: test-plan.json is a link to another file, and Ketterly reads a firing's test plan only from the "
         "firing's own folder, so " + sized},
    };
    for (const Case& c : cases) {
        // Cases share file names, so a folder, link or plan left by one would change the next.
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make();
        std::vector<std::string> notes;
        auto fired = rebuild(trace("REF-EB-50-HI"), notes);
        ASSERT_TRUE(fired) << c.what << ": " << fired.error();
        ASSERT_EQ(notes.size(), 1u) << c.what;
        // The case that is not JSON leaves its note empty, so the parser's wording is not fixed
        // here, only the sentence checked below.
        if (!c.note.empty()) EXPECT_EQ(notes[0], c.note) << c.what;
        // The note for a missing plan goes on after the shared sentence, so looking at the end
        // alone would not be enough.
        EXPECT_TRUE(notes[0].ends_with(sized) || notes[0].find(sized) != std::string::npos) << c.what;
        // The placeholder profile's sizing: its first nozzle, an exit ratio of 8.
        const Motor& m = (*fired)[0].motor;
        EXPECT_TRUE(m.name.starts_with("REF-EB-50-HI \u00b7 Worked \u00b7 N1")) << c.what;
        EXPECT_NEAR(m.nozzle.exit_d, m.nozzle.throat_d * std::sqrt(8.0), 1e-12) << c.what;
    }
}

TEST_F(FiredReference, APlanThatCannotBeBuiltEndsTheRebuildAfterItsNote) {
    TestPlan plan = plan_for("REF-EB-50-HI");
    // A core as wide as the grain, 45 mm in 45 mm, leaves nothing to burn. The plan still reads as
    // a document, so it is the building that refuses it.
    plan.core_d_m = plan.grain_od_m;
    write(folder / "test-plan.json", text_of(plan));
    std::vector<std::string> notes;
    auto fired = rebuild(trace("REF-EB-50-HI"), notes);
    ASSERT_FALSE(fired);
    EXPECT_EQ(fired.error(),
              "T1: the test plan for REF-EB-50-HI N1 does not hold a grain and a throat Ketterly can build. Publish "
              "the firing again from Tamsel, or remove the plan file beside it.");
    // The note on the plan is added before the motor is built, so it is there although the rebuild
    // failed.
    EXPECT_EQ(notes.size(), 1u);

    // Another program's plan asking for a billion segments is refused the same way.
    plan = plan_for("REF-EB-50-HI");
    // Far over the limit of 64. It has to be refused before the motor is made, as each segment
    // would become a grain in memory.
    plan.segments = 1000000000;
    write(folder / "test-plan.json", text_of(plan));
    fired = rebuild(trace("REF-EB-50-HI"), notes);
    ASSERT_FALSE(fired);
    EXPECT_TRUE(fired.error().find("does not hold a grain and a throat") != std::string::npos);
}

TEST_F(FiredReference, ALibraryFiringIsRebuiltAtTheRevisionItsRecordNames) {
    auto save = [&](const fs::path& path, uint32_t revision, const std::string& name) {
        // The copies differ only in revision and name, so the name of the rebuilt motor shows
        // which file was taken.
        Motor m = screen;
        m.id = kId;
        m.revision = revision;
        m.name = name;
        auto text = write_design_file(m, std::nullopt);
        ASSERT_TRUE(text.ok());
        write(path, *text);
    };
    // The file names run against the revisions, a.kty holding 2 and b.kty holding 1, so simply
    // taking the first file would give "Second" where "First" is expected.
    save(root / "Motors" / "a.kty", 2, "Second");
    save(root / "Motors" / "b.kty", 1, "First");
    // Writes the record that names the fired revision, called after the trace's samples.csv. Each
    // call replaces the one before, so the latest revision written applies to the next rebuild.
    auto record = [&](uint32_t revision) {
        write(folder / "samples.evidence.json",
              R"({"schema":"brennock.erosive","schema_version":2,"test_id":"T1","motor":{"id":")" + kId +
                  R"(","revision":)" + std::to_string(revision) + "}}");
    };
    std::vector<std::string> notes;
    record(1);
    auto fired = rebuild(trace(kId), notes);
    ASSERT_TRUE(fired) << fired.error();
    EXPECT_EQ((*fired)[0].motor.name, "First");
    record(2);
    fired = rebuild(trace(kId), notes);
    ASSERT_TRUE(fired) << fired.error();
    EXPECT_EQ((*fired)[0].motor.name, "Second");

    // The firing folder's copy at that revision comes first.
    save(folder / "fired.kty", 2, "Beside the firing");
    fired = rebuild(trace(kId), notes);
    ASSERT_TRUE(fired) << fired.error();
    EXPECT_EQ((*fired)[0].motor.name, "Beside the firing");

    // Revision 3 is nowhere: only the design on screen of that id at revision 3 or none stands in.
    record(3);
    // The library holds revisions 1 and 2, and the message speaks of the higher one. The copy
    // beside the firing is revision 2 as well, so it does not help.
    const std::string library =
        "T1: This firing was made on revision 3 of \"Second\", and the design library now holds revision 2. The motor "
        "has changed since, so Ketterly cannot rebuild the one that was fired.";
    fired = rebuild(trace(kId), notes);
    ASSERT_FALSE(fired);
    EXPECT_EQ(fired.error(), library);
    Motor on_screen = screen;
    on_screen.id = kId;
    on_screen.name = "On screen";
    // The right design at the wrong revision: it is refused too, and the message gains a sentence
    // saying so.
    on_screen.revision = 2;
    fired = rebuild(trace(kId), notes, &on_screen);
    ASSERT_FALSE(fired);
    EXPECT_EQ(fired.error(), library + " The design on screen is revision 2, so it was not used either.");
    // Revision 3 matches the record, and a design with no revision does not contradict it, so
    // either may stand in.
    for (std::optional<uint32_t> revision : {std::optional<uint32_t>(3), std::optional<uint32_t>()}) {
        on_screen.revision = revision;
        fired = rebuild(trace(kId), notes, &on_screen);
        ASSERT_TRUE(fired) << fired.error();
        EXPECT_EQ((*fired)[0].motor.name, "On screen");
    }
    // `notes` is shared by all the rebuilds above, so none of them left a note, not even those
    // that used the design on screen.
    EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace ketterly
