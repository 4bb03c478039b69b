#pragma once
// `ketterly --serve [--port N]`: the program without a window.
#include <string>
#include <vector>

namespace ketterly::platform {

// Serves until interrupted or until the page quits; answers the exit code.
// `arguments` is the whole command line, the program path first.
int run_serve(const std::vector<std::string>& arguments, int port);

}  // namespace ketterly::platform
