// The program's entry: the desktop window, or `--serve [--port N]` for the
// same page and commands over HTTP on the loopback address (port 51743 unless
// told otherwise; 0 takes any free port).
#include <algorithm>
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "shells/gtk/desktop.hpp"
#include "shells/serve/serve_run.hpp"
#include "startup/memory_reuse.hpp"

int main(int argc, char** argv) {
    // Serve mode takes its stop signals on a thread of its own. They are held
    // before anything else runs, so that every thread started later (the
    // pools, the runtime, the libraries' own) inherits the hold and none can
    // take SIGTERM with its default action, which ends the process at once.
    const bool serving = std::any_of(argv + std::min(argc, 1), argv + argc,
                                     [](const char* a) { return std::string_view(a) == "--serve"; });
    if (serving) ketterly::platform::hold_stop_signals();
    ketterly::platform::keep_memory_between_requests();

    std::vector<std::string> arguments(argv, argv + argc);
    bool serve = false;
    int port = ketterly::platform::kDefaultServePort;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (i > 0 && a == "--serve") {
            serve = true;
        } else if (i > 0 && a == "--port") {
            const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string();
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                std::cerr << "The port must be a number from 0 to 65535, as in --port 8080.\n";
                return 2;
            }
        } else {
            rest.push_back(a);
        }
    }
    if (serve) return ketterly::platform::run_serve(rest, port);
    return ketterly::platform::run_desktop(argc, argv);
}
