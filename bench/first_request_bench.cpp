// The first request after start against the tenth: each run starts a fresh
// process (this executable again), which starts the serve-mode server, sends
// the same `simulate` ten times over a plain socket and prints each round
// trip's time, the process's CPU time and its page faults. A new pool thread
// or a cold heap shows in the first ones; on a loaded machine the faults and
// the CPU time say more than the wall time.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "first_request.hpp"
#include "serve_rig.hpp"

extern char** environ;

namespace ketterly::bench {

int first_requests_child(const char* design) {
    ServeRig rig;
    const std::string request =
        serve_request(rig, "simulate", R"({"motor":)" + write_motor_compact(bench_motor(design)) + "}");
    RawClient client(rig.port);
    const auto usage = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        const double cpu_ms = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
        return std::pair{cpu_ms, static_cast<double>(u.ru_minflt + u.ru_majflt)};
    };
    for (int i = 0; i < 10; ++i) {
        const auto [cpu_before, faults_before] = usage();
        const auto start = std::chrono::steady_clock::now();
        if (client.exchange(request).empty()) return 1;
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        const auto [cpu_after, faults_after] = usage();
        std::printf("%.3f %.3f %.0f\n", took.count(), cpu_after - cpu_before, faults_after - faults_before);
    }
    return 0;
}

}  // namespace ketterly::bench

namespace {

// One round trip of a fresh process: wall and CPU milliseconds, page faults.
struct Trip {
    double wall = 0, cpu = 0, faults = 0;
};

// The ten round trips of one fresh process; empty on failure.
std::vector<Trip> child_trips(const char* design, bool default_allocator) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = "/proc/self/exe";
    std::vector<std::string> words{self, ketterly::bench::kFirstRequestsFlag, design};
    if (default_allocator) words.push_back(ketterly::bench::kDefaultAllocatorFlag);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<Trip> trips;
    std::istringstream in(text);
    for (Trip t; in >> t.wall >> t.cpu >> t.faults;) trips.push_back(t);
    return trips.size() == 10 ? trips : std::vector<Trip>{};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Counters, medians over the runs: the first, second and tenth round trips'
// wall time (ms), CPU time of the process (ms) and page faults, and the
// first's over the tenth's. The timed figure is the whole child.
void first_against_tenth(benchmark::State& state, const char* design, bool default_allocator) {
    std::vector<Trip> first, second, tenth;
    for (auto _ : state) {
        const std::vector<Trip> trips = child_trips(design, default_allocator);
        if (trips.empty()) {
            state.SkipWithError("the child process failed");
            break;
        }
        first.push_back(trips[0]);
        second.push_back(trips[1]);
        tenth.push_back(trips[9]);
    }
    const auto of = [](const std::vector<Trip>& trips, double Trip::*member) {
        std::vector<double> v;
        for (const Trip& t : trips) v.push_back(t.*member);
        return median(v);
    };
    for (const auto& [name, member] : {std::pair{"wall", &Trip::wall}, {"cpu", &Trip::cpu}, {"faults", &Trip::faults}}) {
        const std::string n = name;
        state.counters["first_" + n] = of(first, member);
        state.counters["second_" + n] = of(second, member);
        state.counters["tenth_" + n] = of(tenth, member);
    }
    state.counters["first_over_tenth_wall"] = of(tenth, &Trip::wall) > 0 ? of(first, &Trip::wall) / of(tenth, &Trip::wall) : 0.0;
    state.counters["first_over_tenth_cpu"] = of(tenth, &Trip::cpu) > 0 ? of(first, &Trip::cpu) / of(tenth, &Trip::cpu) : 0.0;
}

void BM_FirstRequestBates(benchmark::State& s) { first_against_tenth(s, "bates", false); }
void BM_FirstRequestEndBurner(benchmark::State& s) { first_against_tenth(s, "end_burner", false); }
// The same with the allocator's defaults, for comparison.
void BM_FirstRequestBatesDefaultAllocator(benchmark::State& s) { first_against_tenth(s, "bates", true); }
void BM_FirstRequestEndBurnerDefaultAllocator(benchmark::State& s) { first_against_tenth(s, "end_burner", true); }

BENCHMARK(BM_FirstRequestBates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FirstRequestEndBurner)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FirstRequestBatesDefaultAllocator)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FirstRequestEndBurnerDefaultAllocator)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
