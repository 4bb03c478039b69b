#pragma once
// The grain stack of a reference design at one grain outside diameter: the
// core scales with the diameter, each segment is (3D + d)/2 long, and every
// core and both faces of every segment burn.
#include <cstdint>

namespace ketterly {

struct ReferenceGeometry {
    unsigned segments = 0;
    double core_d = 0.0;       // m
    double seg_len = 0.0;      // m
    double face = 0.0;         // one end face, m²
    double ab = 0.0;           // initial burning area, m²
    double ab_up = 0.0;        // less the last aft face, which feeds the plenum directly, m²
    double total_len = 0.0;    // segments and gaps, m
    double port_area = 0.0;    // m²
};

// `core_d_ref` is the design's core at the reference outside diameter 0.05 m.
ReferenceGeometry reference_geometry(double core_d_ref, unsigned segments, double grain_od, double segment_gap);

}  // namespace ketterly
