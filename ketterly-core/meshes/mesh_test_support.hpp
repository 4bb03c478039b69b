#pragma once
// Checks the mesh tests share: closedness, winding and enclosed volume.
#include <cstdint>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/grain.hpp"
#include "meshes/mesh.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly::mesh_checks {

inline Section section(CoreShape kind, double length, Dims start, std::optional<Dims> end = std::nullopt,
                       uint32_t count = 0) {
    Section s;
    s.kind = kind;
    s.length = length;
    s.start = start;
    s.end = end;
    s.count = count;
    return s;
}

// A grain of the sections, as long as they are; a head end without a core is
// inhibited, as validation demands.
inline Grain grain(std::vector<Section> sections, double od = 0.054, bool inhibit_top = false,
                   bool inhibit_bottom = false) {
    Grain g;
    g.od = od;
    g.inhibit_top = inhibit_top;
    g.inhibit_bottom = inhibit_bottom;
    for (const Section& s : sections) g.length += s.length;
    g.sections = std::move(sections);
    g.inhibit_top = g.inhibit_top || starts_without_core(g);
    return g;
}

// Empty when every edge is used exactly once in each direction (a closed
// surface, consistently wound), else a description of the first fault.
inline std::string closed_surface_fault(const Mesh& m) {
    std::vector<uint64_t> directed;  // (from << 32) | to
    directed.reserve(m.indices.size());
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const uint64_t a = m.indices[t + k], b = m.indices[t + (k + 1) % 3];
            if (a >= m.vertex_count() || b >= m.vertex_count()) return "index beyond the vertices";
            directed.push_back(a << 32 | b);
        }
    }
    std::sort(directed.begin(), directed.end());
    for (size_t i = 0; i < directed.size(); ++i) {
        const uint64_t e = directed[i], reverse = (e & 0xffffffffu) << 32 | e >> 32;
        const std::string name = std::to_string(e >> 32) + "-" + std::to_string(e & 0xffffffffu);
        if (i + 1 < directed.size() && directed[i + 1] == e) return "edge " + name + " used twice the same way";
        if (!std::binary_search(directed.begin(), directed.end(), reverse)) return "edge " + name + " has no twin";
    }
    return "";
}

// Signed volume enclosed by a closed surface: positive when the triangles face
// outward.
inline double signed_volume(const Mesh& m) {
    double v = 0.0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const float* a = &m.positions[3 * size_t{m.indices[t]}];
        const float* b = &m.positions[3 * size_t{m.indices[t + 1]}];
        const float* c = &m.positions[3 * size_t{m.indices[t + 2]}];
        v += (double{a[0]} * (double{b[1]} * c[2] - double{b[2]} * c[1]) -
              double{a[1]} * (double{b[0]} * c[2] - double{b[2]} * c[0]) +
              double{a[2]} * (double{b[0]} * c[1] - double{b[1]} * c[0])) /
             6.0;
    }
    return v;
}

inline size_t count_tag(const TaggedMesh& m, uint8_t tag) {
    size_t n = 0;
    for (uint8_t t : m.tags) n += t == tag;
    return n;
}

}  // namespace ketterly::mesh_checks
