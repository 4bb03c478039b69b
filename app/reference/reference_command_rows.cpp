#include "reference/reference_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> reference_command_rows() {
    using K = ArgKind;
    return {
        // The reference commands read their arguments after `request` themselves, so that a malformed
        // request is named before a missing nozzle or campaign. `units` is the page's unit choice.
        async_row("reference_as_motor",
                  {kPropellantArg, kRequestArg, kUnitsArg, {"nozzle", K::any_or_null}, {"exitRatio", K::any_or_null}},
                  reference_as_motor_command),
        async_row("reference_build_sheet", {kPropellantArg, kRequestArg, kUnitsArg}, reference_build_sheet_command),
        sync_row("reference_designs", {}, reference_designs_command),
        sync_row("reference_document", {}, reference_document_command),
        sync_row("reference_hardware", {}, reference_hardware_command),
        router_row("reference_hardware_default", {}, reference_hardware_default_query),
        router_row("reference_hardware_save", {{"hardware", K::record}}, reference_hardware_save_query),
        async_row("reference_instance", {kPropellantArg, kRequestArg, kUnitsArg}, reference_instance_command),
        async_row("reference_test_plan",
                  {kPropellantArg, kRequestArg, kUnitsArg, {"nozzle", K::any_or_null}, {"campaign", K::any_or_null}},
                  reference_test_plan_command),
        async_row("save_test_plans", {kPropellantArg, kRequestArg, kUnitsArg, {"campaign", K::any_or_null}},
                  save_test_plans_command),
    };
}

}  // namespace ketterly
