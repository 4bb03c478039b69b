#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ballistics/mass_flux_profile.hpp"
#include "ballistics/test_motors.hpp"

namespace ketterly {
namespace {

// Three round-core slices of one grain, 0.1 m long, whose port grows by
// 1e-4 m^2 per web step of 1 mm; read half a step in.
BurnMap three_slices() {
    BurnMap map;
    map.web_step = 0.001;
    for (int k = 0; k < 3; ++k) {
        BurnSlice s;
        s.z_start = 0.1 * k;
        s.slice_length = 0.1;
        s.initial_port_area = 1e-3;
        s.propellant_area = 2e-3;
        map.slices.push_back(s);
        map.tables.push_back({0.0, 1e-5, 2e-5});
    }
    return map;
}

const double kPort = 1.05e-3;  // port area half a step in
const double kRho = 1800, kRate = 0.005;

FluxProfile profile(const BurnMap& map, std::vector<bool> coreless, bool face_burns, std::vector<double> areas) {
    const size_t n = map.slices.size();
    return mass_flux_profile(kRho, map, coreless, {face_burns}, 1, std::vector<double>(n, 0.0005), areas,
                             std::vector<double>(n, kRate));
}

TEST(MassFluxProfile, InhibitedFaceCarriesGasFromTheHeadEnd) {
    const BurnMap map = three_slices();
    const FluxProfile p = profile(map, {false, false, false}, false, {0.01, 0.01, 0.0125});
    const double per_slice = kRho * 0.01 * kRate;
    EXPECT_NEAR(p.flux[0], per_slice / kPort, 1e-9);
    EXPECT_NEAR(p.flux[1], 2 * per_slice / kPort, 1e-9);
    EXPECT_NEAR(p.flux[2], (2 * per_slice + kRho * 0.0125 * kRate) / kPort, 1e-9);
    EXPECT_EQ(p.max_flux, p.flux[2]);
    EXPECT_NEAR(p.max_flux_z, 0.3, 1e-15);
    EXPECT_NEAR(p.aft_flow_area, kPort, 1e-15);
    // A round port: the hydraulic diameter is the port diameter.
    EXPECT_NEAR(p.port_d[1], std::sqrt(4 * kPort / std::numbers::pi), 1e-12);
    EXPECT_NEAR(p.d_h[1], p.port_d[1], 1e-12);
}

TEST(MassFluxProfile, BurningFaceGasIsNotCountedAtItsOwnSlice) {
    const BurnMap map = three_slices();
    const FluxProfile p = profile(map, {false, false, false}, true, {0.01, 0.01, 0.0125});
    const double wall = std::sqrt(4 * std::numbers::pi * kPort) * 0.1;  // port perimeter times slice length
    const double face = 0.0125 - wall;
    ASSERT_GT(face, 0.0);
    const double generated = 2 * kRho * 0.01 * kRate + kRho * 0.0125 * kRate;
    EXPECT_NEAR(p.flux[2], (generated - kRate * face * kRho) / kPort, 1e-9);
    EXPECT_NEAR(p.flux[1], 2 * kRho * 0.01 * kRate / kPort, 1e-9);
}

TEST(MassFluxProfile, CorelessSlicesTakeTheFlowAreaDownstream) {
    BurnMap map = three_slices();
    for (auto& s : map.slices) {
        s.initial_port_area = 0.0;  // an end burner: no port anywhere
        s.propellant_area = 3e-3;
    }
    map.slices[1].initial_port_area = 1e-3;
    const FluxProfile p = profile(map, {true, true, true}, false, {0.0, 0.0, 0.003});
    EXPECT_NEAR(p.flow_area[0], kPort, 1e-15);  // no port of its own: the next slice's
    EXPECT_NEAR(p.flow_area[1], kPort, 1e-15);  // its own is larger than half the next one's
    EXPECT_NEAR(p.flow_area[2], 3e-3, 1e-15);   // the last takes the whole cross-section
    EXPECT_EQ(p.flux[0], 0.0);
    EXPECT_NEAR(p.max_flux_z, 0.3, 1e-15);
}

TEST(MassFluxProfile, NoFluxGivesZeroPeakAndZeroFlowAreaGivesZeroFlux) {
    BurnMap map = three_slices();
    for (auto& s : map.slices) s.initial_port_area = 0.0;
    for (auto& t : map.tables) t = {0.0, 0.0, 0.0};
    const FluxProfile p = profile(map, {false, false, false}, false, {0.01, 0.01, 0.01});
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(p.flux[j], 0.0);
        EXPECT_EQ(p.d_h[j], 0.0);
    }
    EXPECT_EQ(p.max_flux, 0.0);
    EXPECT_EQ(p.max_flux_z, 0.0);
}

TEST(MassFluxProfile, GrainFlags) {
    using namespace test_motors;
    Grain end_burner = bates_grain();
    end_burner.sections[0].start.core_d = 0.0;
    Grain inhibited = bates_grain();
    inhibited.inhibit_bottom = true;
    const std::vector<Grain> grains = {end_burner, bates_grain(), inhibited};
    EXPECT_EQ(end_face_burn_flags(grains), (std::vector<bool>{false, true, false}));
    BurnMap map = three_slices();
    map.slices[1].grain_index = 1;
    map.slices[2].grain_index = 2;
    EXPECT_EQ(coreless_section_flags(map, grains), (std::vector<bool>{true, false, false}));
}

}  // namespace
}  // namespace ketterly
