#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "ballistics/mass_flux_profile.hpp"
#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"

namespace ketterly {
namespace {

// Whether a carried port geometry is the fresh one bit for bit, naming the
// first list that differs.
::testing::AssertionResult same_geometry(const PortGeometry& carried, const PortGeometry& fresh) {
    const auto same_bits = [](const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::bit_cast<uint64_t>(a[i]) != std::bit_cast<uint64_t>(b[i])) return false;
        return true;
    };
    const std::pair<const char*, const std::vector<double> PortGeometry::*> lists[] = {
        {"flow_area", &PortGeometry::flow_area},
        {"port_d", &PortGeometry::port_d},
        {"d_h", &PortGeometry::d_h},
        {"face", &PortGeometry::face},
    };
    for (const auto& [name, list] : lists)
        if (!same_bits(carried.*list, fresh.*list)) return ::testing::AssertionFailure() << name << " differs";
    return ::testing::AssertionSuccess();
}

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

// Slices generating nothing, ahead of the first burning one or behind the
// last, are passed over as carrying no flux or the gas from upstream; that
// must hold only where it is true, bit for bit: -0.0 areas, and slices whose
// rate is negative or not finite or whose face is not a number or not zero,
// which must come out as the slice-by-slice sum does.
TEST(MassFluxProfile, SlicesGeneratingNothingCarryTheFluxTheSumGives) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    BurnMap map = three_slices();
    for (int k = 3; k < 6; ++k) {
        map.slices.push_back(map.slices.back());
        map.slices.back().z_start = 0.1 * k;
        map.tables.push_back(map.tables.back());
    }
    const std::vector<bool> coreless(6, false);
    const std::vector<double> webs(6, 0.0005);
    const std::vector<double> rates(6, kRate);
    struct Case {
        const char* name;
        std::vector<double> areas, rates;
        double face;
        size_t face_at;
    };
    const Case cases[] = {
        {"unburned head", {0.0, -0.0, 0.0, 0.01, 0.0, 0.0}, rates, 0.0, 0},
        {"negative rate in the head", {0.0, 0.0, 0.0, 0.01, 0.0, 0.0}, {kRate, -kRate, kRate, kRate, kRate, kRate}, 0.0, 0},
        {"infinite rate in the head", {0.0, 0.0, 0.0, 0.01, 0.0, 0.0}, {inf, kRate, kRate, kRate, kRate, kRate}, 0.0, 0},
        {"face that is not a number", {0.0, 0.0, 0.0, 0.01, 0.0, 0.0}, rates, nan, 0},
        {"face in the head", {0.0, 0.0, 0.0, 0.01, 0.0, 0.0}, rates, 1e-4, 0},
        {"negative rate at a face in the head", {0.0, 0.0, 0.0, 0.01, 0.0, 0.0}, {-kRate, kRate, kRate, kRate, kRate, kRate}, 1e-4, 0},
        {"burned-out tail", {0.01, 0.02, 0.0, -0.0, 0.0, 0.0}, rates, 0.0, 0},
        {"negative rate in the tail", {0.01, 0.0, 0.0, 0.0, 0.0, 0.0}, {kRate, kRate, kRate, -kRate, kRate, kRate}, 1e-4, 3},
        {"infinite rate in the tail", {0.01, 0.0, 0.0, 0.0, 0.0, 0.0}, {kRate, kRate, inf, kRate, kRate, kRate}, 0.0, 0},
        {"face in the tail", {0.01, 0.0, 0.0, 0.0, 0.0, 0.0}, rates, 1e-4, 4},
        {"face that is not a number in the tail", {0.01, 0.0, 0.0, 0.0, 0.0, 0.0}, rates, nan, 2},
        {"a slice burning again after the tail", {0.01, 0.0, 0.0, 0.0, 0.02, 0.0}, rates, 0.0, 0},
    };
    for (const Case& c : cases) {
        PortGeometry g = port_geometry(map, coreless, {false}, 1, webs, c.areas);
        g.face[c.face_at] = c.face;
        FluxProfile p;
        fill_mass_flux(kRho, map, g, c.areas, c.rates, p);
        double generated = 0.0, max_flux = 0.0;
        for (size_t j = 0; j < 6; ++j) {
            generated += kRho * c.areas[j] * c.rates[j];
            const double flow = g.flow_area[j];
            const double flux = flow > 0.0 ? std::max(generated - c.rates[j] * g.face[j] * kRho, 0.0) / flow : 0.0;
            EXPECT_EQ(std::bit_cast<uint64_t>(p.flux[j]), std::bit_cast<uint64_t>(flux)) << c.name << ", slice " << j;
            if (flux > max_flux) max_flux = flux;
        }
        EXPECT_EQ(std::bit_cast<uint64_t>(p.max_flux), std::bit_cast<uint64_t>(max_flux)) << c.name;
    }
    // Spelled out: a face that is not a number spoils the flux at its slice,
    // and a negative rate at a face ahead of the burning slices gives a flux there.
    for (const auto& [rate, face] : {std::pair{kRate, nan}, std::pair{-kRate, 1e-4}}) {
        const std::vector<double> areas = {0.0, 0.0, 0.0, 0.01, 0.0, 0.0};
        const std::vector<double> rates = {rate, kRate, kRate, kRate, kRate, kRate};
        PortGeometry g = port_geometry(map, coreless, {false}, 1, webs, areas);
        g.face[0] = face;
        FluxProfile p;
        fill_mass_flux(kRho, map, g, areas, rates, p);
        if (std::isnan(face))
            EXPECT_TRUE(std::isnan(p.flux[0]));
        else
            EXPECT_NEAR(p.flux[0], kRate * 1e-4 * kRho / kPort, 1e-9);
        EXPECT_EQ(p.flux[1], 0.0);
    }
}

