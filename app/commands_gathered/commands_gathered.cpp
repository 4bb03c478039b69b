// The command table's rows, gathered from every subsystem: the one place that
// names them all, above the router, so that the router names none of them.
#include "case_link/case_link_commands.hpp"
#include "case_requests/case_request_commands.hpp"
#include "erosive/input_commands.hpp"
#include "export/export_file.hpp"
#include "family/registry_commands.hpp"
#include "firings/firings_commands.hpp"
#include "fitting/fitting_commands.hpp"
#include "flight_export/flight_commands.hpp"
#include "library/library_commands.hpp"
#include "ombrant/ombrant_commands.hpp"
#include "prediction/prediction_commands.hpp"
#include "propellant_library/propellant_library_commands.hpp"
#include "reference/reference_commands.hpp"
#include "research/research_commands.hpp"
#include "router/command_table.hpp"
#include "shell/shell_commands.hpp"
#include "simulation/simulation_commands.hpp"
#include "studies/study_commands.hpp"
#include "update/update_commands.hpp"

namespace ketterly {

// Calls each subsystem's row function in turn and joins the results into one table. Rows keep the
// order of the list below, and within a subsystem the order it gave them. Names are not compared
// here, so two rows with the same name would both be kept.
std::vector<CommandEntry> gathered_command_rows() {
    std::vector<CommandEntry> rows;
    // A subsystem's commands enter the table only through this list; including its header is not
    // enough. The entries are deduced as one function pointer type, so every row function must
    // have the same signature.
    for (auto subsystem_rows : {case_link_command_rows, case_requests_command_rows, erosive_command_rows,
                                export_command_rows, family_command_rows, firings_command_rows, fitting_command_rows,
                                flight_export_command_rows, library_command_rows, ombrant_command_rows,
                                prediction_command_rows, propellant_library_command_rows, reference_command_rows,
                                research_command_rows, shell_command_rows, simulation_command_rows,
                                studies_command_rows, update_command_rows}) {
        // Moving a row hands over its argument vector instead of copying it.
        for (auto& row : subsystem_rows()) rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace ketterly
