#pragma once
// The burn map: a motor's grain stack cut into thin axial slices, each with a
// table of the cumulative propellant volume burned as the web distance grows
// in equal steps. Burning area, port area and port perimeter at any web are
// read from it without touching the geometry again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "design/grain.hpp"
#include "design/limits.hpp"
#include "support/cancel_token.hpp"
#include "support/result.hpp"

namespace ketterly {

// Which rule gives a slice's wetted port perimeter.
enum class PerimeterKind : uint64_t { axisymmetric = 0, flat = 1, slot = 2, general_core = 3 };

struct BurnSlice {
    PerimeterKind perimeter_kind = PerimeterKind::axisymmetric;
    double outer_radius = 0.0;       // m, OD/2 of the grain (flat and slot slices)
    double shape_param = 0.0;        // m, D-grain offset (flat) or C-slot width (slot) at the slice centre
    uint64_t grain_index = 0;        // the slice's grain in the motor's grain list
    double z_start = 0.0;            // m, head end of the slice from the head end of the stack
    double slice_length = 0.0;       // m
    double initial_port_area = 0.0;  // m², mean of five samples along the slice
    double propellant_area = 0.0;    // m², π·(OD/2)² − initial_port_area
    uint8_t exposed_faces = 0;       // uninhibited grain end faces lying on this slice

    friend bool operator==(const BurnSlice&, const BurnSlice&) = default;
};

// A burning end face of a grain and the slices it crosses as it burns back,
// from the face inward: it is in the k-th of them while it has burned back
// between k and k + 1 slice lengths.
struct EndFace {
    std::vector<size_t> slices;
    double slice_length = 0.0;  // m
};

struct BurnMap {
    std::vector<BurnSlice> slices;             // head end first
    std::vector<std::vector<double>> tables;   // per slice, cumulative burned volume (m³); all one length
    double web_step = 0.0;                     // m, web distance between table entries
    // Per slice, the part of its table that an end face burns, on the same
    // web steps; empty where no face reaches the slice. A slice burning at
    // its own rate reads the face's part at the face's own web.
    std::vector<std::vector<double>> face_tables;
    std::vector<EndFace> end_faces;
};

// Builds the map of a validated grain stack (every grain has a section,
// lengths and diameters above zero). Refuses a design so fine that the map
// would need more memory or time than any real motor does. The result does
// not depend on the number of threads of the pool. A raised `stop` ends the
// build within a slice's work, failing with kRunStoppedText.
Result<BurnMap> build_burn_map(const std::vector<Grain>& grains, Resolution resolution,
                               const CancelToken* stop = nullptr);

// How many maps this thread has begun to build: lets a test hold a command to
// the one map its design needs.
size_t burn_maps_built_on_this_thread();

// Port area (m²) of slice i once the web has burned back by w.
double port_area_at_web(const BurnMap& map, size_t i, double w);

// Port area (m²) of every slice at its own web `webs[i]`, bit for bit as
// port_area_at_web gives them, into `out` (resized to the slice count).
// Slices sharing one web share the web's position in the tables.
void port_areas_at_webs(const BurnMap& map, const std::vector<double>& webs, std::vector<double>& out);

// Wetted port perimeter (m) of slice i at web w; `area` is
// port_area_at_web(map, i, w).
double port_perimeter_at_web(const BurnMap& map, size_t i, double w, double area);

// The burning area (m²) of slice i between table steps m and m + 1 of the web:
// the slope of its table there, 0 beyond the table.
double burning_area_at_step(const BurnMap& map, size_t i, size_t m);

}  // namespace ketterly
