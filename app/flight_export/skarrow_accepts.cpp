/*
 * Answers whether the flight program's presence record accepts the brennock.flight-motor/1 format,
 * reading the record again on each call.
 */
#include "flight_export/flight_commands.hpp"

#include "family/presence.hpp"
#include "support/exchange_folders.hpp"

namespace ketterly {

CommandAnswer skarrow_accepts_query(const CommandCall& call) {
    const auto presence = platform::read_sibling_presence(call.app, exchange::kFlightProgram);
    return CommandAnswer::value(platform::presence_accepts(presence.record, "brennock.flight-motor/1"));
}

}  // namespace ketterly
