#pragma once
// The synchronous commands around the built-in reference test motors that
// need no sizing: their summaries, the registry document's text, and the
// user's hardware profile.
#include <filesystem>
#include <optional>

#include "reference/hardware.hpp"
#include "router/command_table.hpp"

namespace ketterly {

CommandAnswer reference_designs_command(const CommandCall& call);
CommandAnswer reference_document_command(const CommandCall& call);
CommandAnswer reference_hardware_command(const CommandCall& call);
// Answered by the router itself.
CommandAnswer reference_hardware_save_query(const CommandCall& call);

// reference-hardware.json in the program's data folder; none when that folder
// cannot be told.
std::optional<std::filesystem::path> hardware_profile_path();

// Writes the profile's document atomically; the placeholder is never stored:
// saving it removes the document (a missing one is no failure).
Status save_reference_hardware(const std::filesystem::path& path, const Hardware& hardware);

}  // namespace ketterly
