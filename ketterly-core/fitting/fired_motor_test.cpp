#include "fitting/fired_motor.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ballistics/test_motors.hpp"
#include "design/design_file.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

const std::string kId = "ktd_0123456789abcdef01234567";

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

Motor on_screen() {
    Motor m = test_motors::bates_motor();
    m.id = kId;
    m.revision = 3;
    return m;
}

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
        m.nozzle.sizing = ThroatSizing{ThroatSizingMode::peak_kn, 300};
        LoadedTrace t = trace("T");
        t.throat_d_m = 0.006;
        t.throat_d_post_m = c.post;
        apply_measured_throat(m, t);
        EXPECT_EQ(m.nozzle.throat_d, 0.006);
        EXPECT_EQ(m.nozzle.sizing.mode, ThroatSizingMode::fixed);
        EXPECT_EQ(m.nozzle.erosion.mode, c.mode);
        EXPECT_EQ(m.nozzle.erosion.value, c.end_d);
        EXPECT_EQ(m.nozzle.exit_d, on_screen().nozzle.exit_d);
    }
}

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

TEST(FiredMotor, BaseRateFiringsAndOtherDesignsAreRefused) {
    std::vector<std::string> notes;
    LoadedTrace base = trace("B2");
    base.test_type = "base_rate";
    auto refused = rebuild(on_screen(), {trace("T1"), base}, "/nowhere", notes);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().starts_with("B2 is a base-rate test."));

    LoadedTrace other = trace("T1");
    other.design_id = "Somebody's motor";
    auto elsewhere = rebuild(on_screen(), {other}, "/nowhere", notes);
    ASSERT_FALSE(elsewhere.ok());
    EXPECT_EQ(elsewhere.error(),
              "T1 was fired on design Somebody's motor, which is not the design open in Ketterly (" + kId +
                  "). Open the design it was fired on and calibrate from there.");
}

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
    ASSERT_EQ(notes.size(), 1u);
    Motor another = on_screen();
    another.id = "ktd_ffffffffffffffffffffffff";
    auto refused = rebuild(another, {t}, root / "Motors", notes);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "T1: The design this firing was made on (" + kId +
                                   ") is not in the design library on this computer. Copy its .kty into "
                                   "Documents/Brennock/Motors.");
    fs::remove_all(root);
}

}  // namespace
}  // namespace ketterly
