#include "router/router_queries.hpp"

#include <algorithm>

#include "family/presence.hpp"
#include "files/read_file.hpp"
#include "library/templates.hpp"
#include "reference/reference_designs.hpp"

namespace ketterly {

CommandAnswer templates_query(const CommandCall&) { return CommandAnswer::value(write_template_entries()); }

CommandAnswer app_version_query(const CommandCall&) { return CommandAnswer::value(std::string(kAppVersion)); }

CommandAnswer skarrow_accepts_query(const CommandCall& call) {
    auto apps = platform::apps_folder(call.app);
    if (!apps) return CommandAnswer::value(false);
    auto bytes = read_whole_file(*apps / "Skarrow.json");
    if (!bytes) return CommandAnswer::value(false);
    auto record = platform::parse_presence(*bytes);
    if (!record) return CommandAnswer::value(false);
    const auto& accepts = record->accepts;
    bool found = std::find(accepts.begin(), accepts.end(), "brennock.flight-motor/1") != accepts.end();
    return CommandAnswer::value(found);
}

CommandAnswer reference_hardware_default_query(const CommandCall&) {
    return CommandAnswer::value(placeholder_hardware_json());
}

}  // namespace ketterly
