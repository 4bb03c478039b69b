// A command's time in process (through the router, answer text in hand) and
// its round trip through serve mode over loopback (the page's road: HTTP
// request with the arguments as JSON text, the router, the answer's bytes
// back), for the three commands with large answers.
#include <benchmark/benchmark.h>

#include <future>
#include <string>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "shells/serve/http.hpp"
#include "serve_rig.hpp"

namespace {

using namespace ketterly;
using namespace ketterly::platform;
using bench::RawClient;
using bench::ServeRig;

// One router and one serve-mode server for every benchmark of this file.
ServeRig& rig_of_file() {
    static ServeRig rig;
    return rig;
}

std::string args_text(const std::string& name, const std::string& design = "bates") {
    const std::string motor = write_motor_compact(bench::bench_motor(design));
    if (name == "simulate") return R"({"motor":)" + motor + "}";
    if (name == "cross_section") return R"({"motor":)" + motor + R"(,"grain":0,"z":0.05,"n":256})";
    return R"({"motor":)" + motor + R"(,"mode":"grains"})";
}

void in_process(benchmark::State& state, const std::string& name) {
    ServeRig& rig = rig_of_file();
    const Json args = *parse_json(args_text(name));
    std::size_t bytes = 0;
    for (auto _ : state) {
        CommandAnswer answer = bench::invoke_in_process(rig, name, args);
        if (!answer.ok()) state.SkipWithError(answer.error_text().c_str());
        std::string text = answer.take_json_text();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
}

void round_trip(benchmark::State& state, const std::string& name) {
    ServeRig& rig = rig_of_file();
    const std::string body = args_text(name);
    httplib::Client client("127.0.0.1", rig.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);  // as browsers do
    client.set_read_timeout(60, 0);
    const httplib::Headers headers{{"X-Ketterly-Token", rig.token}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto res = client.Post("/invoke/" + name, headers, body, "application/json");
        if (!res || res->status != 200) state.SkipWithError("the round trip failed");
        else bytes = res->body.size();
        benchmark::DoNotOptimize(res);
    }
    state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
}

// The same round trip with a plain socket as the client, which reads the
// answer in large pieces as a browser does: the packaged client's own reading
// of a large body costs more than the server's side of the trip.
void raw_round_trip(benchmark::State& state, const std::string& name, const std::string& design = "bates") {
    ServeRig& rig = rig_of_file();
    const std::string request = bench::serve_request(rig, name, args_text(name, design));
    RawClient client(rig.port);
    std::string got;
    for (auto _ : state) {
        got = client.exchange(request);
        if (got.empty()) {
            state.SkipWithError("the round trip failed");
            break;
        }
        benchmark::DoNotOptimize(got);
    }
    state.counters["answer_MB"] = static_cast<double>(got.size()) / 1e6;
    // The time steps of the answer, counted by a member every step has.
    std::size_t steps = 0;
    for (auto at = got.find(R"("dt":)"); at != std::string::npos; at = got.find(R"("dt":)", at + 1)) ++steps;
    state.counters["steps"] = static_cast<double>(steps);
}

void BM_InProcessSimulate(benchmark::State& s) { in_process(s, "simulate"); }
void BM_ServeRoundTripSimulate(benchmark::State& s) { round_trip(s, "simulate"); }
void BM_ServeRawRoundTripSimulate(benchmark::State& s) { raw_round_trip(s, "simulate"); }
// The other designs the page simulates most, round trip as above.
void BM_ServeRawRoundTripSimulateEndBurner(benchmark::State& s) { raw_round_trip(s, "simulate", "end_burner"); }
void BM_ServeRawRoundTripSimulateStar(benchmark::State& s) { raw_round_trip(s, "simulate", "star"); }
void BM_ServeRawRoundTripSimulateFinocyl(benchmark::State& s) { raw_round_trip(s, "simulate", "finocyl"); }
void BM_InProcessCrossSection(benchmark::State& s) { in_process(s, "cross_section"); }
void BM_ServeRoundTripCrossSection(benchmark::State& s) { round_trip(s, "cross_section"); }
void BM_ServeRawRoundTripCrossSection(benchmark::State& s) { raw_round_trip(s, "cross_section"); }
void BM_InProcessPreviewMeshes(benchmark::State& s) { in_process(s, "preview_meshes"); }
void BM_ServeRoundTripPreviewMeshes(benchmark::State& s) { round_trip(s, "preview_meshes"); }
void BM_ServeRawRoundTripPreviewMeshes(benchmark::State& s) { raw_round_trip(s, "preview_meshes"); }

BENCHMARK(BM_InProcessSimulate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRoundTripSimulate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRawRoundTripSimulate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRawRoundTripSimulateEndBurner)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRawRoundTripSimulateStar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRawRoundTripSimulateFinocyl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InProcessCrossSection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRoundTripCrossSection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRawRoundTripCrossSection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InProcessPreviewMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRoundTripPreviewMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRawRoundTripPreviewMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
