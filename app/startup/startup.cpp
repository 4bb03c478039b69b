/*
 * Carries out the start-up steps that need no window toolkit. The shell context is built on a
 * thread with a large stack, design links are stored as pending before the page is told, and
 * window creation is retried, with separate data folders from the fifth attempt. Failures travel
 * back as Result or Status, except in the closing steps, which report to standard error and go on.
 */
#include "startup/startup.hpp"

#include <pthread.h>

#include <iostream>
#include <system_error>

#include "family/presence.hpp"
#include "family/registries.hpp"
#include "page/web_assets.hpp"
#include "library/library_files.hpp"
#include "platform/deep_link.hpp"

namespace ketterly::platform {

namespace fs = std::filesystem;

Result<ShellContext> build_shell_context(std::string_view own_source) {
    ShellContext context;
    context.page = "/index.html";
    if (!find_page_file(context.page, {}))
        return fail("the main window's page " + context.page.substr(1) +
                    " must be in the configuration, but it is not among the program's files");
    context.policy = content_security_policy(own_source);
    return context;
}

Status run_on_large_stack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return fail("unable to create thread with 8MiB stack");
    pthread_t thread;
    // A failed stack size skips the creation, and either way the attributes are destroyed
    // afterwards. The thread receives the address of the caller's work, which stays valid because
    // this function joins before it returns.
    const bool created = pthread_attr_setstacksize(&attributes, kContextThreadStack) == 0 &&
                         pthread_create(&thread, &attributes, [](void* w) -> void* {
                             (*static_cast<const std::function<void()>*>(w))();
                             return nullptr;
                         }, const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    if (!created) return fail("unable to create thread with 8MiB stack");
    pthread_join(thread, nullptr);
    return {};
}

Result<ShellContext> build_shell_context_on_own_thread(std::string_view own_source) {
    // This first failure is overwritten by the thread; if no thread can be made, the next line
    // returns that error instead.
    Result<ShellContext> built = fail("the generated application context was not built");
    KETTERLY_TRY(run_on_large_stack([&] { built = build_shell_context(own_source); }));
    if (!built) return fail("the generated application context failed during creation: " + built.error());
    return built;
}

void take_start_link(AppState& state, const std::vector<std::string>& arguments) {
    // The program path is skipped; an empty list gets an offset of 0 because begin() + 1 would
    // pass its end.
    std::vector<std::string> candidates(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    if (auto id = first_design_link(candidates)) state.store_link(std::move(*id));
}

void on_deep_link(const AppHandle& app, const std::string& design_id, const std::function<void()>& show_main_window) {
    // Stored before the event goes out, so a page that asks on hearing it finds the id.
    if (app.state) app.state->store_link(design_id);
    if (app.emit) (void)app.emit(kEventKetterlyLink, Json());
    if (show_main_window) show_main_window();
}

void on_second_start(const AppHandle& app, const std::vector<std::string>& arguments,
                     const std::function<void()>& show_main_window) {
    if (auto id = first_design_link(arguments)) {
        on_deep_link(app, *id, show_main_window);
    } else if (show_main_window) {
        show_main_window();
    }
}

std::optional<fs::path> webview_data_folder(int attempt, const fs::path& local_data) {
    if (attempt < 5) return std::nullopt;
    // Attempt 5 gives webview-1 and attempt 7 gives webview-3.
    return local_data / ("webview-" + std::to_string(attempt - 4));
}

void move_data_folder_aside(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return;
    fs::path aside = folder;
    // Appending with += changes the name itself, so webview-1 becomes webview-1.old beside it. The
    // earlier copy is removed first, since a rename cannot replace a folder that has content.
    aside += ".old";
    fs::remove_all(aside, ec);
    fs::rename(folder, aside, ec);
}

Status create_main_window(const WindowAttempts& steps) {
    Status last;
    for (int attempt = 1; attempt <= kWindowAttempts; ++attempt) {
        std::optional<fs::path> data_folder;
        if (attempt >= 5) {
            // Without a local data folder the retries end at once with that error, not with the
            // last window failure.
            auto local = steps.local_data();
            if (!local) return std::move(local).take_error();
            data_folder = webview_data_folder(attempt, *local);
            move_data_folder_aside(*data_folder);
        }
        last = steps.create(attempt, data_folder);
        if (last) return {};
        // The last attempt is not followed by a wait, so seven failures wait six times.
        if (attempt < kWindowAttempts) steps.wait(kWindowAttemptWait);
    }
    return last;
}

void finish_startup(const AppHandle& app) {
    sweep_cut_short_saves(app);
    if (auto published = publish_registries(app); !published)
        std::cerr << "Could not publish the erosive registries: " << published.error() << "\n";
    if (auto written = write_own_presence(app); !written)
        std::cerr << "Could not write the presence file: " << written.error() << "\n";
}

}  // namespace ketterly::platform
