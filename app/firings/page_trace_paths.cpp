#include "firings/page_trace_paths.hpp"

#include <optional>
#include <string>
#include <system_error>

#include "files/page_paths.hpp"
#include "files/shared_folders.hpp"
#include "support/exchange_folders.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// True when `inner` lies beneath `outer`: within it, and not the folder itself.
bool lies_beneath(const fs::path& inner, const fs::path& outer) {
    return lies_within(inner, outer) && inner.lexically_normal() != outer.lexically_normal();
}

// A trace path as the page named it, allowed to be resolved: a file the user
// chose this run, or a path within the shared Firings folder, where it must
// still lie once resolved.
struct NamedTrace {
    fs::path path;
    std::string shown;               // as the page sent it
    std::optional<fs::path> firings;  // none for a file the user chose
    std::string firings_text;
};

Error outside_firings(const NamedTrace& named, const std::string& leads) {
    return fail("Ketterly loads traces only from the firing folders in " + named.firings_text +
                " and from files you chose, and " + named.shown + leads +
                " is neither. Use Choose files instead… to pick it.");
}

Result<NamedTrace> named_trace(const AppHandle& app, std::string_view text) {
    const std::string native = native_of_page_text(text);
    if (native.find('\0') != std::string::npos)
        return fail("The path holds a NUL character, which no file name can hold.");
    NamedTrace named{fs::path(native), std::string(text), std::nullopt, std::string("Documents/Brennock/Firings")};
    if (!named.path.is_absolute())
        return fail("Ketterly opens traces only by their full path, and " + named.shown + " is not one.");
    if (has_parent_step(named.path)) return fail("Ketterly does not follow \"..\" in a path: " + named.shown + ".");
    if (app.state && app.state->chosen_paths.contains(named.path)) return named;
    auto shared = shared_folder(app);
    if (!shared) return outside_firings(named, "");
    named.firings = exchange::subfolder(*shared, exchange::kFirings);
    named.firings_text = named.firings->string();
    if (!lies_beneath(named.path, *named.firings))
        return outside_firings(named, "");
    return named;
}

// Judged again where the path really leads: a link inside Firings to a file
// elsewhere is as far outside as the file itself.
Result<TracePath> really_within(const NamedTrace& named, TracePath trace) {
    if (!named.firings) return trace;
    std::error_code ec;
    const fs::path real_firings = fs::canonical(*named.firings, ec);
    if (!ec && lies_beneath(trace.real, real_firings)) return trace;
    return outside_firings(named, " (a link to " + page_text_of_path(trace.real.native()) + ")");
}

}  // namespace

Result<TracePath> trace_path_from_page(const AppHandle& app, std::string_view text) {
    auto named = named_trace(app, text);
    if (!named) return std::move(named).take_error();
    auto trace = resolve_trace_path(named->path);
    if (!trace) return trace;
    return really_within(*named, std::move(*trace));
}

Result<std::vector<LoadedTrace>> traces_from_page(const AppHandle& app, std::vector<LoadedTrace> traces) {
    for (LoadedTrace& t : traces) {
        if (t.path.empty()) continue;
        auto named = named_trace(app, t.path);
        if (!named) return std::move(named).take_error();
        auto trace = resolve_trace_path(named->path);
        if (!trace) {
            // Nothing is there now, so there is nothing beside it to read.
            t.path.clear();
            continue;
        }
        auto within = really_within(*named, std::move(*trace));
        if (!within) return std::move(within).take_error();
        t.path = within->real.native();
    }
    return traces;
}

}  // namespace ketterly
