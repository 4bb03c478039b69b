// A command's time in process (through the router, answer text in hand) and
// its round trip through serve mode over loopback (the page's road: HTTP
// request with the arguments as JSON text, the router, the answer's bytes
// back), for the three commands with large answers.
#include <benchmark/benchmark.h>

#include <future>
#include <memory>
#include <thread>

#include "ballistics/test_motors.hpp"
#include "design/motor_json.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "platform/http.hpp"
#include "platform/serve.hpp"
#include "router/router.hpp"

namespace {

using namespace ketterly;
using namespace ketterly::platform;

// One router and one serve-mode server for every benchmark of this file.
struct ServeRig {
    AppState state;
    EventHub events;
    std::unique_ptr<Router> router;
    std::unique_ptr<ServeServer> server;
    std::string token = random_token();
    std::thread thread;
    int port = 0;

    ServeRig() {
        AppHandle app;
        app.state = &state;
        app.emit = events.sink();
        router = std::make_unique<Router>(app);
        server = std::make_unique<ServeServer>(
            [this](CommandRequest request, AnswerSink answer) { router->invoke(std::move(request), std::move(answer)); },
            events, token);
        port = *server->bind(0);
        thread = std::thread([this] { server->run(); });
    }
    ~ServeRig() {
        server->stop();
        thread.join();
    }
    static ServeRig& get() {
        static ServeRig rig;
        return rig;
    }
};

std::string bates_text() { return write_motor_compact(test_motors::bates_motor(2)); }

std::string args_text(const std::string& name) {
    const std::string motor = bates_text();
    if (name == "simulate") return R"({"motor":)" + motor + "}";
    if (name == "cross_section") return R"({"motor":)" + motor + R"(,"grain":0,"z":0.05,"n":256})";
    return R"({"motor":)" + motor + R"(,"mode":"grains"})";
}

void in_process(benchmark::State& state, const std::string& name) {
    ServeRig& rig = ServeRig::get();
    const Json args = *parse_json(args_text(name));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::promise<CommandAnswer> promise;
        auto answered = promise.get_future();
        rig.router->invoke({name, args}, [&promise](CommandAnswer a) { promise.set_value(std::move(a)); });
        CommandAnswer answer = answered.get();
        if (!answer.ok()) state.SkipWithError(answer.error_text().c_str());
        std::string text = answer.take_json_text();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
}

void round_trip(benchmark::State& state, const std::string& name) {
    ServeRig& rig = ServeRig::get();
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

void BM_InProcessSimulate(benchmark::State& s) { in_process(s, "simulate"); }
void BM_ServeRoundTripSimulate(benchmark::State& s) { round_trip(s, "simulate"); }
void BM_InProcessCrossSection(benchmark::State& s) { in_process(s, "cross_section"); }
void BM_ServeRoundTripCrossSection(benchmark::State& s) { round_trip(s, "cross_section"); }
void BM_InProcessPreviewMeshes(benchmark::State& s) { in_process(s, "preview_meshes"); }
void BM_ServeRoundTripPreviewMeshes(benchmark::State& s) { round_trip(s, "preview_meshes"); }

BENCHMARK(BM_InProcessSimulate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRoundTripSimulate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InProcessCrossSection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRoundTripCrossSection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InProcessPreviewMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRoundTripPreviewMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
