/*
 * Pins the command table down as the page sees it. Each entry of command_table() is turned into
 * one line of text, and the lines are compared with a written list, so a changed name, kind,
 * argument, flag or position shows up as a readable difference. A second test checks which rows
 * may lack a handler, and that two of the names share one. A command that is added, renamed or
 * given another argument needs its line changed here as well.
 */
#include "router/command_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ketterly {
namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added. Until then such a row prints "?" and fails the comparison.
std::string kind_text(CommandKind kind) {
    switch (kind) {
        case CommandKind::synchronous: return "sync";
        case CommandKind::router: return "router";
        case CommandKind::asynchronous: return "async";
    }
    return "?";
}

// Works like kind_text. The words returned here are the ones used after the colon in the expected
// list, so changing one means changing each line that uses it.
std::string arg_kind_text(ArgKind kind) {
    switch (kind) {
        case ArgKind::design: return "design";
        case ArgKind::propellant: return "propellant";
        case ArgKind::text: return "text";
        case ArgKind::text_or_null: return "text_or_null";
        case ArgKind::number: return "number";
        case ArgKind::number_or_null: return "number_or_null";
        case ArgKind::integer: return "integer";
        case ArgKind::boolean: return "boolean";
        case ArgKind::texts: return "texts";
        case ArgKind::object_or_null: return "object_or_null";
        case ArgKind::erosive_inputs_or_null: return "erosive_inputs_or_null";
        case ArgKind::record: return "record";
        case ArgKind::list: return "list";
        case ArgKind::any_or_null: return "any_or_null";
    }
    return "?";
}

// One line per row: name, kind, each argument as key:kind in reading order,
// then how the work runs when it is not a plain handler.
std::string row_text(const CommandEntry& e) {
    // For cross_section this gives "cross_section async", to which the loop adds " motor:design",
    // " grain:integer", " z:number" and " n:integer".
    std::string line = std::string(e.name) + " " + kind_text(e.kind);
    // The arguments are not sorted: their order decides which one a refusal names when several are
    // wrong, so swapping two of them has to fail the test.
    for (const auto& arg : e.args) line += " " + std::string(arg.key) + ":" + arg_kind_text(arg.kind);
    // This flag sends the body through the router's study share instead of straight to the
    // blocking pool, so losing it would change how the command is scheduled but not its answer.
    if (e.study) line += " study";
    if (e.awaits_updater) line += " updater";
    return line;
}

