#include "meshes/preview_meshes.hpp"

#include <charconv>
#include <cstdio>
#include <optional>

#include "ballistics/sim_result.hpp"
#include "json/write.hpp"
#include "meshes/grain_mesh.hpp"
#include "meshes/mandrel.hpp"
#include "meshes/mesh_parts.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

// Moves a mesh along the axis; only z changes, rounded once from the 64-bit sum.
void shift_along_axis(Mesh& mesh, double offset) {
    for (size_t i = 2; i < mesh.positions.size(); i += 3) {
        mesh.positions[i] = static_cast<float>(static_cast<double>(mesh.positions[i]) + offset);
    }
}

void append_index_list(std::string& out, const std::vector<uint32_t>& indices) {
    out += "\"indices\":[";
    char buf[16];
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i > 0) out += ',';
        const auto end = std::to_chars(buf, buf + sizeof buf, indices[i]).ptr;
        out.append(buf, end);
    }
    out += ']';
}

// Far beyond any real grain (a long tapered star needs some 20 000), yet
// small enough that the answer stays a few tens of megabytes.
constexpr double kMaxPreviewVertices = 250000;
// The whole stack: ten such grains and more, still a reply of well under a
// hundred megabytes built in a second or two. Triangles follow the points
// (about two a point), so the points bound both.
constexpr double kMaxMotorPreviewVertices = 500000;

std::string whole_number_text(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
}

std::optional<std::string> too_detailed(const Motor& motor) {
    double total = 0.0;
    for (size_t i = 0; i < motor.grains.size(); ++i) {
        const double bound = grain_mesh_vertex_bound(motor.grains[i], false);
        if (bound > kMaxPreviewVertices) {
            return "Grain " + std::to_string(i + 1) + " is too detailed to draw in the 3D view: it could need up to " +
                   whole_number_text(bound) + " mesh points, and the view draws at most " +
                   whole_number_text(kMaxPreviewVertices) + ". Check its number of sections and of star points or fins.";
        }
        total += bound;
    }
    if (total > kMaxMotorPreviewVertices) {
        return "The motor is too detailed to draw in the 3D view: its grains together could need up to " +
               whole_number_text(total) + " mesh points, and the view draws at most " +
               whole_number_text(kMaxMotorPreviewVertices) + " for the whole motor. Check its number of grains, " +
               "and of their sections and star points or fins.";
    }
    return std::nullopt;
}

}  // namespace

Result<MeshPreview> preview_meshes_body(const Motor& motor, const std::string& mode) {
    if (auto problem = validate_motor(motor)) return fail(*problem);
    if (auto problem = too_detailed(motor)) return fail(*problem);
    MeshPreview preview;
    const bool mandrels = mode == kMandrelMode;
    const bool numbered = motor.grains.size() >= 2;
    double offset = 0.0;
    for (size_t i = 0; i < motor.grains.size(); ++i) {
        const Grain& grain = motor.grains[i];
        if (mandrels) {
            MandrelPlan plan = mesh_mandrel(grain, 0.0, false);
            for (MandrelPiece& piece : plan.pieces) {
                shift_along_axis(piece.mesh, offset);
                preview.meshes.push_back(std::move(piece.mesh));
            }
            preview.notes.push_back(numbered ? "Grain " + std::to_string(i + 1) + ": " + plan.note : plan.note);
        } else {
            const TaggedMesh mesh = mesh_grain(grain, offset, false);
            preview.meshes.push_back(extract_mesh_part(mesh, mesh.tags, kBurningTag));
            preview.meshes.push_back(extract_mesh_part(mesh, mesh.tags, kNonBurningTag));
        }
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
