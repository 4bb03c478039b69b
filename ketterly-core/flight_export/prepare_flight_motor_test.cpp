/*
 * Runs the whole preparation on a sample motor and checks which values are reported as estimates
 * and which failure comes first. Neither test sets up a case, so the dimensions can come only from
 * typed values or estimates.
 */
#include "flight_export/prepare_flight_motor.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "ballistics/test_motors.hpp"
#include "design/design_id.hpp"
#include "flight_export/export_curve.hpp"

namespace ketterly {
namespace {

// The motor is taken by value, so a test can go on editing its own copy and save it again. The
// digest is computed anew on each call, so it belongs to the settings just edited.
Motor saved(Motor m) {
    m.id = "ktd_0123456789abcdef01234567";
    m.revision = 2;
    m.content_sha256 = compute_design_id(m);
    return m;
}

const FlightExportContext kContext{"Ketterly 0.34.0", "2024-05-01T12:00:00Z", std::string("BATES.kty")};

TEST(PrepareFlightMotor, EstimatesAreNamedInTheirOrder) {
    // The process id keeps this folder name apart from those of other running tests, and the test
    // does not create the folder.
    const auto nowhere = std::filesystem::temp_directory_path() / ("ketterly-prepare-" + std::to_string(::getpid()));
    Motor m = test_motors::bates_motor();
    auto built = prepare_flight_motor(nowhere, saved(m), "standard", std::nullopt, std::nullopt, kContext);
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_EQ(built->document["estimated"], Json::array({"diameter_m", "length_m", "loaded_mass_kg"}));
    EXPECT_EQ(built->document["design"]["file"], "BATES.kty");
    EXPECT_NEAR(built->document["motor"]["diameter_m"].get<double>(), 0.06, 1e-12);

    m.flight_export = FlightExport{};
    // One typed length must take just its own name off the list and leave the other two in order.
    m.flight_export->length = 0.3;
    built = prepare_flight_motor(nowhere, saved(m), "standard", std::nullopt, std::nullopt, kContext);
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_EQ(built->document["estimated"], Json::array({"diameter_m", "loaded_mass_kg"}));
    EXPECT_EQ(built->document["motor"]["length_m"], 0.3);
}

TEST(PrepareFlightMotor, TheFirstFailureOnly) {
    Motor m = test_motors::bates_motor();
    m.flight_export = FlightExport{};
    // Two things are wrong at once here: a zero diameter, and an erosive curve asked for with no
    // live or written prediction. The settings are checked first, so the diameter must be the one
    // reported.
    m.flight_export->diameter = 0.0;
    auto built = prepare_flight_motor("/nowhere", saved(m), "erosive", std::nullopt, std::nullopt, kContext);
    ASSERT_FALSE(built.ok());
    EXPECT_TRUE(built.error().starts_with("The motor diameter typed on the Export page")) << built.error();

    // With the diameter cleared, the second failure comes to light.
    m.flight_export->diameter.reset();
    built = prepare_flight_motor("/nowhere", saved(m), "erosive", std::nullopt, std::nullopt, kContext);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error(), kNoErosivePredictionToSend);
}

}  // namespace
}  // namespace ketterly
