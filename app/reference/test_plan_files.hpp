#pragma once
// Filing test plans for the static-test program in Documents/Brennock/Test
// plans: every plan of a save is built, then written beside its target, and
// only then do the plans take their places, so that a refusal leaves the
// folder as it was.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "reference/sizing.hpp"
#include "reference/test_plan.hpp"
#include "support/result.hpp"

namespace ketterly {

// Campaign, design and nozzle, each trimmed and cleaned of the characters no
// file name may hold (separators, reserved and control characters, and the
// invisible format characters), joined by spaces, with ".json"; "Test
// plan.json" when nothing is left. A long campaign is cut short.
std::string test_plan_file_name(const TestPlan& plan);

// The plans of every nozzle of the sized motor, in order; the first refusal
// is the answer, and no plan of it is made. A refusal words its numbers in `units`.
Result<std::vector<TestPlan>> test_plans_for_nozzles(const Propellant& propellant, const InstanceRequest& request,
                                                    std::string_view campaign, UnitSystem units = UnitSystem::si);

// Moves a staged file onto its target; tests put failures here.
using PlanRename = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;
PlanRename system_plan_rename();

// Writes the plans into `folder` (created when missing) and answers their
// paths in order. Nothing is replaced while any plan can still be refused: a
// file of the same name that holds another campaign's plan, or that is no
// plan this program reads, is left alone and the save refused; every plan is
// staged beside its target first. Should a move fail part-way, the answer
// says which plans were saved.
Result<std::vector<std::filesystem::path>> save_test_plan_files(const std::filesystem::path& folder,
                                                                const std::vector<TestPlan>& plans,
                                                                const PlanRename& rename = system_plan_rename());

}  // namespace ketterly
