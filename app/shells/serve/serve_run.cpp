#include "shells/serve/serve_run.hpp"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "platform/scripted_dialogs.hpp"
#include "shells/serve/serve.hpp"
#include "startup/startup.hpp"
#include "startup/warm_up.hpp"
#include "update/update_commands.hpp"

namespace ketterly::platform {

namespace {

sigset_t stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    return signals;
}

}  // namespace

void hold_stop_signals() {
    const sigset_t signals = stop_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int run_serve(const std::vector<std::string>& arguments, int port, const std::function<void(int)>& on_serving) {
    // Interrupts are taken by one thread of ours rather than by whichever
    // thread the system picks, so the server can stop in order. The program
    // holds them before its first thread starts; they are held here again for
    // callers that did not. One that comes during start-up stops the server
    // once it is serving, never lost.
    const sigset_t signals = stop_signals();
    hold_stop_signals();

    AppState state;
    EventHub events;
    std::atomic<int> exit_code{0};
    std::atomic<bool> restart{false};
    std::atomic<ServeServer*> server_ptr{nullptr};

    // The server ends once the answers in flight are written, so the studies
    // running are stopped first: each then answers as it does on Stop, at
    // once, rather than when its whole run is done.
    const auto stop_serving = [&](ServeServer* s) {
        state.studies.cancel_all();
        if (s) s->stop();
    };
    // Quitting stops the server; the quit command's answer is still written
    // before its connection ends.
    HeadlessPlatform desktop(
        dialog_answers_from_environment(),
        [&](int code) {
            exit_code = code;
            stop_serving(server_ptr.load());
        },
        [&] {
            restart = true;
            stop_serving(server_ptr.load());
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

    auto bound = server.bind(port);
    if (!bound) {
        if (port == kDefaultServePort)
            std::cerr << "Could not serve on port " << port
                      << ", Ketterly's usual port: another program, perhaps another Ketterly, is using it. Start "
                         "with --port and another number, or --port 0 for any free port.\n";
        else
            std::cerr << bound.error() << "\n";
        return 1;
    }
    server_ptr = &server;

    // The server runs on a thread of its own and this one waits for the
    // stop signals; a stop from the page wakes it with SIGUSR1. Returns once
    // the connections have ended, answers in flight written.
    const pthread_t waiting = pthread_self();
    std::thread serving([&] {
        server.run();
        pthread_kill(waiting, SIGUSR1);
    });
    // Paid before the first request rather than by it; start-up goes on if it fails.
    warm_up_served(*bound, token, std::chrono::seconds(5));
    finish_startup(app);
    std::cout << serve_banner(*bound, token) << std::endl;
    if (on_serving) on_serving(*bound);
    int signal = 0;
    sigwait(&signals, &signal);
    if (signal != SIGUSR1) stop_serving(&server);
    serving.join();
    server_ptr = nullptr;
    if (restart) restart_program(arguments);
    return exit_code;
}

}  // namespace ketterly::platform
