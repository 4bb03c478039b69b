// A command's time in process (through the router, answer text in hand) and
// its round trip through serve mode over loopback (the page's road: HTTP
// request with the arguments as JSON text, the router, the answer's bytes
// back), for the three commands with large answers.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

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

// The same round trip with a plain socket as the client, which reads the
// answer in large pieces as a browser does: the packaged client's own reading
// of a large body costs more than the server's side of the trip.
void raw_round_trip(benchmark::State& state, const std::string& name) {
    ServeRig& rig = ServeRig::get();
    const std::string body = args_text(name);
    const std::string request = "POST /invoke/" + name + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(rig.port) +
                                "\r\nX-Ketterly-Token: " + rig.token +
                                "\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    // A connection serves a bounded number of requests; the client then
    // opens another, as browsers do.
    const auto connect_to_server = [&rig] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(rig.port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    int fd = connect_to_server();
    std::vector<char> buffer(1 << 20);
    bool got_close = false;
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (got_close) {
            ::close(fd);
            fd = connect_to_server();
            got_close = false;
        }
        if (fd < 0 || ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
            state.SkipWithError("could not send");
            break;
        }
        std::string got;
        std::size_t want = std::string::npos;
        while (want == std::string::npos || got.size() < want) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            got.append(buffer.data(), static_cast<std::size_t>(n));
            if (want == std::string::npos) {
                const auto end = got.find("\r\n\r\n");
                const auto length = got.find("Content-Length: ");
                if (end != std::string::npos && length != std::string::npos && length < end)
                    want = end + 4 + std::stoul(got.substr(length + 16));
            }
        }
        bytes = got.size();
        got_close = got.find("Connection: close\r\n") < got.find("\r\n\r\n");
        benchmark::DoNotOptimize(got);
    }
    ::close(fd);
    state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_InProcessSimulate(benchmark::State& s) { in_process(s, "simulate"); }
void BM_ServeRoundTripSimulate(benchmark::State& s) { round_trip(s, "simulate"); }
void BM_ServeRawRoundTripSimulate(benchmark::State& s) { raw_round_trip(s, "simulate"); }
void BM_InProcessCrossSection(benchmark::State& s) { in_process(s, "cross_section"); }
void BM_ServeRoundTripCrossSection(benchmark::State& s) { round_trip(s, "cross_section"); }
void BM_ServeRawRoundTripCrossSection(benchmark::State& s) { raw_round_trip(s, "cross_section"); }
void BM_InProcessPreviewMeshes(benchmark::State& s) { in_process(s, "preview_meshes"); }
void BM_ServeRoundTripPreviewMeshes(benchmark::State& s) { round_trip(s, "preview_meshes"); }
void BM_ServeRawRoundTripPreviewMeshes(benchmark::State& s) { raw_round_trip(s, "preview_meshes"); }

BENCHMARK(BM_InProcessSimulate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRoundTripSimulate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRawRoundTripSimulate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InProcessCrossSection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRoundTripCrossSection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRawRoundTripCrossSection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InProcessPreviewMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRoundTripPreviewMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeRawRoundTripPreviewMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
