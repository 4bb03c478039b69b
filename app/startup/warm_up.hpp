#pragma once
// A simulation run once at start, before the first request.
//
// The first simulation in a fresh process pays for everything made on first
// use (the library code's pages, tables built once, the pools' first tasks):
// about 3 ms on a two-grain BATES whose simulation then takes under 4 ms. One
// run of the BATES template through the router at start pays it before the
// user asks, so their first Simulate is as fast as the next.
#include <chrono>

#include "router/router.hpp"

namespace ketterly::platform {

// Runs `simulate` on the BATES template through the router and waits for its
// answer for at most `wait`; true when a result came back in time. A failed or
// late warm-up costs nothing but the warmth (the answer is thrown away).
bool warm_up(Router& router, std::chrono::milliseconds wait);

// The same without waiting, where start-up must not be held (the window).
void start_warm_up(Router& router);

}  // namespace ketterly::platform
