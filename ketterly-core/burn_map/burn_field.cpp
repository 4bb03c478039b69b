/*
 * Plans every grain's grid before computing any values, so that an oversized stack is refused
 * cheaply. Each distinct grain is then sampled as signed distances, smoothed if its section is not
 * extruded, spread over all its layers and capped by its burning end faces. The fields are joined
 * in the order of `makers`, which the header's offsets rely on, and framed as bytes. The parallel
 * loops split the work by layer and each layer writes only its own range, so workers need no
 * locks.
 */
#include "burn_map/burn_field.hpp"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "burn_map/raster.hpp"
#include "json/write.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

// No real motor's field comes near this many values (the fine budget is 6 M).
constexpr uint64_t kMaxValues = 40'000'000;

// `across` is the number of cells over the full diameter. `budget` is the number of values the
// whole stack aims for; beyond it the layers get thicker while the cells in the plane keep their
// size.
struct Detail {
    size_t across;
    double budget;
};

Detail detail_of(std::string_view detail) {
    if (detail == "draft") return {48, 800'000};
    if (detail == "fine") return {112, 6'000'000};
    return {76, 2'500'000};
}

// Rows then columns of every layer, each from a copy, in single precision.
void smooth_in_plane(std::vector<float>& v, size_t nx, size_t ny, size_t layers) {
    const size_t plane = nx * ny;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, layers, 1), [&](const tbb::blocked_range<size_t>& br) {
        std::vector<float> a(plane);
        for (size_t k = br.begin(); k != br.end(); ++k) {
            float* s = v.data() + k * plane;
            std::copy(s, s + plane, a.begin());
            for (size_t j = 0; j < ny; ++j) {
                const float* row = a.data() + nx * j;
                for (size_t i = 0; i < nx; ++i) {
                    // At an edge the cell stands in for its missing neighbour, so the weights
                    // still add up to 1: the first cell becomes 0.75 of itself plus 0.25 of the
                    // next.
                    const float prev = row[i == 0 ? 0 : i - 1], next = row[i + 1 == nx ? i : i + 1];
                    // Float addition is not associative, so regrouping these terms can change the
                    // last bits of the reply.
                    s[i + nx * j] = 0.25f * next + (0.5f * row[i] + 0.25f * prev);
                }
            }
            // The column pass has to read the finished row pass, not values it has already
            // overwritten itself.
            std::copy(s, s + plane, a.begin());
            for (size_t j = 0; j < ny; ++j) {
                // Row 0 lies half a cell above the mirror plane, so its mirrored neighbour holds
                // the same value as the row itself.
                const size_t jp = j == 0 ? 0 : j - 1, jn = j + 1 == ny ? j : j + 1;
                for (size_t i = 0; i < nx; ++i)
                    s[i + nx * j] = (0.5f * a[i + nx * j] + 0.25f * a[i + nx * jp]) + 0.25f * a[i + nx * jn];
            }
        }
    });
}

// Each cell across layers, from the unsmoothed values into a new array.
std::vector<float> smooth_axially(const std::vector<float>& v, size_t plane, size_t layers) {
    // Each layer reads the layers on either side, which other workers may be handling, so writing
    // in place would be a race and would mix old and new values.
    std::vector<float> out(v.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, layers, 1), [&](const tbb::blocked_range<size_t>& br) {
        for (size_t k = br.begin(); k != br.end(); ++k) {
            const float* prev = v.data() + (k == 0 ? 0 : k - 1) * plane;
            const float* cur = v.data() + k * plane;
            const float* next = v.data() + (k + 1 == layers ? k : k + 1) * plane;
            float* o = out.data() + k * plane;
            for (size_t c = 0; c < plane; ++c) o[c] = 0.25f * next[c] + (0.25f * prev[c] + 0.5f * cur[c]);
        }
    });
    return out;
}

// The signed field of one grain, capped by its burning end faces, nx·ny·nz values.
std::vector<float> make_field(const Grain& grain, const GrainGrid& grid) {
    const GrainRaster raster = build_grain_raster(grain, grid, grain.length / 2.0);
    const size_t plane = grid.plane(), layers = grid.nz_raster, cells = grid.cells();
    std::vector<float> v(cells);
    // One cache per thread, since the distance call takes it by mutable pointer.
    tbb::enumerable_thread_specific<ScanCache> caches;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, layers, 1), [&](const tbb::blocked_range<size_t>& br) {
        ScanCache& cache = caches.local();
        for (size_t c = br.begin() * plane; c != br.end() * plane; ++c) v[c] = signed_cell_distance(raster, c, &cache);
    });
    if (!grid.extruded) {
        // Keeps infinite distances finite before the averaging, which would otherwise spread them
        // to neighbouring cells and turn opposite infinities into NaN. A length of 0.1 and a
        // radius of 0.025 give a bound of 0.25.
        const float bound = static_cast<float>(2.0 * (grid.length + grid.radius));
        for (float& x : v) x = std::clamp(x, -bound, bound);
        for (int round = 0; round < 2; ++round) {
            smooth_in_plane(v, grid.nx, grid.ny, layers);
            v = smooth_axially(v, plane, layers);
        }
    }
    std::vector<float> out(plane * grid.nz);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, grid.nz, 1), [&](const tbb::blocked_range<size_t>& br) {
        for (size_t k = br.begin(); k != br.end(); ++k) {
            const double zc = (static_cast<double>(k) + 0.5) * grid.hz;
            // Distance from the layer's centre to the nearer burning face, with 1e10 standing for
            // no face. With hz = 0.005 on a 0.1 m grain, layer 0 is capped at 0.0025 and layer 10,
            // centred at 0.0525, at 0.0475. The cap follows the smoothing, so the edge where face
            // and core fronts meet stays sharp.
            double d_end = grain.inhibit_top ? 1e10 : std::min(zc, 1e10);
            if (!grain.inhibit_bottom) d_end = std::min(d_end, grid.length - zc);
            const float cap = static_cast<float>(d_end);
            // An extruded grain has a single sampled layer, which every output layer reuses under
            // its own cap.
            const float* src = v.data() + (grid.extruded ? 0 : k) * plane;
            float* dst = out.data() + k * plane;
            // fmin gives the other operand when one is NaN, so a NaN distance takes the cap.
            for (size_t c = 0; c < plane; ++c) dst[c] = std::isnan(cap) ? src[c] : std::fmin(src[c], cap);
        }
    });
    return out;
}

}  // namespace

