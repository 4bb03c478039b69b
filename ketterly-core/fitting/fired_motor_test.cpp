/*
 * Checks which motor a firing is given back and what the user is told about it. The cases build
 * traces in memory, save design files in temporary folders where a lookup is wanted, and send both
 * through a local wrapper that supplies the placeholder hardware and default model inputs. A case
 * then reads the motor, the notes added on the way, or the error that refuses the whole set. The
 * sources hold designs of one id under different names, so the name of the rebuilt motor shows
 * which source won.
 */
#include "fitting/fired_motor.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "ballistics/test_motors.hpp"
#include "design/design_file.hpp"
#include "fitting/fired_reference_motor.hpp"
#include "support/folder_opens_test_support.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

// Ties a trace's record to a saved design file and to the design on screen: a source can give the
// fired motor only under this id.
const std::string kId = "ktd_0123456789abcdef01234567";

// A minimal trace with no design id and no measured throat until a case sets them. Its folder is
// not meant to exist, so nothing is found beside the firing unless a case points the path at a
// real folder.
LoadedTrace trace(std::string id) {
    LoadedTrace t;
    t.id = std::move(id);
    t.dt = 0.001;
    t.p_head = {1, 2, 3};
    t.path = "/nowhere/firing/samples.csv";
    return t;
}

// The rebuild with the placeholder profile, which these firings never need.
Result<std::vector<SelectedFiring>> rebuild(const Motor& screen, const std::vector<LoadedTrace>& traces,
                                            const fs::path& library, std::vector<std::string>& notes) {
    return rebuild_fired_motors(screen, traces, placeholder_hardware(), ModelInputs{}, library, notes);
}

// Builds a new motor at each call, so a case can change its own copy and still compare the result
// with an untouched one.
Motor on_screen() {
    Motor m = test_motors::bates_motor();
    m.id = kId;
    m.revision = 3;
    return m;
}

// A larger throat after the firing counts as growth only beyond a small margin. From 6 mm,
// 6.0000059 mm is about one part in a million larger and leaves the erosion off, while 6.1 mm
// turns it on with 6.1 mm as its value.
TEST(FiredMotor, MeasuredThroatAndItsGrowth) {
    struct Case {
        std::optional<double> post;
        ThroatErosionMode mode;
        double end_d;
    };
    const Case cases[] = {{0.0060000059, ThroatErosionMode::none, 0.0},
                          {0.0061, ThroatErosionMode::measured, 0.0061},
                          {std::nullopt, ThroatErosionMode::none, 0.0}};
    for (const Case& c : cases) {
        Motor m = on_screen();
        // Starting from a throat sized for a peak Kn shows that the measurement replaces the
        // sizing mode as well as the diameter.
        m.nozzle.sizing = ThroatSizing{ThroatSizingMode::peak_kn, 300};
        LoadedTrace t = trace("T");
        t.throat_d_m = 0.006;
        t.throat_d_post_m = c.post;
        apply_measured_throat(m, t);
        EXPECT_EQ(m.nozzle.throat_d, 0.006);
        EXPECT_EQ(m.nozzle.sizing.mode, ThroatSizingMode::fixed);
        EXPECT_EQ(m.nozzle.erosion.mode, c.mode);
        EXPECT_EQ(m.nozzle.erosion.value, c.end_d);
        // Only the throat was measured, so the exit keeps its designed diameter and the area ratio
        // shifts with the new throat.
        EXPECT_EQ(m.nozzle.exit_d, on_screen().nozzle.exit_d);
    }
}

// Neither trace names a design, so both get the motor on screen. The 6.00 mm measured for T1 is
// left out, since nothing ties that throat to this design, and the whole motor must still equal
// the one on screen.
TEST(FiredMotor, AFiringWithoutADesignKeepsTheNominalThroatAndSaysSo) {
    LoadedTrace t = trace("T1");
    t.throat_d_m = 0.006;
    std::vector<std::string> notes;
    auto firings = rebuild(on_screen(), {t, trace("T2")}, "/nowhere", notes);
    ASSERT_TRUE(firings.ok()) << firings.error();
    ASSERT_EQ(firings->size(), 2u);
    EXPECT_EQ((*firings)[0].motor, on_screen());
    ASSERT_EQ(notes.size(), 1u);  // the firing without a measured throat needs no word
    EXPECT_TRUE(notes[0].starts_with("T1: its record gives a throat of 6.00 mm measured before the firing but does not "
                                     "name the design it was fired on, so the nominal throat of the design on screen "
                                     "was used."))
        << notes[0];
}

