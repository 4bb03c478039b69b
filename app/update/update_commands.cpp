/*
 * Carries out the update commands on top of the updater and restarts the program afterwards.
 * install_updater puts closures on the application handle; these call check_update or
 * install_update with their own copy of the configuration and report through the done callback. A
 * successful install is answered first and then followed by a restart request. restart_program
 * replaces the running process with the version that the install root's link names.
 */
#include "update/update_commands.hpp"

#include <unistd.h>

#include <iostream>

#include "platform/platform.hpp"
#include "support/version.hpp"
#include "update_config_values.hpp"

namespace ketterly::update {

namespace fs = std::filesystem;

UpdateConfig built_in_config() {
    UpdateConfig config;
    config.endpoint = kBuiltInUpdateEndpoint;
    config.public_key = kBuiltInUpdatePublicKey;
    config.current_version = std::string(kAppVersion);
    return config;
}

Result<OrderedJson> check_update(const UpdateConfig& config) {
    // A copy built without an update address and key says so: the page keeps
    // the quiet check at start silent and shows it when the user asks.
    auto found = check_for_update(config);
    if (!found) return fail("Could not check for updates: " + found.error());
    if (!*found) return OrderedJson();
    OrderedJson info = OrderedJson::object();
    info["version"] = (*found)->version;
    info["current"] = config.current_version;
    info["notes"] = (*found)->notes;
    return info;
}

// The manifest is fetched again here, so the install does not depend on an earlier check_update.
// The order is manifest, download, signature, unpacking, and the first failure ends it.
Result<fs::path> install_update(const UpdateConfig& config, const EventSink& emit, const fs::path& install_root) {
    auto found = check_for_update(config);
    if (!found) return fail("Could not check for updates: " + found.error());
    if (!*found) return fail("This copy is already up to date.");
    const Release& release = **found;

    DownloadProgress progress;
    // add answers a percentage or nothing, and an event goes out only when there is one and a sink
    // is set.
    auto tarball = download(release.url, [&](std::size_t chunk, std::optional<std::uint64_t> total) {
        if (auto percent = progress.add(chunk, total); percent && emit)
            (void)emit(kEventUpdateProgress, Json(*percent));
    });
    const auto refused = [](const std::string& reason) { return fail("The update could not be installed: " + reason); };
    if (!tarball) return refused(tarball.error());
    // Nothing is written or unpacked before the signature holds.
    if (auto verified = verify_release(config, release, *tarball); !verified) return refused(verified.error());
    auto installed = install_tarball(install_root, release, *tarball);
    if (!installed) return refused(installed.error());
    return *installed;
}

CommandAnswer can_update_query(const CommandCall& call) { return CommandAnswer::value(call.app.can_update); }

// The closures capture the configuration by value because they are called after this function has
// returned.
void install_updater(AppHandle& app, UpdateConfig config) {
    app.can_update = can_update_itself(config);
    app.check_update = [config](const AppHandle&, UpdateDone done) { done(check_update(config)); };
    app.install_update = [config](const AppHandle& handle, UpdateDone done) {
        auto program = platform::own_program_path();
        // An unknown program path and a program outside an install folder end up as the same kind
        // of error in root, handled together below.
        auto root = program ? install_root_of(*program) : Result<fs::path>(std::move(program).take_error());
        if (!root) {
            // Find out first whether there is anything to install at all.
            auto found = check_for_update(config);
            if (!found) return done(fail("Could not check for updates: " + found.error()));
            if (!*found) return done(fail("This copy is already up to date."));
            return done(fail("The update could not be installed: " + root.error()));
        }
        auto installed = install_update(config, handle.emit, *root);
        if (!installed) return done(std::move(installed).take_error());
        // The answer goes out before the restart is requested, since a process that has been
        // replaced could no longer give it.
        done(OrderedJson());
        if (handle.platform) handle.platform->restart();
    };
}

}  // namespace ketterly::update

namespace ketterly::platform {

namespace fs = std::filesystem;

void restart_program(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return;
    auto program = own_program_path();
    // After an update the running file's folder is the old version; the
    // install root's link names the new one.
    fs::path next = program ? *program : fs::path(arguments.front());
    // A program at /opt/k/versions/0.34.0-17/bin/ketterly has the root /opt/k, so
    // /opt/k/current/bin/ketterly is started. Without an install root the program's own path is
    // used again.
    if (program) {
        if (auto root = update::install_root_of(*program)) next = *root / "current" / "bin" / "ketterly";
    }
    // The pointers borrow from path and arguments, which must stay unchanged until execv. The
    // first argument becomes the new path, and execv needs the closing null pointer.
    std::vector<char*> argv;
    const std::string path = next.string();
    argv.push_back(const_cast<char*>(path.c_str()));
    for (std::size_t i = 1; i < arguments.size(); ++i) argv.push_back(const_cast<char*>(arguments[i].c_str()));
    argv.push_back(nullptr);
    // On success execv does not return, so the message below is reached only when the start
    // failed.
    execv(path.c_str(), argv.data());
    std::cerr << "Could not start the updated Ketterly (" << path << "); start it again by hand.\n";
}

}  // namespace ketterly::platform
