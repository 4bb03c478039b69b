#pragma once
// Checks the mesh tests share: closedness, winding and enclosed volume.
#include <cstdint>
#include <algorithm>
#include <cstddef>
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

// The checks are the fuzzers' oracle, not code under test: their branches
// would only feed the fuzzer noise, at a cost that dwarfed the meshing.
#if defined(__clang__)
#define KETTERLY_CHECK_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define KETTERLY_CHECK_UNTRACED
#endif

// Each edge of the mesh keyed by its lower and higher vertex, with the
// direction in the lowest bit, in ascending order; false when an index lies
// beyond the vertices. The keys are bucketed on the lower vertex and each
// vertex's few edges sorted in place, which keeps this linear.
KETTERLY_CHECK_UNTRACED inline bool sorted_edge_keys(const Mesh& m, std::vector<uint64_t>& keys) {
    const size_t vertices = m.vertex_count(), edges = m.indices.size() / 3 * 3;
    const uint32_t* index = m.indices.data();
    std::vector<size_t> start(vertices + 1, 0);
    for (size_t e = 0; e < edges; ++e) {
        if (index[e] >= vertices) return false;
        const size_t b = index[e % 3 == 2 ? e - 2 : e + 1];
        ++start[std::min<size_t>(index[e], b) + 1];
    }
    for (size_t v = 0; v < vertices; ++v) start[v + 1] += start[v];
    keys.assign(edges, 0);
    uint64_t* key = keys.data();
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t e = 0; e < edges; ++e) {
        const uint64_t a = index[e], b = index[e % 3 == 2 ? e - 2 : e + 1];
        key[next[std::min(a, b)]++] = std::min(a, b) << 33 | std::max(a, b) << 1 | uint64_t{a > b};
    }
    for (size_t v = 0; v < vertices; ++v) {
        for (size_t i = start[v] + 1; i < start[v + 1]; ++i) {
            const uint64_t k = key[i];
            size_t j = i;
            for (; j > start[v] && key[j - 1] > k; --j) key[j] = key[j - 1];
            key[j] = k;
        }
    }
    return true;
}

// Where sorted edge keys first fail to come in twin pairs (low-to-high, then
// high-to-low), or their count when they all do. An edge from a vertex to
// itself is its own twin.
KETTERLY_CHECK_UNTRACED inline size_t first_unpaired_edge(const std::vector<uint64_t>& keys) {
    const uint64_t* key = keys.data();
    const size_t n = keys.size();
    size_t i = 0;
    while (i < n) {
        if (key[i] >> 33 == (key[i] >> 1 & 0x7fffffffu)) {
            if (i + 1 < n && key[i + 1] == key[i]) return i;
            i += 1;
        } else {
            if ((key[i] & 1) || i + 1 == n || key[i + 1] != (key[i] | 1)) return i;
            i += 2;
        }
    }
    return n;
}

// Empty when every edge is used exactly once in each direction (a closed
// surface, consistently wound), else a description of the first fault.
inline std::string closed_surface_fault(const Mesh& m) {
    if (m.vertex_count() >= uint64_t{1} << 31) return "too many vertices to check";
    std::vector<uint64_t> keys;
    if (!sorted_edge_keys(m, keys)) return "index beyond the vertices";
    const size_t i = first_unpaired_edge(keys);
    if (i == keys.size()) return "";
    const uint64_t lo = keys[i] >> 33, hi = keys[i] >> 1 & 0x7fffffffu;
    const bool downward = keys[i] & 1;
    const std::string name = std::to_string(downward ? hi : lo) + "-" + std::to_string(downward ? lo : hi);
    const bool twice = (i > 0 && keys[i - 1] == keys[i]) || (i + 1 < keys.size() && keys[i + 1] == keys[i]);
    return "edge " + name + (twice ? " used twice the same way" : " has no twin");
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
