#pragma once
// The page's `export_file` command: a design written as a file of another
// kind. The design is validated and simulated, the content built (before the
// save dialog wherever it can be refused or takes long), the user asked where
// to save it, and the file written atomically.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_row.hpp"
#include "design/motor.hpp"
#include "json/json.hpp"
#include "prediction/prediction_request.hpp"
#include "support/result.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> export_command_rows();

// The `options` argument; every member may be missing.
struct ExportOptions {
    std::string curve;            // "eng": "erosive" asks for the erosive prediction
    std::string what;             // "stl", "step": "grain" exports grains, else mandrels
    std::string unit;             // "stl", "step": "in" writes inches, else millimetres
    double handle = 0.0;          // mandrel handle, m
    std::optional<Live> erosive;  // "eng": the page's erosive prediction request
};

// The JSON reader's description of a fault, or the options.
Result<ExportOptions> read_export_options(const Json& value);

struct ExportResult {
    std::string path;                   // as the page shows it
    std::vector<std::string> warnings;  // in the order they arose
};

// The whole export; none when the user cancelled the dialog. The warnings
// give their quantities in `units`, the page's choice.
Result<std::optional<ExportResult>> run_export(const Motor& motor, std::string_view kind, const ExportOptions& options,
                                               const AppHandle& app, UnitSystem units = UnitSystem::si);

// Writes a file of the export atomically: "Could not save the file: <why>".
Status save_text_file(const std::filesystem::path& path, std::string_view content);

// Where a part of a multi-part STL goes: "<chosen path without extension> -
// <label made safe>.stl", beside the chosen file.
std::filesystem::path part_file_path(const std::filesystem::path& chosen, std::string_view label);

OrderedJson write_export_result(const ExportResult& result);

// The commands: null, {"path","warnings"} or the sentence; and the plan of
// one grain's mandrel.
CommandAnswer export_file_command(const CommandCall& call);
CommandAnswer mandrel_plan_command(const CommandCall& call);

}  // namespace ketterly
