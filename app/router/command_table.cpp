#include "router/command_table.hpp"

#include <algorithm>

#include "case_link/case_link_commands.hpp"
#include "case_requests/case_request_commands.hpp"
#include "case_requests/case_suggestion_commands.hpp"
#include "erosive/input_commands.hpp"
#include "export/export_file.hpp"
#include "family/registry_commands.hpp"
#include "firings/firings_commands.hpp"
#include "fitting/fitting_commands.hpp"
#include "flight_export/flight_commands.hpp"
#include "library/library_commands.hpp"
#include "ombrant/ombrant_commands.hpp"
#include "prediction/liner_command.hpp"
#include "prediction/prediction_commands.hpp"
#include "propellant_library/propellant_edited_command.hpp"
#include "propellant_library/propellant_library_commands.hpp"
#include "reference/reference_commands.hpp"
#include "research/open_research_result.hpp"
#include "research/research_commands.hpp"
#include "router/router_queries.hpp"
#include "shell/shell_commands.hpp"
#include "simulation/simulation_commands.hpp"
#include "studies/study_commands.hpp"

namespace ketterly {

namespace {

using K = ArgKind;
constexpr auto sync = CommandKind::synchronous;
constexpr auto async = CommandKind::asynchronous;
constexpr auto routed = CommandKind::router;

CommandEntry study_row(std::string_view name, std::vector<ArgSpec> args, CommandHandler handler) {
    return {name, async, std::move(args), handler, false, true};
}

std::vector<CommandEntry> build_table() {
    const ArgSpec motor{"motor", K::design};
    const ArgSpec propellant{"propellant", K::propellant};
    const ArgSpec run{"run", K::erosive_inputs_or_null};
    const ArgSpec hardware_or_null{"hardware", K::object_or_null};
    const ArgSpec traces{"traces", K::list};
    const ArgSpec request{"request", K::record};
    std::vector<CommandEntry> t = {
        {"answer_case_suggestion", async, {{"id", K::text}, motor, {"decisions", K::list}},
         answer_case_suggestion_command},
        {"app_version", routed, {}, app_version_query},
        {"archive_reply", sync, {{"id", K::text}, {"file", K::text_or_null}}, archive_reply_command},
        {"burn_field", async, {motor, {"detail", K::text_or_null}}, burn_field_command_handler},
        study_row("calibrate_erosive", {motor, {"method", K::text}, traces, run, hardware_or_null},
                  calibrate_erosive_command),
        {"case_request_preview", async, {motor}, case_request_preview_command},
        {"case_request_waiting", async, {{"id", K::text}}, case_request_waiting_command},
        {"case_suggestions", async, {motor}, case_suggestions_command},
        {"cases_list", async, {}, cases_list_command},
        {"check_case", sync,
         // Read by the handler, in this order, so that the first faulty argument is the one named.
         {motor, {"interface", K::record}, {"unread", K::any_or_null}, {"peakPressure", K::any_or_null},
          {"erosive", K::any_or_null}, {"throatD", K::any_or_null}, {"throatDEnd", K::any_or_null}},
         check_case_command},
        {"check_update", async, {}, nullptr, true},
        {"compare_models", async, {motor, run}, compare_models_command},
        {"cross_section", async, {motor, {"grain", K::integer}, {"z", K::number}, {"n", K::integer}},
         cross_section_command_handler},
        {"design_for_link", async, {{"id", K::text}}, design_for_link_command},
        {"designs_list", async, {}, designs_list_command},
        {"designs_remove", async, {{"file", K::text}}, designs_remove_command},
        {"erosive_fields", sync, {}, erosive_fields_command},
        {"erosive_inputs", sync, {propellant, {"method", K::text}, run}, erosive_inputs_command},
        {"erosive_inputs_all", sync, {propellant, run}, erosive_inputs_all_command},
        {"erosive_methods", sync, {}, erosive_methods_command},
        {"export_file", async, {motor, {"kind", K::text}, {"options", K::record}}, export_file_command},
        {"export_prediction", async,
         {motor, {"method", K::text}, {"overrides", K::object_or_null}, {"points", K::any_or_null}, run},
         export_prediction_command},
        {"export_skarrow", async,
         {motor, {"curve", K::text}, {"erosive", K::object_or_null}, {"path", K::text_or_null}, {"to", K::text}},
         export_skarrow_command},
        {"file_case_suggestion", async, {{"file", K::text}}, file_case_suggestion_command},
        {"firings_list", async, {}, firings_list_command},
        study_row("fit_erosive", {motor, {"method", K::text}, traces, run, hardware_or_null}, calibrate_erosive_command),
        {"flight_state", async, {motor, {"propellantMass", K::number}, {"erosive", K::object_or_null}},
         flight_state_command},
        study_row("flux_taper",
                  {motor, {"grain", K::integer}, {"target", K::number}, {"minCoreD", K::number}, {"points", K::integer}},
                  study_command<flux_taper_call, flux_taper_study>),
        {"install_update", async, {}, nullptr, true},
        {"library_add", async, {propellant}, library_add_command},
        {"library_list", async, {}, library_list_command},
        {"library_remove", async, {{"file", K::text}}, library_remove_command},
        {"liner_exposure", async, {motor}, liner_exposure_command},
        {"load_traces", async, {{"paths", K::texts}}, load_traces_command},
        {"mandrel_plan", async, {motor, {"grain", K::integer}}, mandrel_plan_command},
        {"method_registry_path", sync, {}, method_registry_path_command},
        {"ombrant_presence", sync, {}, ombrant_presence_command},
        {"ombrant_replies", sync, {}, ombrant_replies_command},
        {"open_design", async, {{"path", K::text_or_null}}, open_design_command},
        {"open_flight_folder", sync, {}, open_flight_folder_command},
        {"open_in_ombrant", sync, {{"id", K::text}, {"field", K::text}}, open_in_ombrant_command},
        {"open_propellant", async, {}, open_propellant_command},
        {"open_research_result", async, {}, open_research_result_command},
        {"open_test_traces", async, {}, open_test_traces_command},
        {"predict_erosive", async, {motor, {"method", K::text}, {"overrides", K::object_or_null}, run},
         predict_erosive_command},
        {"preview_meshes", async, {motor, {"mode", K::text}}, preview_meshes_command_handler},
        {"propellant_edited", sync, {propellant}, propellant_edited_command},
        {"propellant_link", async, {propellant}, propellant_link_command},
        {"push_to_ombrant", async,
         // Read by the handler, in this order, so that the first faulty argument is the one named.
         {{"propellant", K::record}, {"values", K::any_or_null}, {"known", K::any_or_null},
          {"recipe", K::any_or_null}, {"reason", K::any_or_null}},
         push_to_ombrant_command},
        {"quit_app", sync, {}, quit_app_command},
        // The reference commands read their arguments after `request` themselves, so that a malformed
        // request is named before a missing nozzle or campaign.
        {"reference_as_motor", async,
         {propellant, request, {"nozzle", K::any_or_null}, {"exitRatio", K::any_or_null}}, reference_as_motor_command},
        {"reference_build_sheet", async, {propellant, request}, reference_build_sheet_command},
        {"reference_designs", sync, {}, reference_designs_command},
        {"reference_document", sync, {}, reference_document_command},
        {"reference_hardware", sync, {}, reference_hardware_command},
        {"reference_hardware_default", routed, {}, reference_hardware_default_query},
        {"reference_hardware_save", routed, {{"hardware", K::record}}, reference_hardware_save_query},
        {"reference_instance", async, {propellant, request}, reference_instance_command},
        {"reference_test_plan", async, {propellant, request, {"nozzle", K::any_or_null}, {"campaign", K::any_or_null}},
         reference_test_plan_command},
        {"registry_paths", sync, {}, registry_paths_command},
        {"research_assess", sync, {motor, {"baseline", K::any_or_null}}, research_assess_command},
        {"research_eligibility", routed, {propellant, {"model", K::text}}, research_eligibility_query},
        {"research_models", sync, {}, research_models_command},
        {"resend_skarrow", async, {motor, {"erosive", K::object_or_null}, {"path", K::text_or_null}},
         resend_skarrow_command},
        {"save_design", async,
         {motor, {"path", K::text_or_null}, {"from", K::text_or_null}, {"summary", K::object_or_null}},
         save_design_command},
        {"save_prediction", async, {motor, {"method", K::text}, {"overrides", K::object_or_null}, run},
         save_prediction_command},
        {"save_propellant", async, {propellant}, save_propellant_command},
        {"save_test_plans", async, {propellant, request, {"campaign", K::any_or_null}}, save_test_plans_command},
        {"send_case_request", async, {motor, {"path", K::text_or_null}, {"wants", K::record}},
         send_case_request_command},
        {"send_results_to_ombrant", async,
         {motor, {"method", K::text}, {"fit", K::any_or_null}, {"validation", K::any_or_null}, traces},
         send_results_to_ombrant_command},
        {"set_dirty", sync, {{"dirty", K::boolean}}, set_dirty_command},
        {"simulate", async, {motor}, simulate_command_handler},
        {"skarrow_accepts", routed, {}, skarrow_accepts_query},
        {"study_cancel", sync, {}, study_cancel_command},
        study_row("study_compare", {request}, study_command<request_arg<read_compare_request>, compare_study>),
        study_row("study_optimize", {request}, study_command<request_arg<read_study_request>, optimize_study>),
        study_row("study_sensitivity", {request},
                  study_command<request_arg<read_sensitivity_request>, sensitivity_study>),
        study_row("study_sweep", {request}, study_command<request_arg<read_study_request>, sweep_study>),
        study_row("study_tradeoff", {request}, study_command<request_arg<read_tradeoff_request>, tradeoff_study>),
        {"take_link", sync, {}, take_link_command},
        {"templates", routed, {}, templates_query},
        study_row("validate_erosive", {motor, traces, {"tolerancePc", K::number_or_null}, run, hardware_or_null},
                  validate_erosive_command),
        {"wendle_state", sync, {}, wendle_state_command},
        {"write_case_loads", async, {motor, {"path", K::text_or_null}}, write_case_loads_command},
    };
    std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return t;
}

}  // namespace

const std::vector<CommandEntry>& command_table() {
    static const std::vector<CommandEntry> table = build_table();
    return table;
}

const CommandEntry* find_command(std::string_view name) {
    const auto& t = command_table();
    auto it = std::lower_bound(t.begin(), t.end(), name, [](const CommandEntry& e, std::string_view n) {
        return e.name < n;
    });
    if (it == t.end() || it->name != name) return nullptr;
    return &*it;
}

std::string not_available_text(std::string_view name) {
    return "The command " + std::string(name) +
           " is not available in this version of Ketterly yet; its work comes with a later version.";
}

}  // namespace ketterly
