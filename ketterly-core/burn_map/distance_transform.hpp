#pragma once
// Exact squared Euclidean distance transform with nearest-source indices, on a
// three-dimensional grid whose cells are h wide across the section and hz long
// along the axis. Separable: one lower envelope of parabolas per line, per
// axis, so the values are exact squared distances between cell centres.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "support/cancel_token.hpp"

namespace ketterly {

// A mask entry that is not a source. Every real squared distance in a grain is
// far below it, so such an entry never wins against a source.
inline constexpr float kNotSource = 1e10f;
// The nearest-source entry of a cell when the grid holds no source at all.
inline constexpr uint32_t kNoSource = 4294967295u;

// Reused buffers of the one-dimensional transform. After a call, `d` holds the
// transformed line and `pos` the position of each point's winning parabola.
struct EnvelopeScratch {
    std::vector<size_t> v;   // positions of the envelope's parabolas
    std::vector<double> z;   // boundaries between them
    std::vector<double> d;   // transformed values
    std::vector<size_t> pos; // winning position per point
    std::vector<double> g;   // f[q] + (q·s)², each parabola's height at the origin
    std::vector<double> qs;  // q·s
};

// The lower envelope of the parabolas (x - q·s)² + f[q]: d[q] = min over p of
// ((q - p)·s)² + f[p]. A point equidistant from two parabolas stays with the
// one at the lower position.
void distance_transform_1d(std::span<const double> f, double s, EnvelopeScratch& scratch);

// Transforms both arrays in place. On entry `values` holds 0 on source cells
// (0.0 or -0.0) and a large value elsewhere; on exit each cell holds the
// squared distance to the nearest source centre (m²) and `nearest` its flat
// index i + nx·j + nx·ny·k, or kNoSource. Both arrays hold nx·ny·nz entries.
// The result does not depend on the number of threads of the pool. A raised
// `stop` ends the work between planes and between blocks of axial lines,
// leaving both arrays unfinished: the caller looks at the stop afterwards.
void distance_transform_grid(std::span<float> values, std::span<uint32_t> nearest, size_t nx, size_t ny,
                             size_t nz, double h, double hz, const CancelToken* stop = nullptr);

}  // namespace ketterly
