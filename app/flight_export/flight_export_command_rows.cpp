/*
 * Builds the table that binds each flight export command name to its handler and to the named,
 * typed arguments its calls carry.
 */
#include "flight_export/flight_commands.hpp"

namespace ketterly {

std::vector<CommandEntry> flight_export_command_rows() {
    using K = ArgKind;
    // The erosive and path arguments may be null, while curve and to must be text.
    return {
        async_row("export_skarrow",
                  {kMotorArg, {"curve", K::text}, {"erosive", K::object_or_null}, {"path", K::text_or_null},
                   {"to", K::text}, kUnitsArg},
                  export_skarrow_command),
        async_row("flight_state", {kMotorArg, {"propellantMass", K::number}, {"erosive", K::object_or_null}},
                  flight_state_command),
        sync_row("open_flight_folder", {}, open_flight_folder_command),
        async_row("resend_skarrow", {kMotorArg, {"erosive", K::object_or_null}, {"path", K::text_or_null}, kUnitsArg},
                  resend_skarrow_command),
        router_row("skarrow_accepts", {}, skarrow_accepts_query),
    };
}

}  // namespace ketterly
