#include "export/mesh_export.hpp"

#include <cmath>
#include <optional>

#include "export/export_tables.hpp"
#include "meshes/grain_mesh.hpp"
#include "meshes/mandrel.hpp"
#include "meshes/mesh_parts.hpp"

namespace ketterly {

namespace {

// A tapered finocyl half a metre long at export detail needs some 320 000
// points; the motor's limit keeps a STEP text of it all within a few hundred
// megabytes.
constexpr MeshBudget kExportBudget{true, 1000000, 1500000, "export", "an export holds"};

std::string handle_refusal(double handle, UnitSystem units) {
    std::string text = "The mandrel handle is ";
    // A length past a million kilometres is named by its excess alone.
    if (handle * 1000.0 < 1e12) {
        text += length_words(handle, 0, units) + " long";
    } else {
        text += "far too long";
    }
    return text + "; Ketterly adds handles of at most " + length_words(kMaxMandrelHandle, 0, units) + ".";
}

std::string piece_suffix(size_t k, size_t m, bool aft) {
    if (m <= 1) return "";
    return " piece " + std::to_string(k) + (aft ? " (out the nozzle end)" : " (out the head end)");
}

}  // namespace

MeshBody mesh_body(std::string_view what) { return what == "grain" ? MeshBody::grains : MeshBody::mandrels; }

std::string_view mesh_body_word(MeshBody body) { return body == MeshBody::grains ? "grains" : "mandrel"; }

MeshUnit mesh_unit(std::string_view unit) {
    return unit == "in" ? MeshUnit{kInchesPerMetre, true} : MeshUnit{1000.0, false};
}

Result<MeshExport> collect_export_parts(const Motor& motor, MeshBody body, double handle, UnitSystem units) {
    const bool mandrels = body == MeshBody::mandrels;
    // A negative handle, or none at all, adds nothing.
    const double h = handle > 0 ? handle : 0.0;
    if (mandrels && !(h <= kMaxMandrelHandle)) return fail(handle_refusal(h, units));
    if (auto problem = mesh_budget_refusal(motor.grains, kExportBudget)) return fail(*problem);

    MeshExport out;
    const size_t n = motor.grains.size();
    double z0 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Grain& grain = motor.grains[i];
        const std::string number = std::to_string(i + 1);
        if (!mandrels) {
            TaggedMesh mesh = mesh_grain(grain, z0, true);
            out.parts.push_back({n == 1 ? "Grain" : "Grain " + number,
                                 Mesh{std::move(mesh.positions), std::move(mesh.indices)}});
        } else {
            MandrelPlan plan = mesh_mandrel(grain, h, true, units);
            if (plan.pieces.empty() || !plan.extractable) {
                out.notes.push_back(n == 1 ? plan.note : "Grain " + number + ": " + plan.note);
            }
            const size_t m = plan.pieces.size();
            for (size_t k = 0; k < m; ++k) {
                MandrelPiece& piece = plan.pieces[k];
                // A slot split at its first or last station leaves an empty side.
                if (piece.mesh.indices.empty()) continue;
                shift_along_axis(piece.mesh, z0);
                const std::string suffix = piece_suffix(k + 1, m, piece.aft);
                out.parts.push_back({n == 1 ? "Mandrel" + suffix : "Mandrel " + number + suffix, std::move(piece.mesh)});
            }
        }
        z0 += grain.length;
    }
    if (mandrels && out.parts.empty()) return fail("There is no mandrel to export (end burners need none).");
    return out;
}

}  // namespace ketterly
