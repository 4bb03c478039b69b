/*
 * Runs the program as a server without a window, from setup to exit code. Commands from the server
 * go to the router, which works on the shared state; quitting, restarting and interrupts all end
 * in a stop of the server, after which run returns and the watcher thread is joined.
 */
#include "startup/serve_run.hpp"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "platform/scripted_dialogs.hpp"
#include "platform/serve.hpp"
#include "startup/startup.hpp"
#include "update/update_commands.hpp"

namespace ketterly::platform {

int run_serve(const std::vector<std::string>& arguments, int port) {
    // Interrupts are taken by one thread of ours rather than by whichever
    // thread the system picks, so the server can stop in order.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    // Threads started later inherit this mask, so it must be set before they are made; sigwait
    // below also needs the signals blocked.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    AppState state;
    EventHub events;
    std::atomic<int> exit_code{0};
    std::atomic<bool> restart{false};
    ServeServer* server_ptr = nullptr;

    // Both callbacks just record the wish and stop the server; until the server exists the pointer
    // is null and there is nothing to stop.
    HeadlessPlatform desktop(
        dialog_answers_from_environment(),
        [&](int code) {
            exit_code = code;
            if (server_ptr) server_ptr->stop();
        },
        [&] {
            restart = true;
            if (server_ptr) server_ptr->stop();
        });

    AppHandle app;
    app.state = &state;
    app.emit = events.sink();
    app.platform = &desktop;
    app.documents_folder = documents_folder;
    update::install_updater(app);

    take_start_link(state, arguments);
    Router router(app);
    const std::string token = random_token();
    ServeServer server([&router](CommandRequest request, AnswerSink answer) {
        router.invoke(std::move(request), std::move(answer));
    }, events, token);
    server_ptr = &server;

    auto bound = server.bind(port);
    if (!bound) {
        std::cerr << bound.error() << "\n";
        return 1;
    }
    finish_startup(app);

    std::thread watcher([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        if (signal != SIGUSR1) server.stop();
    });
    std::cout << serve_banner(*bound, token) << std::endl;
    server.run();
    // SIGUSR1 wakes the watcher when the server stopped without an interrupt, so that the join can
    // return; the watcher does not call stop for it.
    pthread_kill(watcher.native_handle(), SIGUSR1);
    watcher.join();
    server_ptr = nullptr;
    if (restart) restart_program(arguments);
    return exit_code;
}

}  // namespace ketterly::platform
