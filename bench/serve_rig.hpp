#pragma once
// One router and one serve-mode server, and a plain-socket client that reads
// an answer in large pieces as a browser does: the road of the page's requests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ballistics/test_motors.hpp"
#include "design/motor_json.hpp"
#include "router/router.hpp"
#include "shells/serve/serve.hpp"
#include "startup/warm_up.hpp"

namespace ketterly::bench {

struct ServeRig {
    AppState state;
    platform::EventHub events;
    std::unique_ptr<Router> router;
    std::unique_ptr<platform::ServeServer> server;
    std::string token = platform::random_token();
    std::thread thread;
    int port = 0;

    ServeRig() {
        AppHandle app;
        app.state = &state;
        app.emit = events.sink();
        router = std::make_unique<Router>(app);
        server = std::make_unique<platform::ServeServer>(
            [this](CommandRequest request, AnswerSink answer) { router->invoke(std::move(request), std::move(answer)); },
            events, token);
        port = *server->bind(0);
        thread = std::thread([this] { server->run(); });
        platform::warm_up_served(port, token, std::chrono::seconds(5));  // as the program does at start
    }
    ~ServeRig() {
        server->stop();
        thread.join();
    }
};

// One command through the router in process, as serve mode hands it over: its answer.
inline CommandAnswer invoke_in_process(ServeRig& rig, const std::string& name, const Json& args) {
    std::promise<CommandAnswer> promise;
    auto answered = promise.get_future();
    rig.router->invoke({name, args}, [&promise](CommandAnswer a) { promise.set_value(std::move(a)); });
    return answered.get();
}

inline Motor end_burner_motor() { return test_motors::end_burner_motor(); }

// One untapered star or finocyl grain with its throat sized for a peak Kn of 300.
inline Motor single_grain_motor(Grain grain) {
    Motor m = test_motors::bates_motor(1);
    m.grains = {std::move(grain)};
    m.nozzle.throat_d = 0.0;
    m.nozzle.sizing = {ThroatSizingMode::peak_kn, 300};
    return m;
}

// The designs the round-trip benchmarks send: "bates" (two grains),
// "end_burner", "star", "finocyl".
inline Motor bench_motor(const std::string& which) {
    if (which == "end_burner") return end_burner_motor();
    if (which == "star") return single_grain_motor(test_motors::star_grain());
    if (which == "finocyl") return single_grain_motor(test_motors::finocyl_grain());
    return test_motors::bates_motor(2);
}

// The HTTP request of `command` with `body` as its arguments.
inline std::string serve_request(const ServeRig& rig, const std::string& command, const std::string& body) {
    return "POST /invoke/" + command + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(rig.port) +
           "\r\nX-Ketterly-Token: " + rig.token + "\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A keep-alive connection that sends whole requests and reads whole answers.
// A connection serves a bounded number of requests; the client then opens
// another, as browsers do.
class RawClient {
public:
    explicit RawClient(int port) : port_(port), buffer_(1 << 20) { fd_ = open(); }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Sends `request` and reads the answer; its bytes (head and body), or an
    // empty text when the exchange failed.
    std::string exchange(const std::string& request) {
        if (closed_) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = open();
            closed_ = false;
        }
        if (fd_ < 0 || ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return {};
        // The head first, into the buffer; then, its length known, the body
        // straight into a text of that size, one copy from the system as a
        // browser makes it.
        std::string got;
        std::size_t head_end = std::string::npos;
        while (head_end == std::string::npos) {
            const ssize_t n = ::recv(fd_, buffer_.data(), std::min<std::size_t>(buffer_.size(), 16384), 0);
            if (n <= 0) return {};
            got.append(buffer_.data(), static_cast<std::size_t>(n));
            head_end = got.find("\r\n\r\n");
        }
        const std::string_view head(got.data(), head_end + 2);
        const auto length = head.find("Content-Length: ");
        if (length == std::string_view::npos) return {};
        const std::size_t want = head_end + 4 + std::stoul(std::string(head.substr(length + 16, 20)));
        closed_ = head.find("Connection: close\r\n") != std::string_view::npos;
        std::size_t have = got.size();
        if (have < want) {
            got.resize(want);
            while (have < want) {
                const ssize_t n = ::recv(fd_, got.data() + have, want - have, 0);
                if (n <= 0) return {};
                have += static_cast<std::size_t>(n);
            }
        }
        return got;
    }

private:
    int open() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    int port_;
    int fd_ = -1;
    bool closed_ = false;
    std::vector<char> buffer_;
};

}  // namespace ketterly::bench
