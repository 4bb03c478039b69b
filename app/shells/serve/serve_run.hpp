#pragma once
// `ketterly --serve [--port N]`: the program without a window.
#include <functional>
#include <string>
#include <vector>

namespace ketterly::platform {

// The port serve mode takes unless told otherwise: a fixed one, so that the
// page keeps its address, and with it its stored settings, across restarts.
inline constexpr int kDefaultServePort = 51743;

// Holds SIGINT, SIGTERM and SIGUSR1 in the calling thread, for run_serve to
// take them on a thread of its own. The program calls it before anything
// starts a thread, so that every later thread inherits the hold: a stop
// signal delivered to a thread that does not hold it would end the process at
// once, without the orderly stop.
void hold_stop_signals();

// Serves until SIGINT or SIGTERM, or until the page quits; answers the exit
// code (0 for a stop by signal). `arguments` is the whole command line, the
// program path first. `on_serving`, when given, is called with the bound port
// once the banner is out.
int run_serve(const std::vector<std::string>& arguments, int port,
              const std::function<void(int port)>& on_serving = {});

}  // namespace ketterly::platform
