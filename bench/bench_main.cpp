// The benchmarks' entry. The process keeps its memory between requests as the
// program does, unless --default-allocator is given; with --first-requests
// DESIGN it is the child of the first-request benchmark instead.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "first_request.hpp"
#include "startup/memory_reuse.hpp"

int main(int argc, char** argv) {
    std::vector<char*> rest;
    bool default_allocator = false;
    const char* child_design = nullptr;
    for (int i = 0; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (i > 0 && a == ketterly::bench::kDefaultAllocatorFlag) default_allocator = true;
        else if (i > 0 && a == ketterly::bench::kFirstRequestsFlag && i + 1 < argc) child_design = argv[++i];
        else rest.push_back(argv[i]);
    }
    if (!default_allocator) ketterly::platform::keep_memory_between_requests();
    if (child_design) return ketterly::bench::first_requests_child(child_design);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
