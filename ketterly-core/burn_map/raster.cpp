/*
 * Turns a grain into a grid of port and propellant cells and answers signed distances to the core
 * outline, positive on the propellant side and negative in the port. Building draws the port mask,
 * derives the propellant mask from it and then replaces both with squared distances and
 * nearest-source indices. A distance query uses those only to pick a nearby cell, then searches
 * the real outline there, so the result is finer than the grid. Grains with flats bypass the
 * search for a closed formula. The single-cell and batched queries share the same steps for
 * choosing a source and combining searches.
 */
#include "burn_map/raster.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "burn_map/distance_transform.hpp"

namespace ketterly {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

// A moon core counts only when its offset is 0 at the start and, if it tapers, at the end as well.
// A grain without sections passes.
bool grain_is_axisymmetric(const Grain& grain) {
    for (const auto& s : grain.sections) {
        if (s.kind == CoreShape::round || s.kind == CoreShape::solid) continue;
        if (s.kind == CoreShape::moon && s.start.offset == 0.0 && (!s.end || s.end->offset == 0.0)) continue;
        return false;
    }
    return true;
}

// True when one outline holds over the whole length, so a single slice can stand for all of them.
// Section lengths may differ, and an end equal to its start counts as no taper. Solid and empty
// grains are excluded.
bool grain_is_extruded(const Grain& grain) {
    if (grain.sections.empty()) return false;
    const Section& first = grain.sections.front();
    if (first.kind == CoreShape::solid) return false;
    for (const auto& s : grain.sections) {
        if (s.kind != first.kind || s.count != first.count || !(s.start == first.start)) return false;
        if (s.end && !(*s.end == s.start)) return false;
    }
    return true;
}

GridNumbers grid_numbers(Resolution resolution, bool axisymmetric) {
    switch (resolution) {
        case Resolution::draft: return axisymmetric ? GridNumbers{90, 120} : GridNumbers{72, 80};
        case Resolution::fine: return axisymmetric ? GridNumbers{360, 480} : GridNumbers{224, 300};
        case Resolution::normal: break;
    }
    return axisymmetric ? GridNumbers{180, 240} : GridNumbers{128, 160};
}

// The negated test sends NaN to 0 along with negatives. The upper literal rounds to 2^64 as a
// double, so values from there on are caught before the cast, which would be undefined for them.
uint64_t saturating_count(double value) {
    if (!(value > 0.0)) return 0;
    if (value >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(value);
}

// Shares the budget by length, rounding up: a grain of 0.1 in a stack of 0.4 with budget 160 gets
// 40 slices. Very short grains still get 4.
size_t grain_slice_count(double length, double stack_length, size_t budget) {
    const uint64_t n = saturating_count(std::ceil(length / stack_length * static_cast<double>(budget)));
    return static_cast<size_t>(std::max<uint64_t>(n, 4));
}

GrainGrid make_grain_grid(const Grain& grain, size_t across, size_t nz) {
    GrainGrid g;
    g.nx = across;
    // Half as many rows as columns at the same cell size: 128 across gives 64 rows.
    g.ny = across / 2;
    g.nz = nz;
    g.h = grain.od / static_cast<double>(across);
    g.hz = grain.length / static_cast<double>(nz);
    g.radius = grain.od / 2.0;
    g.length = grain.length;
    g.extruded = grain_is_extruded(grain);
    // An extruded grain is rasterised as one slice, while nz keeps the full axial count. Loops
    // over the masks must therefore use nz_raster.
    g.nz_raster = g.extruded ? 1 : nz;
    return g;
}

// One flat per section, laid end to end from z = 0. The result is empty unless the first section
// is a D grain, and callers take an empty list to mean that the outline must be searched.
std::vector<FlatSegment> grain_flats(const Grain& grain) {
    std::vector<FlatSegment> flats;
    if (grain.sections.empty() || grain.sections.front().kind != CoreShape::d_grain) return flats;
    const auto starts = section_start_offsets(grain.sections, 0.0);
    for (size_t i = 0; i < grain.sections.size(); ++i) {
        const Section& s = grain.sections[i];
        flats.push_back({starts[i], starts[i] + s.length, s.start.offset, s.end ? s.end->offset : s.start.offset});
    }
    return flats;
}

// Fraction of a square cell that lies inside the circle. Half the cell's diagonal settles cells
// wholly inside or outside; the rest are sampled at the centres of a 6 × 6 subdivision, so 18 hits
// give 0.5.
double circle_cell_coverage(double x, double y, double h, double r) {
    const double d = std::sqrt(x * x + y * y);
    const double a = 0.7071067811865476 * h;
    if (r >= a + d) return 1.0;
    if (d - a >= r) return 0.0;
    static constexpr double kOffsets[6] = {-0.4166666666666667, -0.25, -0.08333333333333331,
                                           0.08333333333333337, 0.25,  0.41666666666666663};
    int count = 0;
    for (double u : kOffsets)
        for (double v : kOffsets) {
            const double px = x + u * h, py = y + v * h;
            if (px * px + py * py < r * r) ++count;
        }
    return count / 36.0;
}

// Distance to the nearest of the sloping flats, infinity if there are none. Each segment needs a
// length above 0, since the slope divides by it.
double flat_distance(const std::vector<FlatSegment>& flats, double r, double x, double y, double z) {
    double best = kInf;
    for (const auto& f : flats) {
        const double g = (f.offset1 - f.offset0) / (f.z1 - f.z0);
        const double q = std::sqrt(g * g + 1.0);
        // Foot of the perpendicular on the flat's line in the x-z plane. Without taper g is 0 and
        // the foot stays at z; clamping then keeps it on the segment.
        const double zp = z + ((x - f.offset0 - (z - f.z0) * g) / q) * (g / q);
        const double zc = std::clamp(zp, f.z0, f.z1);
        const double oc = f.offset0 + (zc - f.z0) * g;
        // Half the chord the flat cuts from the circle. The floor at 0 avoids the root of a
        // negative number when the offset exceeds the radius.
        const double c = std::sqrt(std::max(r * r - oc * oc, 0.0));
        // Zero for a point facing the chord, otherwise the overshoot past its nearer end.
        const double dy = y - std::clamp(y, -c, c);
        const double d = std::sqrt((z - zc) * (z - zc) + dy * dy + (x - oc) * (x - oc));
        best = std::min(best, d);
    }
    return best;
}

GrainRaster build_grain_raster(const Grain& grain, const GrainGrid& grid, double extruded_z,
                               const CancelToken* stop) {
    // A raised stop returns the raster as far as it got, with masks possibly undrawn or not yet
    // transformed, so the caller has to check the stop before using it.
    GrainRaster r;
    r.grid = grid;
    const size_t plane = grid.plane(), cells = grid.cells();
    r.shapes.resize(grid.nz_raster);
    for (size_t k = 0; k < grid.nz_raster; ++k) {
        const double z = grid.extruded ? extruded_z : (static_cast<double>(k) + 0.5) * grid.hz;
        r.shapes[k] = grain_shape_at(grain, z);
    }
    r.plans.resize(grid.nz_raster);
    for (size_t k = 0; k < grid.nz_raster; ++k) r.plans[k] = outline_plan(r.shapes[k]);
    r.flats = grain_flats(grain);
    r.port_mask.assign(cells, kNotSource);
    const double rr = grid.radius * grid.radius;
    // A slice of the same shape as the one before (an untapered run) has its
    // port cells, copied once the others are drawn.
    auto repeats = [&r](size_t k) { return k > 0 && r.shapes[k] == r.shapes[k - 1]; };
    tbb::parallel_for(tbb::blocked_range<size_t>(0, grid.nz_raster, 1), [&](const tbb::blocked_range<size_t>& br) {
        for (size_t k = br.begin(); k != br.end(); ++k) {
            // A repeated slice is not copied here because its predecessor may still be in progress
            // in another task.
            if (repeats(k) || stop_requested(stop)) continue;
            const SectionShape& shape = r.shapes[k];
            const OutlinePlan& plan = r.plans[k];
            float* slice = r.port_mask.data() + k * plane;
            for (size_t j = 0; j < grid.ny; ++j) {
                const double y = grid.y_of(j);
                for (size_t i = 0; i < grid.nx; ++i) {
                    const double x = grid.x_of(i);
                    if (rr > x * x + y * y && raster_cell_is_port(shape, plan, x, y)) slice[i + grid.nx * j] = 0.0f;
                }
            }
        }
    });
    if (stop_requested(stop)) return r;
    // Ascending order matters: in a run of three equal slices the third copies the second, which
    // has just been filled itself.
    for (size_t k = 1; k < grid.nz_raster; ++k)
        if (repeats(k))
            std::copy_n(r.port_mask.data() + (k - 1) * plane, plane, r.port_mask.data() + k * plane);
    // The stages between the transforms fill tens of megabytes at fine, each
    // a long while on a loaded machine: Stop is looked at between them and
    // in each block of cells.
    if (stop_requested(stop)) return r;
    r.propellant_mask.assign(cells, kNotSource);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, cells, 8192), [&](const tbb::blocked_range<size_t>& br) {
        if (stop_requested(stop)) return;
        for (size_t c = br.begin(); c != br.end(); ++c) {
            const size_t i = c % grid.nx, j = (c / grid.nx) % grid.ny;
            const double x = grid.x_of(i), y = grid.y_of(j);
            // Must run before the transform, while port_mask still holds plain marks. Cells
            // outside the grain become a source in neither mask.
            if (r.port_mask[c] != 0.0f && y * y + x * x < rr) r.propellant_mask[c] = 0.0f;
        }
    });
    if (stop_requested(stop)) return r;
    r.port_nearest.resize(cells);
    if (stop_requested(stop)) return r;
    r.propellant_nearest.resize(cells);
    if (stop_requested(stop)) return r;
    // From here on port_mask holds squared distances, and exactly 0 still identifies a port cell;
    // the queries below depend on that.
    distance_transform_grid(r.port_mask, r.port_nearest, grid.nx, grid.ny, grid.nz_raster, grid.h, grid.hz, stop);
    if (stop_requested(stop)) return r;
    distance_transform_grid(r.propellant_mask, r.propellant_nearest, grid.nx, grid.ny, grid.nz_raster, grid.h,
                            grid.hz, stop);
    return r;
}

