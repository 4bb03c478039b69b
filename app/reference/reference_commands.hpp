#pragma once
// The commands around the built-in reference test motors: their summaries,
// the registry document's text and the user's hardware profile, and the
// sized motor with its build sheet, motor design and test plans.
#include <filesystem>
#include <optional>

#include "command/command_row.hpp"
#include "reference/hardware.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> reference_command_rows();

CommandAnswer reference_designs_command(const CommandCall& call);
CommandAnswer reference_document_command(const CommandCall& call);
CommandAnswer reference_hardware_command(const CommandCall& call);
// Answered by the router itself.
CommandAnswer reference_hardware_default_query(const CommandCall& call);
CommandAnswer reference_hardware_save_query(const CommandCall& call);

// The commands that size a reference motor for the propellant and request
// they are given, on the blocking pool.
CommandAnswer reference_instance_command(const CommandCall& call);
CommandAnswer reference_build_sheet_command(const CommandCall& call);
CommandAnswer reference_as_motor_command(const CommandCall& call);
CommandAnswer reference_test_plan_command(const CommandCall& call);
CommandAnswer save_test_plans_command(const CommandCall& call);

// reference-hardware.json in the program's data folder; none when that folder
// cannot be told.
std::optional<std::filesystem::path> hardware_profile_path();

// Writes the profile's document atomically; the placeholder is never stored:
// saving it removes the document (a missing one is no failure).
Status save_reference_hardware(const std::filesystem::path& path, const Hardware& hardware);

}  // namespace ketterly
