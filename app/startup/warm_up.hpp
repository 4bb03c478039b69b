#pragma once
// A simulation run once at start, before the first request.
//
// The first simulation in a fresh process pays for everything made on first
// use (the library code's pages, tables built once, the pools' first tasks):
// about 3 ms on a two-grain BATES whose simulation then takes under 4 ms. One
// run of the BATES template at start pays it before the user asks, so their
// first Simulate is as fast as the next.
#include <chrono>
#include <string>

#include "router/router.hpp"

namespace ketterly::platform {

// Serve mode's warm-up: `simulate` on the BATES template sent as a page sends
// it, to the program's own server at `port` on the loopback address with this
// run's `token`; true when a result came back within `wait`. Besides the
// simulation, the server's first connection, request and answer (its code,
// the system's socket paths) are paid here: a warm-up through the router
// alone left the user's first request half again as slow as the tenth. A
// failed or late warm-up costs nothing but the warmth.
bool warm_up_served(int port, const std::string& token, std::chrono::milliseconds wait);

// The window's warm-up: the same simulation through the router, without
// waiting, as start-up must not be held (the answer is thrown away).
void start_warm_up(Router& router);

}  // namespace ketterly::platform