namespace {

BoundaryScan source_scan(const GrainRaster& r, uint32_t s) {
    const GrainGrid& g = r.grid;
    const size_t is = s % g.nx, js = (s / g.nx) % g.ny, ks = s / (g.nx * g.ny);
    const double xs = g.x_of(is), ys = g.y_of(js);
    const double theta = std::atan2(ys, xs);
    const double rs = std::sqrt(xs * xs + ys * ys);
    // Three cell widths seen as an angle from the axis: ten cells out it is 0.3 rad. Taking at
    // least h as radius avoids dividing by zero near the axis and limits the angle to 3 rad.
    const double w = std::min(3.0 * g.h / std::max(rs, g.h), std::numbers::pi);
    return boundary_scan(r.shapes[ks], theta, w);
}

}  // namespace

// Each source maps to one entry, and a miss overwrites whatever was there, so the returned
// reference holds only until another source takes that entry. The key is the source index alone: a
// cache must serve a single raster, and concurrent callers each need their own.
const BoundaryScan& ScanCache::scan(const GrainRaster& r, uint32_t source) {
    // Spread by a multiplicative hash: by plain remainder, the same cell of
    // two slices whose planes are a multiple of the entries apart (a search
    // near a source in the next slice, then in the cell's own) would take one
    // entry and push each other out cell after cell.
    Entry& e = entries_[(source * 2654435769u) >> (32 - kEntryBits)];
    if (e.source != source) {
        e.scan = source_scan(r, source);
        e.source = source;
    }
    return e.scan;
}

