#pragma once
// The page's commands of the case link: the list of the case program's
// cases, the check of the design against its case, and the sharing of the
// design's loads with the case program.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "case_link/case_loads.hpp"
#include "command/command_row.hpp"
#include "design/motor.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> case_link_command_rows();

CommandAnswer cases_list_command(const CommandCall& call);
CommandAnswer check_case_command(const CommandCall& call);
CommandAnswer write_case_loads_command(const CommandCall& call);

// The case-loads file written: its path, or the failure's sentence. The
// CaseLoads folder is made when missing.
Result<std::filesystem::path> write_case_loads_file(const CaseLoadsInputs& inputs, const Motor& motor,
                                                    const std::filesystem::path& folder, std::string_view generator);

struct CaseLoadsWritten {
    std::string path;  // page text of the case-loads file
    ErosiveStatus erosive_status;
    std::optional<ErosiveRun> erosive_run;
    std::optional<std::string> memory_error;
};

// Tests play a save landing while the erosive run is being kept.
struct KeepRunHooks {
    std::function<void()> before_write;
};

// The whole of write_case_loads: none for a design never saved.
Result<std::optional<CaseLoadsWritten>> write_case_loads(const AppHandle& app, const Motor& motor,
                                                         const std::optional<std::string>& path,
                                                         const KeepRunHooks& hooks = {});

std::string write_case_loads_answer(const CaseLoadsWritten& written);

}  // namespace ketterly