// One firing that cannot be rebuilt refuses the whole set: T1 alone would pass, but B2 after it
// turns the result into an error naming B2.
TEST(FiredMotor, BaseRateFiringsAndOtherDesignsAreRefused) {
    std::vector<std::string> notes;
    LoadedTrace base = trace("B2");
    base.test_type = "base_rate";
    auto refused = rebuild(on_screen(), {trace("T1"), base}, "/nowhere", notes);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().starts_with("B2 is a base-rate test."));

    // A record naming another design is refused instead of being given the design on screen, and
    // the message holds both ids so that the user can tell them apart.
    LoadedTrace other = trace("T1");
    other.design_id = "Somebody's motor";
    auto elsewhere = rebuild(on_screen(), {other}, "/nowhere", notes);
    ASSERT_FALSE(elsewhere.ok());
    EXPECT_EQ(elsewhere.error(),
              "T1 was fired on design Somebody's motor, which is not the design open in Ketterly (" + kId +
                  "). Open the design it was fired on and calibrate from there.");
}

// The saved copy differs from the screen in name and throat. The name has to come from the file,
// but the throat has to be the measured 9.1 mm and not the file's 9.5 mm.
TEST(FiredMotor, ALibraryDesignIsTakenFromTheFiringFolderOrTheLibrary) {
    const fs::path root = fs::temp_directory_path() / ("ketterly-fired-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "firing");
    fs::create_directories(root / "Motors");
    Motor fired = on_screen();
    fired.name = "As fired";
    fired.nozzle.throat_d = 0.0095;
    {
        auto text = write_design_file(fired, std::nullopt);
        ASSERT_TRUE(text.ok());
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before the rebuild reads it.
        std::ofstream(root / "Motors" / "fired.kty") << *text;
    }
    LoadedTrace t = trace("T1");
    t.path = (root / "firing" / "samples.csv").string();
    t.design_id = kId;
    t.throat_d_m = 0.0091;
    std::vector<std::string> notes;
    auto firings = rebuild(on_screen(), {t}, root / "Motors", notes);
    ASSERT_TRUE(firings.ok()) << firings.error();
    EXPECT_EQ((*firings)[0].motor.name, "As fired");
    EXPECT_EQ((*firings)[0].motor.nozzle.throat_d, 0.0091);
    EXPECT_TRUE(notes.empty());

    // Not in the library: the design on screen stands in, with a note, when it is that design.
    fs::remove(root / "Motors" / "fired.kty");
    firings = rebuild(on_screen(), {t}, root / "Motors", notes);
    ASSERT_TRUE(firings.ok()) << firings.error();
    EXPECT_EQ((*firings)[0].motor.name, on_screen().name);
    // `notes` was still empty after the first rebuild, so this one note belongs to the second.
    ASSERT_EQ(notes.size(), 1u);
    // With another id on screen there is nothing left to stand in, and the missing library file
    // becomes an error.
    Motor another = on_screen();
    another.id = "ktd_ffffffffffffffffffffffff";
    auto refused = rebuild(another, {t}, root / "Motors", notes);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "T1: The design this firing was made on (" + kId +
                                   ") is not in the design library on this computer. Copy its .kty into "
                                   "Documents/Brennock/Motors.");
    fs::remove_all(root);
}

// Returns void because gtest's ASSERT macros need that. A failure ends this helper but not the
// test that called it, which carries on without the file.
void save_design(const fs::path& file, const Motor& motor) {
    auto text = write_design_file(motor, std::nullopt);
    ASSERT_TRUE(text.ok()) << text.error();
    fs::create_directories(file.parent_path());
    std::ofstream(file) << *text;
}

// Firings on two designs, one of them fired twice: the library is listed and
// each of its files read once for them all, not once for every firing.
TEST(FiredMotor, TheDesignLibraryIsReadOnceForAllTheFirings) {
    const fs::path root = fresh_test_folder("ketterly-fired-library");
    const std::string other_id = "ktd_00000000000000000000000b";
    Motor a = on_screen();
    a.name = "A as fired";
    Motor b = on_screen();
    b.id = other_id;
    b.name = "B as fired";
    // No firing names this design, yet its file is opened too: which design a file holds is known
    // only from its contents.
    Motor unrelated = on_screen();
    unrelated.id = "ktd_00000000000000000000000c";
    save_design(root / "Motors" / "a.kty", a);
    save_design(root / "Motors" / "b.kty", b);
    save_design(root / "Motors" / "c.kty", unrelated);
    std::vector<LoadedTrace> traces;
    for (const auto& [label, design] : {std::pair{"T1", kId}, std::pair{"T2", other_id}, std::pair{"T3", kId}}) {
        LoadedTrace t = trace(label);
        // These firing folders are never created, so the designs can come only from the library.
        t.path = (root / "Firings" / label / "samples.csv").string();
        t.design_id = design;
        traces.push_back(t);
    }
    // Set up after the files are saved, so that writing them is not counted among the opens.
    test_support::FolderOpens opens(root / "Motors");
    ASSERT_TRUE(opens.watching());
    std::vector<std::string> notes;
    auto firings = rebuild(on_screen(), traces, root / "Motors", notes);
    ASSERT_TRUE(firings.ok()) << firings.error();
    ASSERT_EQ(firings->size(), 3u);
    EXPECT_EQ((*firings)[0].motor.name, "A as fired");
    EXPECT_EQ((*firings)[1].motor.name, "B as fired");
    EXPECT_EQ((*firings)[2].motor.name, "A as fired");
    // Four opens serve all three firings: the folder itself and its three files. A lookup for each
    // firing would make twelve.
    EXPECT_EQ(opens.take(), (std::vector<std::string>{".", "a.kty", "b.kty", "c.kty"}));
    fs::remove_all(root);
}

