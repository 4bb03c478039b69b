/*
 * Answers the page's requests for recorded firings. Traces arrive by two routes: paths named by
 * the page are checked one by one before loading, while paths picked in a dialog are remembered
 * and loaded directly. Both routes end in traces_answer(), so the page gets the same JSON or error
 * text from either.
 */
#include "firings/firings_commands.hpp"

#include "files/page_paths.hpp"
#include "files/shared_folders.hpp"
#include "firings/firings_listing_json.hpp"
#include "firings/loaded_trace_json.hpp"
#include "firings/page_trace_paths.hpp"
#include "firings/trace_loading.hpp"
#include "platform/platform.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

CommandAnswer traces_answer(Result<std::vector<LoadedTrace>> traces) {
    if (!traces) return CommandAnswer::error(traces.error());
    return CommandAnswer::value(write_loaded_traces(*traces));
}

}  // namespace

CommandAnswer firings_list_command(const CommandCall& call) {
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    return CommandAnswer::value(write_firings_listing(list_firings(*shared)));
}

CommandAnswer load_traces_command(const CommandCall& call) {
    std::vector<TracePath> traces;
    // Resolves all paths before loading starts, so one refused path fails the whole command and no
    // trace is read. Order is kept, as the answer lists traces in the order asked.
    for (const std::string& text : call.args.texts("paths")) {
        auto trace = trace_path_from_page(call.app, text);
        if (!trace) return CommandAnswer::error(trace.error());
        traces.push_back(std::move(*trace));
    }
    return traces_answer(load_resolved_traces(traces));
}

CommandAnswer open_test_traces_command(const CommandCall& call) {
    if (!call.app.platform) return CommandAnswer::error(not_available_text(call.name));
    platform::OpenDialog dialog;
    dialog.title = "Open test traces to fit against";
    dialog.filters = {{"Test samples (samples.csv)", {"csv"}}};
    dialog.multiple = true;
    auto chosen = call.app.platform->ask_open_paths(dialog);
    if (!chosen) return CommandAnswer::error(chosen.error());
    std::vector<fs::path> paths;
    for (const fs::path& path : *chosen) {
        if (!path.is_absolute()) continue;  // not a local file
        // Lets the page name this file again later in the run, for instance through load_traces.
        remember_chosen_path(call.app, path);
        paths.push_back(path);
    }
    // A cancelled dialog leaves `paths` empty and answers an empty list, not an error.
    return traces_answer(load_traces(paths));
}

}  // namespace ketterly