// The changing steps of a table are found by skipping its flat runs four
// entries at a time; they must be the steps whose two entries differ bit for
// bit, counted one by one: runs shorter and longer than four, a change in
// the first and the last step, signed zeros and NaNs that compare equal or
// unequal as numbers but not as bits.
TEST(MassFluxProfile, ChangingStepsAreTheStepsWhoseEntriesDifferBitForBit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> tables = {
        {},
        {1.0},
        {2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0},
        {0.0, 1.0},
        {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0},
        {0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
        {0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 0.7, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
        {0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1.0, 1.0},
        {-0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -0.0},
        {nan, nan, nan, nan, nan, 1.0, 1.0, 1.0, 1.0, 1.0, nan},
        {3.0, 3.0, 3.0, 3.0, 4.0, 4.0, 4.0, 4.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0},
    };
    for (size_t k = 0; k < tables.size(); ++k) {
        const std::vector<double>& t = tables[k];
        ChangingSteps expected;
        for (size_t m = 0; m + 1 < t.size(); ++m) {
            if (std::bit_cast<uint64_t>(t[m]) == std::bit_cast<uint64_t>(t[m + 1])) continue;
            if (!expected.any) expected.first = m;
            expected.last = m;
            expected.any = true;
        }
        const ChangingSteps found = changing_steps(t);
        EXPECT_EQ(found.any, expected.any) << "table " << k;
        if (!expected.any) continue;
        EXPECT_EQ(found.first, expected.first) << "table " << k;
        EXPECT_EQ(found.last, expected.last) << "table " << k;
    }
    // Spelled out for two of them.
    EXPECT_EQ(changing_steps(tables[6]).first, 4u);
    EXPECT_EQ(changing_steps(tables[6]).last, 6u);
    EXPECT_EQ(changing_steps(tables[11]).last, 7u);
}

// The geometry carried from step to step must be the geometry worked out
// afresh, bit for bit, at every step of a burn: webs that keep pace, webs that
// differ from slice to slice, a step that repeats its webs, and one that
// goes back. Every perimeter rule and an end burner's coreless slices are
// among the designs.
TEST(MassFluxProfile, CarriedGeometryIsTheFreshGeometryAtEveryStep) {
    using namespace test_motors;
    auto grain_of = [](CoreShape kind, Dims dims) {
        Grain g = bates_grain();
        g.sections[0].kind = kind;
        g.sections[0].start = dims;
        return g;
    };
    struct Case {
        const char* name;
        std::vector<Grain> grains;
    };
    const Case cases[] = {
        {"end burner", end_burner_motor().grains},
        {"two-grain BATES", bates_motor(2).grains},
        {"star and finocyl", {star_grain(), finocyl_grain()}},
        {"d grain and c-slot",
         {grain_of(CoreShape::d_grain, {0, 0, 0, 0.012}), grain_of(CoreShape::c_slot, {0, 0, 0.006, 0.004})}},
        {"solid head then a core", {solid_head_cored_grain(), bates_grain()}},
    };
    for (const Case& c : cases) {
        Motor motor = bates_motor(1);
        motor.grains = c.grains;
        motor.limits.resolution = Resolution::draft;
        const Result<BurnMap> built = validated_map(motor);
        ASSERT_TRUE(built.ok()) << c.name << ": " << (built.ok() ? "" : built.error());
        const BurnMap& map = *built;
        const size_t n = map.slices.size(), steps = map.tables.front().size();
        const std::vector<bool> coreless = coreless_section_flags(map, c.grains);
        const std::vector<bool> end_face = end_face_burn_flags(c.grains);
        const double h = map.web_step;
        // Web positions in steps for each slice, step after step.
        std::vector<std::vector<double>> positions;
        for (size_t k = 0; k + 1 < steps; ++k) positions.push_back(std::vector<double>(n, static_cast<double>(k) + 0.5));
        positions.push_back(positions.back());
        for (size_t k = 0; k < steps / 2; ++k) {
            std::vector<double> p(n);
            for (size_t j = 0; j < n; ++j) p[j] = static_cast<double>(k) * (1.0 + 0.1 * static_cast<double>(j % 3));
            positions.push_back(p);
        }
        PortGeometryCarry carry;
        std::vector<double> webs(n), areas(n);
        for (size_t step = 0; step < positions.size(); ++step) {
            for (size_t j = 0; j < n; ++j) {
                webs[j] = positions[step][j] * h;
                areas[j] = burning_area_at_step(map, j, static_cast<size_t>(positions[step][j]));
            }
            update_port_geometry(map, coreless, end_face, c.grains.size(), webs, areas, carry);
            const PortGeometry fresh = port_geometry(map, coreless, end_face, c.grains.size(), webs, areas);
            const std::string where = std::string(c.name) + ", step " + std::to_string(step);
            ASSERT_TRUE(same_geometry(carry.geometry, fresh)) << where;
        }
    }
}

}  // namespace
}  // namespace ketterly

