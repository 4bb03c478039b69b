/*
 * Answers for one grain of a list as JSON text: the grain is picked by index, validated, checked
 * against the preview budget, meshed, and its plan written out without the meshes.
 */
#include "meshes/mandrel_plan.hpp"

#include "json/write.hpp"
#include "meshes/grain_mesh.hpp"
#include "meshes/preview_meshes.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

std::string mandrel_plan_json_text(const MandrelPlan& plan) {
    std::string out = "{\"pieces\":[";
    for (size_t i = 0; i < plan.pieces.size(); ++i) {
        const MandrelPiece& p = plan.pieces[i];
        if (i > 0) out += ',';
        out += '[';
        append_json_number(out, p.from);
        out += ',';
        append_json_number(out, p.to);
        out += p.aft ? ",\"aft\"]" : ",\"forward\"]";
    }
    out += "],\"extractable\":";
    out += plan.extractable ? "true" : "false";
    out += ",\"note\":";
    append_json_string(out, plan.note);
    out += '}';
    return out;
}

Result<std::string> mandrel_plan_body(const std::vector<Grain>& grains, std::uint64_t index) {
    if (index >= grains.size()) return fail("No such grain.");
    const Grain& grain = grains[index];
    if (auto problem = validate_grain(grain)) return fail(*problem);
    // The budget is given a list of this one grain, so detail elsewhere in the design cannot
    // refuse it, and a refusal comes before the cost of meshing.
    if (auto problem = mesh_budget_refusal({grain}, kPreviewMeshBudget)) return fail(*problem);
    return mandrel_plan_json_text(mesh_mandrel(grain, 0.0, false));
}

}  // namespace ketterly
