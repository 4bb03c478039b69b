#pragma once
// The first requests of a program just started, measured in a process of
// their own (the benchmark executable started again with kFirstRequestsFlag).

namespace ketterly::bench {

// Selects the child's work: start the server, send the same simulate ten
// times, print each round trip's milliseconds on one line, and end.
inline constexpr const char* kFirstRequestsFlag = "--first-requests";

// Leaves the C library's allocator at its defaults, as before the program
// kept its memory between requests.
inline constexpr const char* kDefaultAllocatorFlag = "--default-allocator";

// The child's work; `design` as bench_motor takes it. Returns the exit code.
int first_requests_child(const char* design);

}  // namespace ketterly::bench
