#pragma once
// The raster of a grain that is not a body of revolution: square cells over
// the half plane y >= 0 of the cross-section, stacked in axial slices; the
// port and propellant masks, their exact distance transforms, and the burn
// distance of a cell refined by an exact distance to the port boundary.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "design/grain.hpp"
#include "design/limits.hpp"
#include "geometry/section_shape.hpp"
#include "support/cancel_token.hpp"

namespace ketterly {

// Every section round or solid, or a moon with zero offsets at both ends.
bool grain_is_axisymmetric(const Grain& grain);

// One cross-section along the whole grain: the first section is cored and
// every section repeats its kind, count and untapered start dimensions.
bool grain_is_extruded(const Grain& grain);

// Cells across the diameter (N) and the stack's axial budget (S) of a level.
struct GridNumbers {
    size_t across = 0;
    size_t axial_budget = 0;
};
GridNumbers grid_numbers(Resolution resolution, bool axisymmetric);

// A non-negative count from a double: negative or NaN gives 0, too large the
// largest value.
uint64_t saturating_count(double value);

// Axial slices of a grain of length `length` in a stack of `stack_length`:
// ceil of its share of the budget, at least 4.
size_t grain_slice_count(double length, double stack_length, size_t budget);

struct GrainGrid {
    size_t nx = 0, ny = 0;
    size_t nz = 0;         // the grain's slices
    size_t nz_raster = 0;  // slices rasterised: 1 for an extruded grain
    double h = 0.0, hz = 0.0, radius = 0.0, length = 0.0;
    bool extruded = false;

    size_t plane() const { return nx * ny; }
    size_t cells() const { return nx * ny * nz_raster; }
    double x_of(size_t i) const { return (static_cast<double>(i) + 0.5) * h - radius; }
    double y_of(size_t j) const { return (static_cast<double>(j) + 0.5) * h; }
};
GrainGrid make_grain_grid(const Grain& grain, size_t across, size_t nz);

// One D-grain section's flat along the grain.
struct FlatSegment {
    double z0 = 0.0, z1 = 0.0, offset0 = 0.0, offset1 = 0.0;
};
std::vector<FlatSegment> grain_flats(const Grain& grain);

// Fraction of the square cell of side h centred at (x, y) inside the circle of
// radius r about the axis.
double circle_cell_coverage(double x, double y, double h, double r);

// Distance from (x, y, z) to the nearest D-grain flat; +∞ without flats.
double flat_distance(const std::vector<FlatSegment>& flats, double r, double x, double y, double z);

// A rasterised grain with both transformed masks.
struct GrainRaster {
    GrainGrid grid;
    std::vector<SectionShape> shapes;  // one per rasterised slice
    std::vector<OutlinePlan> plans;    // outline_plan of each shape
    std::vector<FlatSegment> flats;    // D grains only
    std::vector<float> port_mask, propellant_mask;
    std::vector<uint32_t> port_nearest, propellant_nearest;
};

// Rasterises the grain (the single slice of an extruded grain taken at
// `extruded_z`, other slices at their centres), makes the propellant mask and
// transforms both. A raised `stop` ends the work part-way, leaving a raster
// that must not be used: the caller looks at the stop afterwards.
GrainRaster build_grain_raster(const Grain& grain, const GrainGrid& grid, double extruded_z,
                               const CancelToken* stop = nullptr);

// The outline scan of a boundary search depends only on the source cell, and
// many cells share a source: a worker keeps the scans of the sources it met
// last. What it holds never changes a result, only how often it is worked out.
class ScanCache {
public:
    const BoundaryScan& scan(const GrainRaster& r, uint32_t source);

private:
    struct Entry {
        uint32_t source = UINT32_MAX;
        BoundaryScan scan;
    };
    static constexpr unsigned kEntryBits = 11;
    std::vector<Entry> entries_ = std::vector<Entry>(size_t{1} << kEntryBits);
};

// Distance to the port boundary near source cell s, for the point (x, y, z) of
// query slice k; for a source in another slice, the nearer of that slice's
// outline and slice k's own. With `in_plane_only` (an extruded burn field) the
// search is in the source's plane only.
double boundary_distance(const GrainRaster& r, double x, double y, double z, size_t k, uint32_t s,
                         bool in_plane_only = false, ScanCache* cache = nullptr);

// The burn distance of cell (i, j) of query slice k at position z: none when
// the cell takes no part (a port cell farther than two cells from propellant).
std::optional<double> cell_burn_distance(const GrainRaster& r, size_t i, size_t j, size_t k, double z,
                                         ScanCache* cache = nullptr);

// What cell_burn_distances keeps between calls, so that a worker does not
// allocate per row.
struct BurnDistanceWork {
    std::vector<BoundarySearch> searches;
    std::vector<double> found, sign;
    std::vector<size_t> first, count;
};

// cell_burn_distance of many cells of query slice k at position z, listed by
// their index i + nx·j in the plane, into out (NaN where a cell takes no
// part): the same numbers, with the cells' boundary searches refined side by
// side.
void cell_burn_distances(const GrainRaster& r, size_t k, double z, const std::vector<size_t>& cells,
                         ScanCache& cache, BurnDistanceWork& work, double* out);

// The burn field's signed distance of cell c: positive outside the port,
// negative inside it, ±1e10 where no port or no propellant exists.
float signed_cell_distance(const GrainRaster& r, size_t c, ScanCache* cache = nullptr);

}  // namespace ketterly
