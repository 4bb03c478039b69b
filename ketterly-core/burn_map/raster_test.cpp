#include "burn_map/raster.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>
#include <optional>
#include <string>

#include "ballistics/test_motors.hpp"
#include "support/bit_hash_test_support.hpp"

namespace ketterly {
namespace {

Grain with_section(Grain g, CoreShape kind, uint32_t count, Dims start, std::optional<Dims> end) {
    Section& s = g.sections[0];
    s.kind = kind;
    s.count = count;
    s.start = start;
    s.end = end;
    return g;
}

// Every cell's burn distance and signed distance, bit for bit, over star and
// finocyl rasters: extruded and tapered, one fin and three points (whose
// searches near the axis sweep wide windows), fine and coarse grids. The
// hashes pin the results the burn map builds on, so that making the searches
// cheaper cannot move a single bit.
TEST(Raster, BoundaryDistancesKeepTheirBits) {
    using test_motors::star_grain;
    const Grain plain_star = star_grain();
    const Grain tapered_star = star_grain(0.054, 0.1, Dims{0.016, 0.036, 0.0, 0.0});
    const Grain finocyl = test_motors::finocyl_grain();
    const Grain tapered_finocyl =
        with_section(finocyl, CoreShape::finocyl, 6, Dims{0.016, 0.036, 0.003, 0.0}, Dims{0.02, 0.04, 0.004, 0.0});
    const Grain one_fin = with_section(finocyl, CoreShape::finocyl, 1, Dims{0.02, 0.04, 0.006, 0.0}, std::nullopt);
    const Grain three_points = with_section(plain_star, CoreShape::star, 3, Dims{0.01, 0.04, 0.0, 0.0}, std::nullopt);
    struct Case {
        const char* name;
        Grain grain;
        size_t across, slices;
        uint64_t hash;
    };
    const Case cases[] = {
        {"star", plain_star, 96, 8, 782685830366421835ull},
        {"tapered star", tapered_star, 48, 10, 13975427008939173268ull},
        {"finocyl", finocyl, 128, 8, 17040836562747462327ull},
        {"tapered finocyl", tapered_finocyl, 48, 10, 9178955352902311004ull},
        {"one fin", one_fin, 64, 4, 6448396321078977873ull},
        {"three points", three_points, 64, 4, 11544219186568622873ull},
    };
    for (const Case& c : cases) {
        const GrainGrid grid = make_grain_grid(c.grain, c.across, c.slices);
        const GrainRaster r = build_grain_raster(c.grain, grid, c.grain.length / 2.0);
        BitHash hash;
        ScanCache cache;
        size_t measured = 0;
        for (size_t cell = 0; cell < grid.cells(); ++cell) {
            hash.add(signed_cell_distance(r, cell, &cache));
            const size_t i = cell % grid.nx, j = (cell / grid.nx) % grid.ny, k = cell / grid.plane();
            const double z = (static_cast<double>(k) + 0.5) * grid.hz;
            const std::optional<double> d = cell_burn_distance(r, i, j, k, z, &cache);
            hash.add(d ? *d : -1.0);
            if (d) ++measured;
        }
        EXPECT_GT(measured, grid.plane() / 4) << c.name;
        EXPECT_EQ(hash.value, c.hash) << c.name;
    }
}

// A row's cells worked out together give each cell the bits it gets alone:
// a tapered round core into fins (the searches side by side, some cells in
// a neighbouring slice's reach), a tapered star, a D grain measured to its
// flats and an offset moon, with cells of every kind in one list.
TEST(Raster, CellsWorkedOutTogetherKeepTheirBits) {
    const Grain finocyl = test_motors::finocyl_grain();
    Grain round_into_fins = finocyl;
    round_into_fins.sections = {finocyl.sections[0], finocyl.sections[0]};
    round_into_fins.sections[0].kind = CoreShape::round;
    round_into_fins.sections[0].count = 0;
    round_into_fins.sections[0].start = Dims{0.012, 0.0, 0.0, 0.0};
    round_into_fins.sections[0].end = Dims{0.02, 0.0, 0.0, 0.0};
    struct Case {
        const char* name;
        Grain grain;
    };
    const Case cases[] = {
        {"tapered round into fins", round_into_fins},
        {"tapered star", test_motors::star_grain(0.054, 0.1, Dims{0.016, 0.036, 0.0, 0.0})},
        {"tapered D grain", with_section(finocyl, CoreShape::d_grain, 0, Dims{0, 0, 0, 0.01}, Dims{0, 0, 0, 0.004})},
        {"offset moon", with_section(finocyl, CoreShape::moon, 0, Dims{0.02, 0, 0, 0.005}, std::nullopt)},
    };
    for (const Case& c : cases) {
        const GrainGrid grid = make_grain_grid(c.grain, 48, 12);
        const GrainRaster r = build_grain_raster(c.grain, grid, c.grain.length / 2.0);
        ScanCache cache;
        BurnDistanceWork work;
        size_t measured = 0;
        for (size_t k = 0; k < grid.nz_raster; ++k) {
            const double z = (static_cast<double>(k) + 0.5) * grid.hz;
            std::vector<size_t> cells(grid.plane());
            for (size_t c = 0; c < cells.size(); ++c) cells[c] = c;
            std::vector<double> together(cells.size());
            cell_burn_distances(r, k, z, cells, cache, work, together.data());
            for (size_t cell : cells) {
                const std::optional<double> alone = cell_burn_distance(r, cell % grid.nx, cell / grid.nx, k, z);
                if (!alone) {
                    ASSERT_TRUE(std::isnan(together[cell])) << c.name << ' ' << cell << ' ' << k;
                    continue;
                }
                ASSERT_EQ(std::bit_cast<uint64_t>(together[cell]), std::bit_cast<uint64_t>(*alone))
                    << c.name << ' ' << cell << ' ' << k;
                ++measured;
            }
        }
        EXPECT_GT(measured, grid.plane() * grid.nz_raster / 4) << c.name;
    }
}

}  // namespace
}  // namespace ketterly