// The whole table as the page relies on it: every name, in byte order, with
// its kind and the order in which its arguments are read.
TEST(CommandTable, EveryRowInByteOrderOfName) {
    // In byte order '_' comes before the small letters, so case_suggestions stands before
    // cases_list, and a name comes before a longer one that begins with it, as erosive_inputs
    // before erosive_inputs_all. A row split over two literals has no comma between them and needs
    // the blank at the end of the first part; a comma forgotten between two rows would join them
    // into one.
    const std::vector<std::string> expected = {
        "answer_case_suggestion async id:text digest:text motor:design decisions:list",
        "app_version router",
        "archive_reply sync id:text file:text_or_null digest:text_or_null",
        "burn_field async motor:design detail:text_or_null",
        "calibrate_erosive async motor:design method:text traces:list run:erosive_inputs_or_null hardware:object_or_null "
        "units:any_or_null study",
        "can_update router",
        "case_request_preview async motor:design",
        "case_request_waiting async id:text",
        "case_suggestions async motor:design",
        "cases_list async",
        "check_case sync motor:design interface:record unread:any_or_null peakPressure:any_or_null erosive:any_or_null throatD:any_or_null throatDEnd:any_or_null",
        "check_update async updater",
        "compare_models async motor:design run:erosive_inputs_or_null",
        "cross_section async motor:design grain:integer z:number n:integer",
        "design_for_link async id:text",
        "designs_list async",
        "designs_remove async file:text",
        "erosive_fields sync",
        "erosive_inputs sync propellant:propellant method:text run:erosive_inputs_or_null",
        "erosive_inputs_all sync propellant:propellant run:erosive_inputs_or_null",
        "erosive_methods sync",
        "export_file async motor:design kind:text options:record units:any_or_null",
        "export_prediction async motor:design method:text overrides:object_or_null points:any_or_null run:erosive_inputs_or_null",
        "export_skarrow async motor:design curve:text erosive:object_or_null path:text_or_null to:text units:any_or_null",
        "file_case_suggestion async file:text",
        "firings_list async",
        "fit_determinacy sync fit:record units:any_or_null",
        "fit_erosive async motor:design method:text traces:list run:erosive_inputs_or_null hardware:object_or_null "
        "units:any_or_null study",
        "flight_state async motor:design propellantMass:number erosive:object_or_null",
        "flux_taper async motor:design grain:integer target:number minCoreD:number points:integer study",
        "install_update async updater",
        "library_add async propellant:propellant",
        "library_list async",
        "library_remove async file:text",
        "liner_exposure async motor:design",
        "load_traces async paths:texts",
        "mandrel_plan async motor:design grain:integer",
        "method_registry_path sync",
        "ombrant_presence sync",
        "ombrant_replies sync",
        "open_design async path:text_or_null",
        "open_flight_folder sync",
        "open_in_ombrant sync id:text field:text",
        "open_propellant async",
        "open_research_result async",
        "open_test_traces async",
        "predict_erosive async motor:design method:text overrides:object_or_null run:erosive_inputs_or_null",
        "preview_meshes async motor:design mode:text",
        "propellant_edited sync propellant:propellant",
        "propellant_link async propellant:propellant",
        "push_to_ombrant async propellant:record values:any_or_null known:any_or_null recipe:any_or_null reason:any_or_null",
        "quit_app sync",
        "reference_as_motor async propellant:propellant request:record units:any_or_null nozzle:any_or_null "
        "exitRatio:any_or_null",
        "reference_build_sheet async propellant:propellant request:record units:any_or_null",
        "reference_designs sync",
        "reference_document sync",
        "reference_hardware sync",
        "reference_hardware_default router",
        "reference_hardware_save router hardware:record",
        "reference_instance async propellant:propellant request:record units:any_or_null",
        "reference_test_plan async propellant:propellant request:record units:any_or_null nozzle:any_or_null "
        "campaign:any_or_null",
        "registry_paths sync",
        "research_assess sync motor:design baseline:any_or_null",
        "research_eligibility router propellant:propellant model:text",
        "research_models sync",
        "resend_skarrow async motor:design erosive:object_or_null path:text_or_null units:any_or_null",
        "save_design async motor:design path:text_or_null from:text_or_null summary:object_or_null",
        "save_prediction async motor:design method:text overrides:object_or_null run:erosive_inputs_or_null",
        "save_propellant async propellant:propellant",
        "save_test_plans async propellant:propellant request:record units:any_or_null campaign:any_or_null",
        "send_case_request async motor:design path:text_or_null wants:record",
        "send_results_to_ombrant async motor:design method:text fit:any_or_null validation:any_or_null traces:list",
        "set_dirty sync dirty:boolean",
        "simulate async motor:design",
        "skarrow_accepts router",
        "study_cancel sync",
        "study_compare async request:record study",
        "study_optimize async request:record study",
        "study_sensitivity async request:record study",
        "study_sweep async request:record study",
        "study_tradeoff async request:record study",
        "take_link sync",
        "templates router",
        "validate_erosive async motor:design traces:list tolerancePc:number_or_null run:erosive_inputs_or_null hardware:object_or_null study",
        "wendle_state sync",
        "write_case_loads async motor:design path:text_or_null",
    };
    // The rows are taken in the order the table gives them. Sorting them here would hide a table
    // that is out of order. A name entered twice gives one line too many and fails as well.
    std::vector<std::string> rows;
    for (const auto& e : command_table()) rows.push_back(row_text(e));
    EXPECT_EQ(rows, expected);
}

// Rows that await the updater are run through the update functions of the AppHandle, so they carry
// no handler; in the list above these are check_update and install_update.
TEST(CommandTable, EveryRowHasAHandlerButTheUpdaterOnes) {
    // Comparing the two truth values tests both directions: a plain row without a handler fails,
    // and so does an updater row that has one. The name is printed because the values alone would
    // not tell which row it was.
    for (const auto& e : command_table()) EXPECT_EQ(e.handler == nullptr, e.awaits_updater) << e.name;
    // Fitting and calibrating are one piece of work, asked for under two names.
    ASSERT_NE(find_command("fit_erosive"), nullptr);
    // Both lookups are asserted, not just expected, because the next line dereferences the results
    // and a missing name would give null there.
    ASSERT_NE(find_command("calibrate_erosive"), nullptr);
    // Only the handler is compared here. That the two rows also read the same arguments and are
    // both studies is held by their lines in the expected list.
    EXPECT_EQ(find_command("fit_erosive")->handler, find_command("calibrate_erosive")->handler);
}

}  // namespace
}  // namespace ketterly
