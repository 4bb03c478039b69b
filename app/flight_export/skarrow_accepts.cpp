#include "flight_export/flight_commands.hpp"

#include <algorithm>

#include "family/presence.hpp"
#include "files/read_file.hpp"

namespace ketterly {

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

}  // namespace ketterly
