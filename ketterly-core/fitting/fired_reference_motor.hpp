#pragma once
// The motor of a firing made on a reference design: built from the test plan
// the test-stand program published beside the firing, or, without a usable
// plan, the reference design sized again for the propellant and the hardware
// profile on screen.
#include <filesystem>
#include <string>
#include <vector>

#include "design/motor.hpp"
#include "erosive/model_inputs.hpp"
#include "reference/hardware.hpp"
#include "reference/reference_designs.hpp"
#include "reference/test_plan.hpp"
#include "support/result.hpp"

namespace ketterly {

// The plan files looked for in a firing folder, in this order.
inline constexpr const char* kFiringPlanFiles[] = {"test-plan.json", "plan.json"};

// What the firing folder holds of a plan: none (none too without a folder, an
// empty path), one that reads, or the reason the first one present cannot be
// used.
struct FiringPlan {
    std::optional<TestPlan> plan;
    std::optional<std::string> unusable;
};
FiringPlan find_firing_plan(const std::filesystem::path& firing_folder);

// The motor a plan describes, or why it cannot be built.
Result<Motor> motor_from_plan(const TestPlan& plan, const Propellant& propellant);

// The motor of a reference firing labelled `label`, with its notes.
Result<Motor> fired_reference_motor(const std::string& label, const ReferenceDesign& design,
                                    const std::filesystem::path& firing_folder, const Propellant& propellant,
                                    const Hardware& hardware, const ModelInputs& inputs,
                                    std::vector<std::string>& notes);

}  // namespace ketterly