namespace {

// The boundary searches of boundary_distance without flats, begun into `out`:
// near source s, then, for a source in another slice, in slice k's own
// outline. Gives their count.
size_t begin_searches(const GrainRaster& r, double x, double y, double z, size_t k, uint32_t s, bool in_plane_only,
                      ScanCache* cache, BoundarySearch* out) {
    const GrainGrid& g = r.grid;
    const size_t is = s % g.nx, js = (s / g.nx) % g.ny, ks = s / (g.nx * g.ny);
    // Axial offset of the point from the centre of the source's slice; an extruded grain has one
    // outline at each z, so it is dropped in plane-only searches.
    const double dz = in_plane_only ? 0.0 : z - (static_cast<double>(ks) + 0.5) * g.hz;
    auto begin = [&](size_t slice, uint32_t source, double offset) {
        const SectionShape& shape = r.shapes[slice];
        return cache ? begin_boundary_search(shape, r.plans[slice], cache->scan(r, source), x, y, offset)
                     : begin_boundary_search(shape, r.plans[slice], source_scan(r, source), x, y, offset);
    };
    out[0] = begin(ks, s, dz);
    if (in_plane_only || k == ks) return 1;
    // The nearest port cell lies in another slice, but the point's own slice
    // may have port nearer still: its outline, searched in the same direction.
    const uint32_t own = static_cast<uint32_t>(is + g.nx * js + g.plane() * k);
    out[1] = begin(k, own, z - (static_cast<double>(k) + 0.5) * g.hz);
    return 2;
}

// The distance of the searches begun together: the source's, or the nearer
// of it and the own slice's where that one found the outline.
double nearer_of_searches(const double* d, size_t count) {
    if (count == 1) return d[0];
    // NaN in the second result means that the own slice's search found no outline.
    return std::isnan(d[1]) ? d[0] : std::min(d[0], d[1]);
}

}  // namespace