namespace ketterly {
namespace {

// With every slice at one web, the carry visits only the slices whose table
// entries differ around the web (or, where nearly all of them rise, works
// every slice out afresh); the geometry must still be the fresh one, bit for
// bit: webs that jump several steps (past a slice's whole burn in one
// update), signed zeros in the flat head of a table, the web leaving the
// table, burning faces moving from slice to slice, coreless slices reading
// the port downstream, and designs the sparse road must leave to the full
// one.
TEST(MassFluxProfile, OneWebCarryIsTheFreshGeometryAtEveryStep) {
    using namespace test_motors;
    // Which road each design takes: the full one, the sparse one visiting the
    // rising slices, or every slice afresh at each step.
    enum class Road { full, sparse, every_slice };
    // Zeros at the head of each table turned to -0.0: every other one (so
    // the head's steps differ bit for bit), or all of them.
    enum Zeros { plain, every_other_negative, all_negative };
    struct Case {
        const char* name;
        std::vector<Grain> grains;
        Zeros signed_zeros;
        Road road;
    };
    Grain inhibited_bates = bates_grain();
    inhibited_bates.inhibit_bottom = true;
    const Case cases[] = {
        {"end burner", end_burner_motor().grains, plain, Road::sparse},
        {"end burner, tables opening with -0.0", end_burner_motor().grains, every_other_negative, Road::every_slice},
        {"end burner, heads of -0.0", end_burner_motor().grains, all_negative, Road::sparse},
        {"two-grain BATES", bates_motor(2).grains, plain, Road::every_slice},
        {"two-grain BATES, tables opening with -0.0", bates_motor(2).grains, every_other_negative, Road::every_slice},
        {"BATES between inhibited ones", {inhibited_bates, bates_grain(0.054, 0.07, 0.024), inhibited_bates}, plain,
         Road::every_slice},
        {"solid head then a core, BATES after", {solid_head_cored_grain(), bates_grain()}, plain, Road::sparse},
        {"end burner, BATES after, heads of -0.0", {end_burner_motor().grains.front(), bates_grain()}, all_negative,
         Road::sparse},
        {"star and finocyl", {star_grain(), finocyl_grain()}, plain, Road::full},
    };
    for (const Case& c : cases) {
        for (size_t stride : {size_t{1}, size_t{7}}) {
            Motor motor = bates_motor(1);
            motor.grains = c.grains;
            motor.limits.resolution = Resolution::draft;
            Result<BurnMap> built = validated_map(motor);
            ASSERT_TRUE(built.ok()) << c.name << ": " << (built.ok() ? "" : built.error());
            BurnMap map = *built;
            for (auto& t : map.tables)
                for (size_t m = 0; c.signed_zeros != plain && m < t.size() && t[m] == 0.0;
                     m += c.signed_zeros == every_other_negative ? 2 : 1)
                    t[m] = -0.0;
            const size_t n = map.slices.size(), steps = map.tables.front().size();
            const std::vector<bool> coreless = coreless_section_flags(map, c.grains);
            const std::vector<bool> end_face = end_face_burn_flags(c.grains);
            const double h = map.web_step;
            PortGeometryCarry carry;
            std::vector<double> webs(n), areas(n);
            for (size_t k = 0; k < steps + 3; k += stride + (k % 3)) {
                const double web = (static_cast<double>(k) + 0.5) * h;
                std::fill(webs.begin(), webs.end(), web);
                for (size_t j = 0; j < n; ++j) areas[j] = burning_area_at_step(map, j, k);
                update_port_geometry_at_one_web(map, coreless, end_face, c.grains.size(), web, webs, areas, carry);
                const Road road = !carry.one_web_sparse ? Road::full
                                  : carry.one_web_dense ? Road::every_slice
                                                        : Road::sparse;
                ASSERT_EQ(road, c.road) << c.name;
                const PortGeometry fresh = port_geometry(map, coreless, end_face, c.grains.size(), webs, areas);
                const std::string where =
                    std::string(c.name) + ", stride " + std::to_string(stride) + ", step " + std::to_string(k);
                ASSERT_TRUE(same_geometry(carry.geometry, fresh)) << where;
            }
        }
    }
}

}  // namespace
}  // namespace ketterly