// A design beside the firing is one Tamsel published with it; a link there
// could lead to any file, so it is passed over like a file that is not there.
TEST(FiredMotor, ADesignBesideTheFiringIsTakenOnlyFromTheFiringsOwnFiles) {
    const fs::path root = fresh_test_folder("ketterly-fired-beside");
    Motor elsewhere = on_screen();
    elsewhere.name = "Elsewhere";
    save_design(root / "elsewhere" / "fired.kty", elsewhere);
    Motor beside = on_screen();
    beside.name = "Beside the firing";
    // Left empty, so the motor comes from beside the firing or from the screen.
    fs::create_directories(root / "Motors");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string name;
        size_t notes;
    };
    // The link leads to a readable design with the right id, so only its being a link can rule it
    // out. The design on screen then stands in and leaves one note.
    const Case cases[] = {
        {"its own file", [&](const fs::path& folder) { save_design(folder / "fired.kty", beside); }, beside.name, 0},
        {"a link",
         [&](const fs::path& folder) { fs::create_symlink(root / "elsewhere" / "fired.kty", folder / "fired.kty"); },
         on_screen().name, 1},
    };
    for (const Case& c : cases) {
        const fs::path folder = root / "Firings" / "T1";
        // Both cases make a file of the same name, and creating the link would fail if the first
        // case's file were still there.
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(folder);
        LoadedTrace t = trace("T1");
        t.path = (folder / "samples.csv").string();
        t.design_id = kId;
        std::vector<std::string> notes;
        auto firings = rebuild(on_screen(), {t}, root / "Motors", notes);
        ASSERT_TRUE(firings.ok()) << firings.error();
        EXPECT_EQ((*firings)[0].motor.name, c.name) << c.what;
        EXPECT_EQ(notes.size(), c.notes) << c.what;
    }
    fs::remove_all(root);
}

// Enters a folder for the life of the guard.
struct WorkingFolder {
    // Members are initialised before the constructor's body runs, so this holds the folder from
    // before the change.
    fs::path before = fs::current_path();
    explicit WorkingFolder(const fs::path& folder) { fs::current_path(folder); }
    // Runs on an early return from a failed ASSERT too. The working folder belongs to the whole
    // process, so later tests would otherwise start in the wrong place.
    ~WorkingFolder() { fs::current_path(before); }
};

// A trace path without a folder names no firing folder: the designs and the
// test plan of the program's working folder are no firing's.
TEST(FiredMotor, ATraceWithoutAFolderReadsNothingInTheWorkingFolder) {
    const fs::path root = fresh_test_folder("ketterly-fired-working");
    Motor stray = on_screen();
    stray.name = "In the working folder";
    save_design(root / "stray.kty", stray);
    // Text that is no plan: if it were read, `unusable` would hold a reason, so an empty one shows
    // that the file was left alone.
    std::ofstream(root / "test-plan.json") << "not a plan";
    fs::create_directories(root / "Motors");
    {
        // The inner block ends before the folder is removed, so the process has left it by then.
        const WorkingFolder inside(root);
        EXPECT_FALSE(find_firing_plan("").plan);
        EXPECT_EQ(find_firing_plan("").unusable, std::nullopt);
        // Both paths have an empty parent folder, which a file lookup could easily take for the
        // working folder.
        for (const char* path : {"samples.csv", ""}) {
            LoadedTrace t = trace("T1");
            t.path = path;
            t.design_id = kId;
            std::vector<std::string> notes;
            auto firings = rebuild(on_screen(), {t}, root / "Motors", notes);
            ASSERT_TRUE(firings.ok()) << firings.error();
            EXPECT_EQ((*firings)[0].motor.name, on_screen().name) << path;
            EXPECT_EQ(notes, (std::vector<std::string>{"T1: its record does not say which revision of the design "
                                                       "was fired, so the design on screen was used."}))
                << path;
        }
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace ketterly