double boundary_distance(const GrainRaster& r, double x, double y, double z, size_t k, uint32_t s,
                         bool in_plane_only, ScanCache* cache) {
    const GrainGrid& g = r.grid;
    // The formula needs neither slice nor source, so k and s go unused for such grains.
    if (!r.flats.empty()) return flat_distance(r.flats, g.radius, x, y, z);
    BoundarySearch searches[2];
    double d[2];
    const size_t count = begin_searches(r, x, y, z, k, s, in_plane_only, cache, searches);
    boundary_search_distances(searches, count, d);
    return nearer_of_searches(d, count);
}

namespace {

// What the burn distance of a cell (i, j) of slice k takes: none, a value
// known at once, or the boundary distance to source `source`, with `sign`.
struct CellSource {
    // False for cells that take no burn distance; the other fields then have no meaning.
    bool part = false;
    double known = std::numeric_limits<double>::quiet_NaN();  // used when source is kNoSource
    uint32_t source = kNoSource;
    double sign = 1.0;
};

// Cells that are not port look to the nearest port cell with a positive sign, or are infinitely
// far if the grid has none. Port cells take part only near propellant and look to it with a
// negative sign.
CellSource cell_source(const GrainRaster& r, size_t i, size_t j, size_t k) {
    const GrainGrid& g = r.grid;
    const size_t c = i + g.nx * j + g.plane() * k;
    if (r.port_mask[c] != 0.0f) {
        const uint32_t p = r.port_nearest[c];
        if (p == kNoSource) return {true, kInf, kNoSource, 1.0};
        return {true, 0.0, p, 1.0};
    }
    const double s = r.propellant_mask[c];
    // Compares squares, so the band is two cells wide: with h = 0.001 the limit is 4e-6, and a
    // port cell three steps away, at 9e-6, is left out.
    if (s > 4.0 * g.h * g.h) return {};
    const uint32_t q = r.propellant_nearest[c];
    if (q == kNoSource) return {};
    return {true, 0.0, q, -1.0};
}

}  // namespace

