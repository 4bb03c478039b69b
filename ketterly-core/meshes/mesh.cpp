/*
 * Joins vertex rings into walls by adding indices only, and slides finished meshes along z by
 * changing positions only.
 */
#include "meshes/mesh.hpp"

namespace ketterly {

void stitch_rings(Mesh& mesh, uint32_t ring_a, uint32_t ring_b, uint32_t n, bool flip) {
    for (uint32_t i = 0; i < n; ++i) {
        // The last point wraps to the first: with n = 4, i = 3 pairs with 0.
        const uint32_t j = i + 1 == n ? 0 : i + 1;
        const uint32_t a0 = ring_a + i, a1 = ring_a + j, b0 = ring_b + i, b1 = ring_b + j;
        // Both branches cut the quad along a0-b1; only the winding differs.
        if (flip) {
            push_triangle(mesh, a0, b1, a1);
            push_triangle(mesh, a0, b0, b1);
        } else {
            push_triangle(mesh, a0, a1, b1);
            push_triangle(mesh, a0, b1, b0);
        }
    }
}

void shift_along_axis(Mesh& mesh, double offset) {
    for (size_t i = 2; i < mesh.positions.size(); i += 3) {
        mesh.positions[i] = static_cast<float>(static_cast<double>(mesh.positions[i]) + offset);
    }
}

}  // namespace ketterly
