/*
 * Answers the two path commands by publishing the registries again on each call and picking paths
 * by their place in document order; a failure to publish becomes the command's error text.
 */
#include "family/registry_commands.hpp"

#include "eb/method_registry.hpp"
#include "family/registries.hpp"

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

}  // namespace ketterly