std::optional<double> cell_burn_distance(const GrainRaster& r, size_t i, size_t j, size_t k, double z,
                                         ScanCache* cache) {
    const CellSource src = cell_source(r, i, j, k);
    if (!src.part) return std::nullopt;
    if (src.source == kNoSource) return src.known;
    const double d = boundary_distance(r, r.grid.x_of(i), r.grid.y_of(j), z, k, src.source, false, cache);
    return src.sign < 0 ? -d : d;
}

// Batched form of cell_burn_distance for slice k, with NaN where that gives no value. Entries of
// cells are indices within the slice, and out needs room for one value per entry. Searches are
// collected first and run in one call, then assigned back to their cells.
void cell_burn_distances(const GrainRaster& r, size_t k, double z, const std::vector<size_t>& cells,
                         ScanCache& cache, BurnDistanceWork& work, double* out) {
    const GrainGrid& g = r.grid;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    work.searches.clear();
    work.first.assign(cells.size(), SIZE_MAX);
    // A count of 0 marks a cell already answered in the first loop, which the last loop must leave
    // alone.
    work.count.assign(cells.size(), 0);
    work.sign.assign(cells.size(), 1.0);
    for (size_t n = 0; n < cells.size(); ++n) {
        const size_t i = cells[n] % g.nx, j = cells[n] / g.nx;
        const CellSource src = cell_source(r, i, j, k);
        const double x = g.x_of(i), y = g.y_of(j);
        if (!src.part) {
            out[n] = nan;
        } else if (src.source == kNoSource) {
            out[n] = src.known;
        } else if (!r.flats.empty()) {
            const double d = flat_distance(r.flats, g.radius, x, y, z);
            out[n] = src.sign < 0 ? -d : d;
        } else {
            BoundarySearch pair[2];
            const size_t count = begin_searches(r, x, y, z, k, src.source, false, &cache, pair);
            // A position is kept and not a pointer, since later inserts may move the array.
            work.first[n] = work.searches.size();
            work.count[n] = count;
            work.sign[n] = src.sign;
            work.searches.insert(work.searches.end(), pair, pair + count);
        }
    }
    work.found.resize(work.searches.size());
    boundary_search_distances(work.searches.data(), work.searches.size(), work.found.data());
    for (size_t n = 0; n < cells.size(); ++n) {
        if (work.count[n] == 0) continue;
        const double d = nearer_of_searches(work.found.data() + work.first[n], work.count[n]);
        out[n] = work.sign[n] < 0 ? -d : d;
    }
}

// Gives a value for each cell, unlike cell_burn_distance: ±1e10 stands in where the opposite kind
// of cell does not exist.
float signed_cell_distance(const GrainRaster& r, size_t c, ScanCache* cache) {
    const GrainGrid& g = r.grid;
    const size_t i = c % g.nx, j = (c / g.nx) % g.ny, k = c / g.plane();
    // An extruded grain has no slice position of its own, so mid-length is used; this matters for
    // flats, whose distance depends on z.
    const double z = g.extruded ? g.length / 2.0 : (static_cast<double>(k) + 0.5) * g.hz;
    const double x = g.x_of(i), y = g.y_of(j);
    if (r.port_mask[c] != 0.0f) {
        const uint32_t p = r.port_nearest[c];
        if (p == kNoSource) return 1e10f;
        return static_cast<float>(boundary_distance(r, x, y, z, k, p, g.extruded, cache));
    }
    const uint32_t q = r.propellant_nearest[c];
    if (q == kNoSource) return -1e10f;
    const double s = r.propellant_mask[c];
    // Deep in the port the distance between cell centres is enough and saves a search: s = 9e-6
    // gives -0.003.
    if (s > 4.0 * g.h * g.h) return static_cast<float>(-std::sqrt(s));
    return static_cast<float>(-boundary_distance(r, x, y, z, k, q, g.extruded, cache));
}

}  // namespace ketterly
