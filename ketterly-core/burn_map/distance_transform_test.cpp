/*
 * Runs the grid transform on small grids and compares both outputs, squared distances and
 * nearest-source indices, with hand-worked values or a brute-force search over the sources. The
 * cases cover unequal spacings, ties, grids without a source, runs of equal planes and different
 * thread counts. Random grids use fixed seeds, so a failure repeats.
 */
#include "burn_map/distance_transform.hpp"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <random>
#include <vector>

namespace ketterly {
namespace {

// Starts with no sources; a test sets cells to 0 and then calls run, which overwrites the mask
// with the result. Sources must therefore be noted before the run if they are needed afterwards.
struct Grid {
    size_t nx, ny, nz;
    std::vector<float> values;
    std::vector<uint32_t> nearest;
    Grid(size_t x, size_t y, size_t z) : nx(x), ny(y), nz(z), values(x * y * z, kNotSource), nearest(x * y * z) {}
    size_t at(size_t i, size_t j, size_t k) const { return i + nx * j + nx * ny * k; }
    void run(double h, double hz) { distance_transform_grid(values, nearest, nx, ny, nz, h, hz); }
};

TEST(DistanceTransform, AnisotropicSpacingsAndExactSquares) {
    Grid g(5, 5, 3);
    g.values[g.at(0, 0, 0)] = 0.0f;
    g.run(1e-3, 4e-3);
    EXPECT_FLOAT_EQ(g.values[g.at(0, 0, 1)], 1.6e-5f);  // one slice away
    EXPECT_FLOAT_EQ(g.values[g.at(1, 0, 0)], 1e-6f);    // one cell away in x
    // Three cells in x and four in y: 9e-6 + 16e-6 = 25e-6.
    EXPECT_FLOAT_EQ(g.values[g.at(3, 4, 0)], 25e-6f);   // 3-4-5 triangle
    // The index found in slice 0 has to be carried unchanged through the axial pass to slice 2.
    EXPECT_EQ(g.nearest[g.at(3, 4, 2)], g.at(0, 0, 0));
    EXPECT_EQ(g.values[g.at(0, 0, 0)], 0.0f);
}

TEST(DistanceTransform, TieOnALineTakesTheLowerPosition) {
    Grid g(5, 1, 1);
    g.values[0] = 0.0f;
    g.values[4] = -0.0f;  // negative zero is a source too
    g.run(1.0, 1.0);
    // Cell 2 is two steps from both ends, so the squares tie at 4 and the source at position 0
    // keeps it.
    EXPECT_EQ(g.values[2], 4.0f);
    EXPECT_EQ(g.nearest[2], 0u);
    EXPECT_EQ(g.nearest[3], 4u);
    EXPECT_EQ(g.nearest[4], 4u);
}

TEST(DistanceTransform, NoSourceKeepsEntries) {
    Grid g(7, 4, 3);
    g.run(1e-3, 2e-3);
    for (size_t c = 0; c < g.values.size(); ++c) {
        EXPECT_EQ(g.values[c], 1e10f);
        EXPECT_EQ(g.nearest[c], kNoSource);
    }
    Grid small(7, 4, 3);
    // The entry may lower its neighbours' values, but only cells equal to 0 are given an index at
    // the start, so none can spread from it.
    small.values[5] = 3.0f;  // a small entry that is not 0 is no source
    small.run(1e-3, 2e-3);
    for (size_t c = 0; c < small.values.size(); ++c) EXPECT_EQ(small.nearest[c], kNoSource);
}

// Brute force over all sources, on small random grids with unequal spacings.
TEST(DistanceTransform, MatchesBruteForce) {
    std::mt19937 rng(12345);
    // Axes of length 1 are included on purpose: a single column, a single line and a single slice,
    // where the axial pass is skipped.
    const size_t shapes[][3] = {{9, 5, 7}, {1, 6, 4}, {13, 1, 1}, {6, 6, 1}, {4, 3, 11}};
    const double spacings[][2] = {{1e-3, 4e-3}, {2.5e-3, 0.7e-3}, {1.0, 1.0}, {3e-4, 9e-4}, {1e-3, 1e-2}};
    for (size_t t = 0; t < std::size(shapes); ++t) {
        // Densities are percentages of cells made sources.
        for (int density : {3, 20, 60}) {
            Grid g(shapes[t][0], shapes[t][1], shapes[t][2]);
            const double h = spacings[t][0], hz = spacings[t][1];
            std::vector<size_t> sources;
            for (size_t c = 0; c < g.values.size(); ++c)
                if (static_cast<int>(rng() % 100) < density) {
                    g.values[c] = 0.0f;
                    sources.push_back(c);
                }
            g.run(h, hz);
            // Splits flat indices back into i, j and k; slices are spaced by hz, cells within a
            // slice by h.
            auto sq = [&](size_t a, size_t b) {
                const double dx = (double(a % g.nx) - double(b % g.nx)) * h;
                const double dy = (double(a / g.nx % g.ny) - double(b / g.nx % g.ny)) * h;
                const double dz = (double(a / (g.nx * g.ny)) - double(b / (g.nx * g.ny))) * hz;
                return dx * dx + dy * dy + dz * dz;
            };
            for (size_t c = 0; c < g.values.size(); ++c) {
                // A small grid at 3 percent may draw no source at all.
                if (sources.empty()) {
                    EXPECT_EQ(g.nearest[c], kNoSource);
                    continue;
                }
                double best = 1e300;
                for (size_t s : sources) best = std::min(best, sq(c, s));
                // Values are rounded to single precision after each pass, hence a relative
                // tolerance; the absolute part covers cells at distance 0.
                ASSERT_NEAR(g.values[c], best, best * 1e-5 + 1e-12) << "shape " << t << " cell " << c;
                ASSERT_NE(g.nearest[c], kNoSource);
                EXPECT_EQ(g.values[g.nearest[c]], 0.0f);
                // Equidistant sources are all acceptable here, so the index is judged by its
                // distance and not against one expected cell.
                EXPECT_NEAR(sq(c, g.nearest[c]), best, best * 1e-5 + 1e-12);
            }
        }
    }
}

// Runs of equal planes, as an untapered part of a grain gives, transformed
// once per run: every cell still gets the brute-force distance and a nearest
// cell that is a source at that distance, in its own run's planes.
TEST(DistanceTransform, RunsOfEqualPlanesMatchBruteForce) {
    std::mt19937 rng(99);
    Grid g(9, 6, 10);
    const size_t plane = g.nx * g.ny;
    const size_t run_of[] = {0, 1, 1, 1, 2, 3, 3, 3, 3, 4};  // the planes' patterns
    std::vector<std::vector<float>> patterns(5, std::vector<float>(plane, kNotSource));
    for (auto& p : patterns)
        for (auto& v : p)
            if (rng() % 8 == 0) v = 0.0f;
    // Plane 4 can get its nearest cells only from the axial pass, from the runs on either side.
    patterns[2].assign(plane, kNotSource);  // a plane with no source between runs
    for (size_t k = 0; k < g.nz; ++k) std::copy(patterns[run_of[k]].begin(), patterns[run_of[k]].end(), g.values.begin() + k * plane);
    std::vector<size_t> sources;
    for (size_t c = 0; c < g.values.size(); ++c)
        if (g.values[c] == 0.0f) sources.push_back(c);
    const double h = 1e-3, hz = 2.5e-3;
    g.run(h, hz);
    auto sq = [&](size_t a, size_t b) {
        const double dx = (double(a % g.nx) - double(b % g.nx)) * h;
        const double dy = (double(a / g.nx % g.ny) - double(b / g.nx % g.ny)) * h;
        const double dz = (double(a / plane) - double(b / plane)) * hz;
        return dx * dx + dy * dy + dz * dz;
    };
    for (size_t c = 0; c < g.values.size(); ++c) {
        double best = 1e300;
        for (size_t s : sources) best = std::min(best, sq(c, s));
        ASSERT_NEAR(g.values[c], best, best * 1e-5 + 1e-12) << "cell " << c;
        ASSERT_NE(g.nearest[c], kNoSource) << "cell " << c;
        // A copied plane must have its indices shifted by one plane per step; a wrong shift could
        // name a cell that is no source.
        EXPECT_EQ(g.values[g.nearest[c]], 0.0f) << "cell " << c;
        EXPECT_NEAR(sq(c, g.nearest[c]), best, best * 1e-5 + 1e-12) << "cell " << c;
    }
}

TEST(DistanceTransform, SameResultWithOneOrManyThreads) {
    std::mt19937 rng(7);
    Grid base(40, 20, 30);
    for (auto& v : base.values)
        if (rng() % 50 == 0) v = 0.0f;
    auto run = [&](int threads) {
        // The limit holds only while this object lives, so it must stay in scope until the run
        // ends.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        Grid g = base;
        g.run(1e-3, 3e-3);
        return g;
    };
    const Grid one = run(1), many = run(8);
    // Exact equality is meant: threads may change the order of work but not a single value.
    EXPECT_EQ(one.values, many.values);
    EXPECT_EQ(one.nearest, many.nearest);
}

}  // namespace
}  // namespace ketterly
