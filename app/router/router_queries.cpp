/*
 * Answers small queries that take no arguments from the page, each by wrapping one value as JSON.
 */
#include "router/router_queries.hpp"

#include "family/presence.hpp"
#include "library/templates.hpp"
#include "reference/reference_designs.hpp"
#include "support/exchange_folders.hpp"

namespace ketterly {

CommandAnswer templates_query(const CommandCall&) { return CommandAnswer::value(write_template_entries()); }

CommandAnswer app_version_query(const CommandCall&) { return CommandAnswer::value(std::string(kAppVersion)); }

// Answers true or false, not an error: with no presence file, or one that is not JSON, the answer
// is false.
CommandAnswer skarrow_accepts_query(const CommandCall& call) {
    const auto presence = platform::read_sibling_presence(call.app, exchange::kFlightProgram);
    return CommandAnswer::value(platform::presence_accepts(presence.record, "brennock.flight-motor/1"));
}

CommandAnswer reference_hardware_default_query(const CommandCall&) {
    return CommandAnswer::value(placeholder_hardware_json());
}

}  // namespace ketterly
