#pragma once
// Removing a design from the library and finding a library design by id.
#include <optional>
#include <string>

#include "context/app_context.hpp"
#include "flight_export/written_flight_motor.hpp"  // flight_motor_path
#include "support/result.hpp"

namespace ketterly {

// Deletes <Motors>/<file> (`file` as the page sends it) and, when no other library design carries its id,
// its case loads and its flight motor; rewrites the index. Answers what is
// left for the user to do, or none.
Result<std::optional<std::string>> remove_library_design(const AppHandle& app, const std::string& file);

// The path of the newest library design carrying `id` as page text, or none.
Result<std::optional<std::string>> find_design_for_link(const AppHandle& app, const std::string& id);

// Removes what saves left behind when the program ended in the middle of one
// (their temporary files) in the folders Ketterly writes: Motors,
// Propellants, Predictions, Test plans, Thrust Curves/Ketterly and Ombrant's
// inbox; completes the sent copies of suggestions cut short and settles
// Ketterly's own inbox (exchange::settle_own_inbox); run once at start-up.
void sweep_cut_short_saves(const AppHandle& app);

}  // namespace ketterly
