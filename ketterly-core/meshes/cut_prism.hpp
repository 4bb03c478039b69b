#pragma once
// D-grain and C-slot cores as prisms: the port is not a shape of revolution,
// so the grain (or, on the port side, its mandrel) is meshed as one closed
// cross-section outline per axial station, joined by side strips and closed by
// end caps. The flat or slot lies on the +x side.
#include <cstdint>
#include <utility>
#include <vector>

#include "design/grain.hpp"
#include "meshes/mesh.hpp"

namespace ketterly {

// True for a D-grain or C-slot grain (its first section names the kind), which
// is meshed, and its mandrel planned, as a prism.
bool meshed_as_prism(const Grain& grain);

struct CutStation {
    double z = 0.0;           // from the grain's head-end face, m
    double offset = 0.0;      // x of the D grain's flat or the C-slot's bottom, m
    double half_width = 0.0;  // half the slot's width, m (unused by a D grain)
};

// The stations between two axial positions, in axial order; the first at
// exactly z_start and the last at exactly z_end. Empty when z_start >= z_end.
std::vector<CutStation> cut_profile(const std::vector<Section>& sections, double z_start, double z_end);

// The closed, counter-clockwise cross-section outline: the propellant's, or
// with port_side the port's. Its first arc_segments + 1 points lie on the outer
// circle.
std::vector<std::pair<double, double>> cut_outline(double outer_radius, double offset, bool c_slot, double half_width,
                                                   bool port_side, bool for_export);

// The prism through the stations, placed at axial_offset. Side triangles on
// the outer arc are tagged non-burning, the flat or slot burning; the caps take
// head_tag and nozzle_tag. Fewer than two stations give an empty mesh.
TaggedMesh mesh_cut_profile(double outer_radius, const std::vector<CutStation>& stations, bool c_slot,
                            double axial_offset, bool port_side, bool for_export, uint8_t head_tag,
                            uint8_t nozzle_tag);

}  // namespace ketterly
