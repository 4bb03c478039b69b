#include "firings/page_trace_paths.hpp"

#include <optional>
#include <string>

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

Error outside_firings(const NamedTrace& named, const std::string& why = {}) {
    return fail("Ketterly loads traces only from the firing folders in " + named.firings_text +
                " and from files you chose, and " + named.shown + " is neither" + (why.empty() ? "" : ": " + why) +
                ". Use Choose files instead… to pick it.");
}

Result<NamedTrace> named_trace(const AppHandle& app, std::string_view text) {
    const std::string native = native_of_page_text(text);
    if (native.find('\0') != std::string::npos)
        return fail("The path holds a NUL character, which no file name can hold.");
    NamedTrace named{fs::path(native), std::string(text), std::nullopt, std::string("Documents/Brennock/Firings")};
    if (!named.path.is_absolute())
        return fail("Ketterly opens traces only by their full path, and " + named.shown + " is not one.");
    if (has_parent_step(named.path)) return fail("Ketterly does not follow \"..\" in a path: " + named.shown + ".");
    // A path in Firings is read as the folder's own even when the user chose
    // it: the test program writes there, and a link it leaves is not the
    // user's choice.
    auto shared = shared_folder(app);
    if (shared) {
        named.firings = exchange::subfolder(*shared, exchange::kFirings);
        named.firings_text = named.firings->string();
        if (lies_beneath(named.path, *named.firings)) return named;
    }
    if (app.state && app.state->chosen_paths.contains(named.path)) {
        named.firings.reset();
        return named;
    }
    return outside_firings(named);
}

// The trace opened: a file chosen this run where its links lead, a path in
// Firings from that folder's own descriptor, no link inside it followed, so
// that nothing swapped in after the path was judged is ever read. A link is
// refused as leading outside the firing folders; any other failure is the
// system's clause.
struct Opened {
    Result<TracePath> trace;
    bool link = false;
};

Opened opened_trace(const NamedTrace& named) {
    if (!named.firings) return {resolve_trace_path(named.path)};
    auto trace = open_trace_within(*named.firings, named.path);
    if (trace) return {std::move(trace)};
    if (is_link_text(trace.error())) return {outside_firings(named, trace.error()), true};
    return {fail("Could not read " + named.shown + ": " + trace.error())};
}

}  // namespace

Result<TracePath> trace_path_from_page(const AppHandle& app, std::string_view text) {
    auto named = named_trace(app, text);
    if (!named) return std::move(named).take_error();
    return opened_trace(*named).trace;
}

Result<std::vector<LoadedTrace>> traces_from_page(const AppHandle& app, std::vector<LoadedTrace> traces) {
    for (LoadedTrace& t : traces) {
        if (t.path.empty()) continue;
        auto named = named_trace(app, t.path);
        if (!named) return std::move(named).take_error();
        Opened opened = opened_trace(*named);
        if (opened.link) return std::move(opened.trace).take_error();
        if (!opened.trace) {
            // Nothing is there now, so there is nothing beside it to read.
            t.path.clear();
            continue;
        }
        t.path = (opened.trace->folder.path / opened.trace->file_name).native();
    }
    return traces;
}

}  // namespace ketterly
