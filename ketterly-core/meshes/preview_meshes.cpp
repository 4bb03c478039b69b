/*
 * Builds the 3-D preview of a motor and writes it as JSON. preview_meshes_command runs
 * preview_meshes_body and, if that succeeds, passes its result to mesh_preview_json_text. The body
 * refuses an invalid or too detailed design before it builds any mesh, then walks the grains in
 * order with a running offset along the axis.
 */
#include "meshes/preview_meshes.hpp"

#include <charconv>

#include "ballistics/sim_result.hpp"
#include "json/write.hpp"
#include "meshes/grain_mesh.hpp"
#include "meshes/mandrel.hpp"
#include "meshes/mesh_parts.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

void append_index_list(std::string& out, const std::vector<uint32_t>& indices) {
    out += "\"indices\":[";
    // The largest index, 4294967295, has ten digits, so to_chars cannot run out of room and its
    // error code is not looked at.
    char buf[16];
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i > 0) out += ',';
        const auto end = std::to_chars(buf, buf + sizeof buf, indices[i]).ptr;
        out.append(buf, end);
    }
    out += ']';
}

}  // namespace

Result<MeshPreview> preview_meshes_body(const Motor& motor, const std::string& mode) {
    if (auto problem = validate_motor(motor)) return fail(*problem);
    if (auto problem = mesh_budget_refusal(motor.grains, kPreviewMeshBudget)) return fail(*problem);
    MeshPreview preview;
    const bool mandrels = mode == kMandrelMode;
    const bool numbered = motor.grains.size() >= 2;
    // The summed length of the grains already passed, which is where the next one starts.
    double offset = 0.0;
    for (size_t i = 0; i < motor.grains.size(); ++i) {
        const Grain& grain = motor.grains[i];
        if (mandrels) {
            MandrelPlan plan = mesh_mandrel(grain, 0.0, false);
            for (MandrelPiece& piece : plan.pieces) {
                // The mandrel is meshed at offset zero and moved afterwards, while mesh_grain
                // below takes the offset itself.
                shift_along_axis(piece.mesh, offset);
                preview.meshes.push_back(std::move(piece.mesh));
            }
            // Added even when the plan has no pieces, so notes match grains one to one although
            // meshes may not.
            preview.notes.push_back(numbered ? "Grain " + std::to_string(i + 1) + ": " + plan.note : plan.note);
        } else {
            const TaggedMesh mesh = mesh_grain(grain, offset, false);
            // Both parts are added even if one is empty, which keeps grain i at meshes 2i and 2i +
            // 1.
            preview.meshes.push_back(extract_mesh_part(mesh, mesh.tags, kBurningTag));
            preview.meshes.push_back(extract_mesh_part(mesh, mesh.tags, kNonBurningTag));
        }
        // Advances in both modes, also past a grain that gave no mandrel piece.
        offset += grain.length;
    }
    return preview;
}

std::string mesh_preview_json_text(const MeshPreview& preview) {
    size_t numbers = 0;
    for (const Mesh& m : preview.meshes) numbers += m.positions.size() + m.indices.size();
    std::string out;
    out.reserve(64 + 12 * numbers);  // about a dozen bytes a number
    out += "{\"meshes\":[";
    for (size_t i = 0; i < preview.meshes.size(); ++i) {
        if (i > 0) out += ',';
        out += '{';
        append_f32_list_field(out, "positions", preview.meshes[i].positions);
        out += ',';
        append_index_list(out, preview.meshes[i].indices);
        out += '}';
    }
    out += "],\"notes\":[";
    for (size_t i = 0; i < preview.notes.size(); ++i) {
        if (i > 0) out += ',';
        append_json_string(out, preview.notes[i]);
    }
    out += "]}";
    return out;
}

Result<std::string> preview_meshes_command(const Motor& motor, const std::string& mode) {
    auto preview = preview_meshes_body(motor, mode);
    if (!preview) return fail(preview.error());
    return mesh_preview_json_text(*preview);
}

}  // namespace ketterly
