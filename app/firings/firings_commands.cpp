#include "firings/firings_commands.hpp"

#include "files/page_paths.hpp"
#include "files/shared_folders.hpp"
#include "firings/firings_listing_json.hpp"
#include "firings/loaded_trace_json.hpp"
#include "firings/trace_loading.hpp"
#include "platform/platform.hpp"
#include "support/exchange_folders.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// True when `inner` lies beneath `outer`, component by component.
bool lies_beneath(const fs::path& inner, const fs::path& outer) {
    auto a = inner.begin();
    for (auto b = outer.begin(); b != outer.end(); ++b, ++a) {
        if (b->empty()) break;
        if (a == inner.end() || *a != *b) return false;
    }
    return a != inner.end();
}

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

Result<TracePath> trace_path_from_page(const AppHandle& app, std::string_view text) {
    const std::string native = native_of_page_text(text);
    if (native.find('\0') != std::string::npos)
        return fail("The path holds a NUL character, which no file name can hold.");
    const fs::path path(native);
    const std::string shown(text);
    if (!path.is_absolute())
        return fail("Ketterly opens traces only by their full path, and " + shown + " is not one.");
    for (const auto& part : path)
        if (part == "..") return fail("Ketterly does not follow \"..\" in a path: " + shown + ".");
    if (app.state && app.state->chosen_paths.contains(path)) return resolve_trace_path(path);
    auto shared = shared_folder(app);
    const std::string firings_text = shared ? exchange::subfolder(*shared, exchange::kFirings).string()
                                            : std::string("Documents/Brennock/Firings");
    auto refusal = [&](const std::string& leads) {
        return fail("Ketterly loads traces only from the firing folders in " + firings_text +
                    " and from files you chose, and " + shown + leads +
                    " is neither. Use Choose files instead… to pick it.");
    };
    if (!shared) return refusal("");
    const fs::path firings = exchange::subfolder(*shared, exchange::kFirings);
    if (!lies_beneath(path.lexically_normal(), firings.lexically_normal())) return refusal("");
    // Judged again where the path really leads: a link inside Firings to a
    // file elsewhere is as far outside as the file itself.
    auto trace = resolve_trace_path(path);
    if (!trace) return trace;
    std::error_code ec;
    const fs::path real_firings = fs::canonical(firings, ec);
    if (!ec && lies_beneath(trace->real, real_firings)) return trace;
    return refusal(" (a link to " + page_text_of_path(trace->real.native()) + ")");
}

CommandAnswer load_traces_command(const CommandCall& call) {
    std::vector<TracePath> traces;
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
        remember_chosen_path(call.app, path);
        paths.push_back(path);
    }
    return traces_answer(load_traces(paths));
}

}  // namespace ketterly
