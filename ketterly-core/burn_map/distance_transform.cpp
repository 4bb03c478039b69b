#include "burn_map/distance_transform.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace ketterly {

void distance_transform_1d(std::span<const double> f, double s, EnvelopeScratch& sc) {
    const size_t n = f.size();
    // Every entry read below is written first, so no clearing is needed.
    sc.v.resize(n);
    sc.z.resize(n + 1);
    sc.d.resize(n);
    sc.pos.resize(n);
    if (n == 0) return;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The same sums as written per pair, worked out once per point.
    sc.g.resize(n);
    sc.qs.resize(n);
    for (size_t q = 0; q < n; ++q) {
        const double qs = static_cast<double>(q) * s;
        sc.qs[q] = qs;
        sc.g[q] = f[q] + qs * qs;
    }
    const double* g = sc.g.data();
    const double* pos = sc.qs.data();
    size_t* v = sc.v.data();
    double* z = sc.z.data();
    size_t k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    for (size_t q = 1; q < n; ++q) {
        auto boundary = [&](size_t p) { return (g[q] - g[p]) / (2.0 * (pos[q] - pos[p])); };
        double sigma = boundary(v[k]);
        // A NaN boundary compares false and is accepted as it stands.
        while (k > 0 && sigma <= z[k]) {
            --k;
            sigma = boundary(v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = sigma;
        z[k + 1] = inf;
    }
    k = 0;
    for (size_t q = 0; q < n; ++q) {
        const double qs = static_cast<double>(q) * s;
        while (z[k + 1] < qs) ++k;
        const double dx = qs - static_cast<double>(v[k]) * s;
        sc.d[q] = dx * dx + f[v[k]];
        sc.pos[q] = v[k];
    }
}

namespace {

// A block of lines gathered side by side: line l occupies [l·n, (l+1)·n).
struct LineBlock {
    std::vector<double> f;
    std::vector<uint32_t> idx;
    std::vector<uint32_t> winners;
    std::vector<double> f2;  // a slice transposed for pass y
    std::vector<uint32_t> idx2;
    EnvelopeScratch scratch;
};

// A line of non-sources that no source has reached is left exactly as it is by
// the transform when its extent is small enough that every result rounds back
// to the entry value; skipping it saves a large share of the port pass.
bool untouched_line(const double* f, const uint32_t* idx, size_t n, double s) {
    const double extent = static_cast<double>(n) * s;
    if (!(extent * extent < 256.0)) return false;
    for (size_t q = 0; q < n; ++q)
        if (f[q] != static_cast<double>(kNotSource) || idx[q] != kNoSource) return false;
    return true;
}

// A line of points all at 0 (sources, or cells already on a source) keeps
// every point on itself: each parabola wins its own position by half a step.
bool all_zero_line(const double* f, size_t n) {
    for (size_t q = 0; q < n; ++q)
        if (f[q] != 0.0) return false;
    return true;
}

// Transforms line l of the block in place.
void transform_gathered(LineBlock& b, size_t l, size_t n, double s) {
    double* f = b.f.data() + l * n;
    uint32_t* idx = b.idx.data() + l * n;
    if (untouched_line(f, idx, n, s) || all_zero_line(f, n)) return;
    distance_transform_1d(std::span<const double>(f, n), s, b.scratch);
    // The winners' indices are read before any is overwritten.
    auto& winners = b.winners;
    winners.resize(n);
    for (size_t q = 0; q < n; ++q) winners[q] = idx[b.scratch.pos[q]];
    for (size_t q = 0; q < n; ++q) {
        // Each pass starts from single-precision values, as the grid stores them.
        f[q] = static_cast<double>(static_cast<float>(b.scratch.d[q]));
        idx[q] = winners[q];
    }
}

// Passes x and y of one slice, done while the slice is in cache: first its
// rows of nx consecutive cells, then its columns of ny cells, gathered row by
// row so the slice is read in memory order. Slices are independent in both
// passes, so doing them slice by slice gives the pass-by-pass result.
void transform_plane(float* vs, uint32_t* ns, size_t nx, size_t ny, double h, size_t first_index, LineBlock& b) {
    const size_t plane = nx * ny;
    for (size_t c = 0; c < plane; ++c) ns[c] = vs[c] == 0.0f ? static_cast<uint32_t>(first_index + c) : kNoSource;
    b.f.resize(plane);
    b.idx.resize(plane);
    for (size_t c = 0; c < plane; ++c) {
        b.f[c] = vs[c];
        b.idx[c] = ns[c];
    }
    for (size_t j = 0; j < ny; ++j) transform_gathered(b, j, nx, h);
    // Transpose rows into columns for pass y.
    b.f2.resize(plane);
    b.idx2.resize(plane);
    for (size_t j = 0; j < ny; ++j)
        for (size_t i = 0; i < nx; ++i) {
            b.f2[i * ny + j] = b.f[i + nx * j];
            b.idx2[i * ny + j] = b.idx[i + nx * j];
        }
    b.f.swap(b.f2);
    b.idx.swap(b.idx2);
    for (size_t i = 0; i < nx; ++i) transform_gathered(b, i, ny, h);
    for (size_t j = 0; j < ny; ++j)
        for (size_t i = 0; i < nx; ++i) {
            vs[i + nx * j] = static_cast<float>(b.f[i * ny + j]);
            ns[i + nx * j] = b.idx[i * ny + j];
        }
}

// A plane equal bit for bit to the one before (an untapered run of a grain)
// is transformed once: it gets the same values, and the same nearest cells
// a plane further on.
void transform_planes(float* values, uint32_t* nearest, size_t nx, size_t ny, size_t nz, double h,
                      const CancelToken* stop) {
    const size_t plane = nx * ny;
    std::vector<uint8_t> repeats(nz, 0);
    for (size_t k = 1; k < nz; ++k) {
        if (stop_requested(stop)) return;
        repeats[k] = std::memcmp(values + (k - 1) * plane, values + k * plane, plane * sizeof(float)) == 0;
    }
    tbb::parallel_for(tbb::blocked_range<size_t>(0, nz, 1), [&](const tbb::blocked_range<size_t>& r) {
        LineBlock b;
        for (size_t k = r.begin(); k != r.end(); ++k)
            if (!repeats[k] && !stop_requested(stop))
                transform_plane(values + k * plane, nearest + k * plane, nx, ny, h, k * plane, b);
    });
    if (stop_requested(stop)) return;
    for (size_t k = 1; k < nz; ++k) {
        if (!repeats[k]) continue;
        std::copy_n(values + (k - 1) * plane, plane, values + k * plane);
        const uint32_t* from = nearest + (k - 1) * plane;
        uint32_t* to = nearest + k * plane;
        for (size_t c = 0; c < plane; ++c) to[c] = from[c] == kNoSource ? kNoSource : from[c] + static_cast<uint32_t>(plane);
    }
}

// Pass z: the axial line through each cell of the first slice. Lines are
// disjoint, so blocks of neighbouring lines are gathered slice by slice and
// written straight back; the result equals transforming them one by one.
void transform_axial_lines(float* values, uint32_t* nearest, size_t plane, size_t nz, double hz,
                           const CancelToken* stop) {
    constexpr size_t kBlock = 32;
    const size_t blocks = (plane + kBlock - 1) / kBlock;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, blocks, 4), [&](const tbb::blocked_range<size_t>& r) {
        LineBlock b;
        b.f.resize(kBlock * nz);
        b.idx.resize(kBlock * nz);
        for (size_t blk = r.begin(); blk != r.end(); ++blk) {
            if (stop_requested(stop)) return;
            const size_t c0 = blk * kBlock;
            const size_t lines = std::min(kBlock, plane - c0);
            for (size_t k = 0; k < nz; ++k) {
                const float* vs = values + k * plane + c0;
                const uint32_t* ns = nearest + k * plane + c0;
                for (size_t l = 0; l < lines; ++l) {
                    b.f[l * nz + k] = vs[l];
                    b.idx[l * nz + k] = ns[l];
                }
            }
            for (size_t l = 0; l < lines; ++l) transform_gathered(b, l, nz, hz);
            for (size_t k = 0; k < nz; ++k) {
                float* vs = values + k * plane + c0;
                uint32_t* ns = nearest + k * plane + c0;
                for (size_t l = 0; l < lines; ++l) {
                    vs[l] = static_cast<float>(b.f[l * nz + k]);
                    ns[l] = b.idx[l * nz + k];
                }
            }
        }
    });
}

}  // namespace

void distance_transform_grid(std::span<float> values, std::span<uint32_t> nearest, size_t nx, size_t ny,
                             size_t nz, double h, double hz, const CancelToken* stop) {
    const size_t cells = nx * ny * nz;
    if (cells == 0 || values.size() < cells || nearest.size() < cells) return;
    transform_planes(values.data(), nearest.data(), nx, ny, nz, h, stop);
    if (nz >= 2 && !stop_requested(stop)) transform_axial_lines(values.data(), nearest.data(), nx * ny, nz, hz, stop);
}

}  // namespace ketterly
