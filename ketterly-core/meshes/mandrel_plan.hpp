#pragma once
// The body of the `mandrel_plan` command: how one grain's mandrel comes out
// of the cast grain, at preview detail and without a handle, the meshes left
// out of the answer.
#include <cstdint>
#include <string>
#include <vector>

#include "design/grain.hpp"
#include "meshes/mandrel.hpp"
#include "support/result.hpp"

namespace ketterly {

// Compact JSON {"pieces":[[from,to,"forward"|"aft"],...],"extractable":b,"note":"..."},
// extents in metres in the grain's own frame.
std::string mandrel_plan_json_text(const MandrelPlan& plan);

// The plan of grains[index]: "No such grain." past the end; the grain's own
// validation message (the other grains are not looked at); the 3D view's
// refusal of a grain too detailed to mesh.
Result<std::string> mandrel_plan_body(const std::vector<Grain>& grains, std::uint64_t index);

}  // namespace ketterly
