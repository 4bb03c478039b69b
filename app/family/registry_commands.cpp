#include "family/registry_commands.hpp"

#include "eb/fields.hpp"
#include "eb/method_registry.hpp"
#include "family/registries.hpp"
#include "json/write.hpp"

namespace ketterly {

CommandAnswer method_registry_path_command(const CommandCall& call) {
    auto paths = platform::publish_registries(call.app);
    if (!paths) return CommandAnswer::error(paths.error());
    return CommandAnswer::value(paths->at(0).string());
}

CommandAnswer registry_paths_command(const CommandCall& call) {
    auto paths = platform::publish_registries(call.app);
    if (!paths) return CommandAnswer::error(paths.error());
    return CommandAnswer::value(OrderedJson::array({paths->at(0).string(), paths->at(1).string()}));
}

namespace {

template <class Items, class Write>
std::string compact_array(const Items& items, Write write) {
    std::string out = "[";
    for (const auto& item : items) {
        if (out.size() > 1) out += ',';
        out += to_compact(write(item));
    }
    return out += ']';
}

}  // namespace

CommandAnswer erosive_methods_command(const CommandCall&) {
    return CommandAnswer::written(compact_array(method_registry(), write_method_entry));
}

CommandAnswer erosive_fields_command(const CommandCall&) {
    return CommandAnswer::written(compact_array(field_registry(), write_field_entry));
}

}  // namespace ketterly