std::vector<uint8_t> burn_field_bytes(const std::string& header, const std::vector<float>& values) {
    // Rounds up to a multiple of 4, which keeps the floats aligned after the 4-byte length: 158
    // becomes 160, and 160 stays 160.
    const size_t padded = (header.size() + 3) / 4 * 4;
    // Filling with spaces supplies the header's padding; all other bytes are overwritten below.
    std::vector<uint8_t> out(4 + padded + 4 * values.size(), 0x20);
    const uint32_t h = static_cast<uint32_t>(padded);
    for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(h >> (8 * b));
    std::memcpy(out.data() + 4, header.data(), header.size());
    uint8_t* p = out.data() + 4 + padded;
    for (float f : values) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        // Shifting the bits out low byte first gives little-endian output on any host.
        for (int b = 0; b < 4; ++b) *p++ = static_cast<uint8_t>(bits >> (8 * b));
    }
    return out;
}

Result<std::vector<uint8_t>> build_burn_field(const std::vector<Grain>& grains, std::string_view detail) {
    const Detail d = detail_of(detail);
    const size_t n = d.across;
    // Estimates the values needed with cubic cells on a half disc's n by n/2 plane. At draft, a
    // grain 0.1 long and 0.05 across needs about 96 layers of 1152 values. Ten of them make a
    // scale of about 1.38, which cuts each to 70 layers.
    double needed = 0.0;
    for (const auto& g : grains)
        needed += (g.length / (g.od / static_cast<double>(n))) * static_cast<double>(n * n / 2);
    double scale = needed / d.budget;
    // The scale only ever coarsens; a small stack is not refined to fill its budget.
    if (std::isnan(scale) || scale < 1.0) scale = 1.0;

    struct Planned {
        GrainGrid grid;
        size_t field;
    };
    std::vector<Planned> plan;
    std::vector<size_t> makers;  // the grain that makes each field
    uint64_t total = 0;
    for (size_t gi = 0; gi < grains.size(); ++gi) {
        const Grain& g = grains[gi];
        const double h = g.od / static_cast<double>(n);
        const size_t nz = static_cast<size_t>(std::max<uint64_t>(saturating_count(std::ceil(g.length / h / scale)), 4));
        // An index one past the last field means that no earlier grain matched.
        size_t field = makers.size();
        for (size_t e = 0; e < gi; ++e)
            if (plan[e].grid.nz == nz && grains[e] == g) {
                field = plan[e].field;
                break;
            }
        const GrainGrid grid = make_grain_grid(g, n, nz);
        if (field == makers.size()) {
            makers.push_back(gi);
            // A saturated layer count is cut to the limit first, so the product cannot overflow
            // and still fails the check below.
            total += static_cast<uint64_t>(grid.plane()) * std::min<uint64_t>(nz, kMaxValues);
            if (total > kMaxValues)
                return fail("This design is too fine to compute: its burn field would need more than 40000000 "
                            "values. Use fewer or shorter grains, or a coarser detail.");
        }
        plan.push_back({grid, field});
    }

    Json fields = Json::array(), entries = Json::array();
    std::vector<float> values;
    values.reserve(total);
    for (size_t f = 0; f < makers.size(); ++f) {
        const GrainGrid& grid = plan[makers[f]].grid;
        // The offset counts values, not bytes, and is taken before this field is appended.
        fields.push_back(Json{{"h", grid.h}, {"hz", grid.hz}, {"nx", static_cast<uint64_t>(grid.nx)},
                              {"ny", static_cast<uint64_t>(grid.ny)}, {"nz", static_cast<uint64_t>(grid.nz)},
                              {"offset", static_cast<uint64_t>(values.size())}});
        const std::vector<float> v = make_field(grains[makers[f]], grid);
        values.insert(values.end(), v.begin(), v.end());
    }
    double z0 = 0.0;
    for (size_t gi = 0; gi < grains.size(); ++gi) {
        entries.push_back(Json{{"field", static_cast<uint64_t>(plan[gi].field)},
                               {"length", grains[gi].length},
                               {"od", grains[gi].od},
                               {"z0", z0}});
        z0 += grains[gi].length;
    }
    const Json header{{"fields", std::move(fields)}, {"grains", std::move(entries)}};
    return burn_field_bytes(to_compact(header), values);
}

Result<std::vector<uint8_t>> burn_field_command(const Motor& motor, const std::optional<std::string>& detail) {
    if (auto problem = validate_motor(motor)) return fail(*problem);
    return build_burn_field(motor.grains, detail ? std::string_view(*detail) : std::string_view("normal"));
}

}  // namespace ketterly
