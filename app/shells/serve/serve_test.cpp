#include "shells/serve/serve.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <atomic>
#include <future>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "page/web_assets.hpp"
#include "shells/serve/http.hpp"
#include "update/minisign.hpp"

namespace ketterly::platform {
namespace {

// A server on a free loopback port whose commands only count their calls;
// "written" answers already-written text, "held" waits until released, and
// "quit_app" stops the server from within the command, as quitting does.
struct Served {
    EventHub events;
    std::atomic<int> calls{0};
    std::string token = random_token();
    std::promise<void> held_started;
    std::promise<void> release_held;
    std::shared_future<void> released = release_held.get_future().share();
    ServeServer server;
    int port = 0;
    std::thread thread;

    explicit Served(ServeLimits limits = {})
        : server{[this](CommandRequest request, AnswerSink answer) {
                     ++calls;
                     if (request.name == "burn_field") answer(CommandAnswer::bytes({1, 0, 255}));
                     else if (request.name == "fails") answer(CommandAnswer::error("It went wrong."));
                     else if (request.name == "written") answer(CommandAnswer::written(R"({"b":1.50,"a":[]})"));
                     else if (request.name == "held") {
                         held_started.set_value();
                         released.wait();
                         answer(CommandAnswer::value("finished"));
                     } else if (request.name == "quit_app") {
                         server.stop();
                         answer(CommandAnswer::value(nullptr));
                     } else answer(CommandAnswer::value(OrderedJson{{"echo", std::get<Json>(request.payload)}}));
                 },
                 events, token, limits} {
        port = *server.bind(0);
        thread = std::thread([this] { server.run(); });
    }
    ~Served() {
        server.stop();
        if (thread.joinable()) thread.join();
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
};

// A raw client socket on the server's port, for requests no polite client sends.
struct RawClient {
    int fd = -1;
    explicit RawClient(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // A guard only: a server that never answers fails the test instead of hanging it.
        timeval guard{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    }
    ~RawClient() { ::close(fd); }
    bool send_text(std::string_view text) const {
        return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // What the server sends up to the end of a head, with any bytes after it
    // in the same reads; nothing when the connection ends or the guard runs
    // out first.
    std::optional<std::string> read_head() const {
        std::string got;
        char buffer[4096];
        while (got.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return std::nullopt;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    // Everything the server sends until it closes the connection; nothing
    // when the guard ran out first.
    std::optional<std::string> read_to_close() const {
        std::string got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n == 0) return got;
            if (n < 0) return errno == ECONNRESET ? std::optional<std::string>(got) : std::nullopt;
            got.append(buffer, static_cast<size_t>(n));
        }
    }
    // True once the server has closed the connection (what it sent before is
    // read and dropped); false when `wait` passes first.
    bool closed_within(std::chrono::milliseconds wait) const {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) return true;
            if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }
};

TEST(Serve, RequestsWithoutTheTokenOrFromAnotherHostChangeNothing) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    struct Case {
        httplib::Headers headers;
        int status;
    };
    const Case refused[] = {
        {{}, 403},
        {{{"X-Ketterly-Token", "wrong"}}, 403},
        {{{"X-Ketterly-Token", s.token.substr(1)}}, 403},
        {{{"X-Ketterly-Token", s.token}, {"Host", "evil.example:" + std::to_string(s.port)}}, 403},
        {{{"X-Ketterly-Token", s.token}, {"Host", "127.0.0.1:1"}}, 403},
        {{{"X-Ketterly-Token", s.token}, {"Origin", "http://evil.example"}}, 403},
    };
    for (const auto& c : refused) {
        auto res = client.Post("/invoke/set_dirty", c.headers, R"({"dirty": true})", "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
    }
    EXPECT_EQ(s.calls, 0);

    auto events = client.Get("/events?token=wrong");
    ASSERT_TRUE(events);
    EXPECT_EQ(events->status, 403);
}

TEST(Serve, CommandsAnswerJsonBytesOrTheirMessage) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    const httplib::Headers headers{{"X-Ketterly-Token", s.token}};

    auto ok = client.Post("/invoke/echo", headers, R"({"a": 1})", "application/json");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, R"({"echo":{"a":1}})");

    auto bytes = client.Post("/invoke/burn_field", headers, "{}", "application/json");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->status, 200);
    EXPECT_EQ(bytes->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_EQ(bytes->body, std::string("\x01\x00\xff", 3));

    auto failed = client.Post("/invoke/fails", headers, "{}", "application/json");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 400);
    EXPECT_EQ(failed->body, R"("It went wrong.")");

    auto not_json = client.Post("/invoke/echo", headers, "{", "application/json");
    ASSERT_TRUE(not_json);
    EXPECT_EQ(not_json->status, 400);
    EXPECT_EQ(s.calls, 3);
}

TEST(Serve, PageFilesComeWithThePolicy) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    auto page = client.Get("/?token=" + s.token);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("ketterly-bridge.js"), std::string::npos);
    EXPECT_EQ(page->get_header_value("Content-Security-Policy").rfind("default-src 'self'", 0), 0u);
    auto bridge = client.Get("/ketterly-bridge.js");
    ASSERT_TRUE(bridge);
    EXPECT_NE(bridge->body.find("X-Ketterly-Token"), std::string::npos);
    EXPECT_EQ(client.Get("/nothing-here.js")->status, 404);
}

// Bodies go out as they are even when the client offers compression: on
// loopback, compressing a large answer only delays it.
TEST(Serve, BodiesAreNotCompressedWhenTheClientOffersIt) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    const httplib::Headers offers{{"Accept-Encoding", "br, gzip, deflate"}, {"X-Ketterly-Token", s.token}};
    auto page = client.Get("/", offers);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Encoding"), "");
    EXPECT_NE(page->body.find("ketterly-bridge.js"), std::string::npos);
    const std::string args = R"({"text":")" + std::string(20000, 'x') + R"("})";
    auto answer = client.Post("/invoke/echo", offers, args, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Encoding"), "");
    EXPECT_TRUE(answer->body == R"({"echo":)" + args + "}") << answer->body.size() << " bytes";
    auto failed = client.Post("/invoke/fails", offers, "{}", "application/json");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 400);
    EXPECT_EQ(failed->body, R"("It went wrong.")");
}

// The policy's script sources: 'self' first, then one 'sha256-…' per script.
std::vector<std::string> script_sources(const std::string& policy) {
    const std::string directive = "script-src ";
    const auto at = policy.find(directive);
    if (at == std::string::npos) return {};
    std::istringstream words(policy.substr(at + directive.size(), policy.find(';', at) - at - directive.size()));
    std::vector<std::string> sources;
    for (std::string w; words >> w;) sources.push_back(w);
    return sources;
}

std::string sha256_source(std::string_view bytes) {
    std::uint8_t digest[32];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return "'sha256-" + update::base64_encode(digest, size) + "'";
}

TEST(Serve, PolicyListsTheDigestOfEveryServedScript) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    const std::string policy = page->get_header_value("Content-Security-Policy");
    auto sources = script_sources(policy);
    ASSERT_FALSE(sources.empty()) << policy;
    EXPECT_EQ(sources.front(), "'self'");
    const std::vector<std::string> digests(sources.begin() + 1, sources.end());
    EXPECT_TRUE(std::is_sorted(digests.begin(), digests.end()));
    EXPECT_EQ(policy.find("unsafe-inline", policy.find("script-src")), std::string::npos) << policy;

    std::set<std::string> served;
    for (const WebAsset& asset : embedded_web_assets()) {
        if (!media_type_for(asset.path).starts_with("text/javascript")) continue;
        auto script = client.Get(asset.path);
        ASSERT_TRUE(script);
        ASSERT_EQ(script->status, 200) << asset.path;
        EXPECT_EQ(script->get_header_value("Content-Security-Policy"), policy) << asset.path;
        served.insert(sha256_source(script->body));
    }
    EXPECT_EQ(served.size(), digests.size());
    EXPECT_EQ(served, std::set<std::string>(digests.begin(), digests.end()));
}

TEST(Serve, EventsReachAnOpenStream) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    std::string received;
    bool sent = false;
    client.Get("/events?token=" + s.token, [&](const char* data, size_t n) {
        received.append(data, n);
        // The stream greets first; from then on it gets every event sent.
        if (!sent && received.find(": ketterly\n\n") != std::string::npos) {
            sent = s.events.send("update-progress", Json(30)).ok();
        }
        return received.find("data: 30\n\n") == std::string::npos;
    });
    EXPECT_NE(received.find("event: update-progress\ndata: 30\n\n"), std::string::npos);
}

// A request without the token is refused from its head: its body, however
// large it claims to be, is never waited for, and the connection ends.
TEST(Serve, RequestsWithoutTheTokenAreRefusedBeforeTheirBody) {
    Served s;
    const std::string head = "POST /invoke/set_dirty HTTP/1.1\r\nHost: " + s.host() +
                             "\r\nContent-Type: application/json\r\nContent-Length: 1073741824\r\n";
    const std::string variants[] = {
        head + "\r\n",
        head + "Expect: 100-continue\r\n\r\n",
        head + "X-Ketterly-Token: " + std::string(64, '0') + "\r\n\r\n",
    };
    for (const std::string& request : variants) {
        RawClient client(s.port);
        ASSERT_TRUE(client.send_text(request));
        auto answer = client.read_to_close();
        ASSERT_TRUE(answer) << "no refusal came for:\n" << request;
        EXPECT_TRUE(answer->starts_with("HTTP/1.1 403")) << *answer;
        EXPECT_NE(answer->find("did not carry this run's token"), std::string::npos) << *answer;
    }
    EXPECT_EQ(s.calls, 0);
}

// A client that waits for leave before sending its body gets it, then its
// answer; and an answer's head and body reach the client in one piece, so it
// is woken once for them.
// A client given leave to send its body whose body then runs over the limit is
// refused and its connection ends there, at once: its worker is not held until
// the idle time, and what it sends after the refusal (the unread rest of that
// body) is never taken for a request of its own.
TEST(Serve, ARefusalAfterLeaveToSendEndsTheConnection) {
    ServeLimits limits;
    limits.max_body = 1024;
    limits.idle_time = std::chrono::seconds(10);  // a connection left open lingers this long
    Served s(limits);
    const std::string request = "POST /invoke/echo HTTP/1.1\r\nHost: " + s.host() + "\r\nX-Ketterly-Token: " + s.token +
                                "\r\nContent-Type: application/json\r\n";
    RawClient client(s.port);
    ASSERT_TRUE(client.send_text(request + "Transfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n"));
    const auto head = client.read_head();
    ASSERT_TRUE(head) << "no leave to send the body came";
    const std::string& leave = *head;
    ASSERT_TRUE(leave.starts_with("HTTP/1.1 100 Continue\r\n")) << leave;
    // 2 KiB of body, then what would read as a request of its own.
    const std::string chunk(2048, 'x');
    const std::string body = R"({"a":1})";
    ASSERT_TRUE(client.send_text("800\r\n" + chunk + "\r\n" + request + "Content-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body));
    const auto sent = std::chrono::steady_clock::now();
    const auto rest = client.read_to_close();
    ASSERT_TRUE(rest) << "the connection was not closed";
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5)) << "the connection was left open";
    const std::string answer = leave.substr(leave.find("\r\n\r\n") + 4) + *rest;
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413 ")) << answer;
    EXPECT_EQ(answer.find("HTTP/1.1 200"), std::string::npos) << answer;
    EXPECT_EQ(s.calls, 0);
}

TEST(Serve, AnswersComeWholeAndLeaveToSendComesFirst) {
    Served s;
    const std::string body = R"({"a":[1,2,3]})";
    const std::string head = "POST /invoke/echo HTTP/1.1\r\nHost: " + s.host() + "\r\nX-Ketterly-Token: " + s.token +
                             "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n";
    const std::string answer_body = R"({"echo":{"a":[1,2,3]}})";

    {
        RawClient client(s.port);
        ASSERT_TRUE(client.send_text(head + "Expect: 100-continue\r\n\r\n"));
        const auto leave_head = client.read_head();
        ASSERT_TRUE(leave_head) << "no leave to send the body came";
        const std::string& leave = *leave_head;
        char buffer[4096];
        EXPECT_TRUE(leave.starts_with("HTTP/1.1 100 Continue\r\n")) << leave;
        ASSERT_TRUE(client.send_text(body));
        std::string answer = leave.substr(leave.find("\r\n\r\n") + 4);
        while (!answer.ends_with(answer_body)) {
            const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
            ASSERT_GT(n, 0) << "the answer did not come whole: " << answer;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    }

    // Each request on a kept connection: the first read after the answer
    // begins holds its head and its whole body.
    RawClient client(s.port);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client.send_text(head + "\r\n" + body));
        pollfd ready{client.fd, POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 20000), 1);
        char buffer[4096];
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        const std::string first(buffer, static_cast<std::size_t>(n));
        EXPECT_TRUE(first.starts_with("HTTP/1.1 200 OK\r\n")) << first;
        EXPECT_TRUE(first.ends_with("\r\n\r\n" + answer_body)) << first;
    }
    EXPECT_EQ(s.calls, 4);
}

// Clients that trickle a header line now and then are dropped once their
// request has taken longer than it may, even though no single wait is long;
// the one worker they held then serves a prompt client.
TEST(Serve, SlowClientsAreDroppedAndOthersServed) {
    ServeLimits limits;
    limits.request_time = std::chrono::milliseconds(300);
    limits.connections = 2;
    Served s(limits);
    auto trickle = [&s] {
        RawClient client(s.port);
        if (!client.send_text("GET / HTTP/1.1\r\nHost: " + s.host() + "\r\n")) return false;
        for (int line = 0; line < 400; ++line) {
            if (client.closed_within(std::chrono::milliseconds(25))) return true;
            if (!client.send_text("X-Slow: " + std::to_string(line) + "\r\n")) return true;
        }
        return false;  // 10 s of trickling and still connected
    };
    auto first = std::async(std::launch::async, trickle);
    auto second = std::async(std::launch::async, trickle);
    httplib::Client client("127.0.0.1", s.port);
    client.set_read_timeout(20, 0);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
}

// Many idle connections, each opened and left without a request, do not hold
// the workers away from a client that sends its command at once: an idle one
// is closed once it has been quiet for the idle time, counted from when it
// connected, even when it waited that long for a worker.
// One prompt client's echo command, and how long its answer took.
std::pair<httplib::Result, std::chrono::steady_clock::duration> timed_echo(const Served& s) {
    const auto asked = std::chrono::steady_clock::now();
    httplib::Client client("127.0.0.1", s.port);
    client.set_read_timeout(30, 0);
    auto answer = client.Post("/invoke/echo", {{"X-Ketterly-Token", s.token}}, R"({"a":1})", "application/json");
    return {std::move(answer), std::chrono::steady_clock::now() - asked};
}

TEST(Serve, IdleConnectionsDoNotDelayAPromptClient) {
    ServeLimits limits;
    limits.connections = 4;
    limits.idle_time = std::chrono::milliseconds(1000);
    Served s(limits);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 64; ++i) idle.push_back(std::make_unique<RawClient>(s.port));

    auto [answer, took] = timed_echo(s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // Each idle connection holding a worker for the idle time in turn would
    // take 16 s; the wait is about one idle time.
    EXPECT_LT(took, std::chrono::seconds(6));
    EXPECT_TRUE(idle.front()->closed_within(std::chrono::seconds(10)));
    EXPECT_TRUE(idle.back()->closed_within(std::chrono::seconds(10)));
}

// A request that stops part way, in its head or in its body, holds its
// worker for about a second, not the many seconds a command may take: the
// prompt client queued behind it on the one worker is answered soon after.
TEST(Serve, StalledRequestsGiveTheirWorkerBackSoon) {
    ServeLimits limits;
    limits.connections = 1;
    Served s(limits);
    const std::string head = "POST /invoke/echo HTTP/1.1\r\nHost: " + s.host() + "\r\nX-Ketterly-Token: " + s.token +
                             "\r\n";
    const std::string stalls[] = {
        "GET / HTTP/1.1\r\nHost: " + s.host() + "\r\n",
        head,
        head + "Content-Length: 100\r\n\r\n{\"a\":",
        head + "Transfer-Encoding: chunked\r\n\r\n10\r\n{\"a\":",
    };
    for (const std::string& stall : stalls) {
        SCOPED_TRACE(stall);
        RawClient stalled(s.port);
        ASSERT_TRUE(stalled.send_text(stall));
        auto [answer, took] = timed_echo(s);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_LT(took, std::chrono::seconds(4));  // the worker was held 10 s before
        EXPECT_TRUE(stalled.closed_within(std::chrono::seconds(5)));
    }
    EXPECT_EQ(s.calls, 4);
}

// A client that takes a large answer slowly gives its worker back: one that
// takes a trickle is dropped when a write has waited the write time, one that
// keeps taking it steadily but slowly once the answer is overdue at the answer
// rate. The prompt client queued behind it on the one worker is then served.
TEST(Serve, SlowReadersGiveTheirWorkerBack) {
    ServeLimits limits;
    limits.connections = 1;
    limits.write_time = std::chrono::milliseconds(1000);
    limits.answer_rate = std::size_t{64} << 20;
    Served s(limits);
    // An answer much larger than what the two ends' socket buffers hold.
    const std::string args = R"({"a":")" + std::string(std::size_t{32} << 20, 'x') + R"("})";
    // Bytes taken each time the server has not closed within 25 ms: 160 KiB/s
    // and 2.5 MiB/s, the whole answer in 200 s and 13 s.
    for (const std::size_t piece : {std::size_t{4} << 10, std::size_t{64} << 10}) {
        SCOPED_TRACE(piece);
        RawClient reader(s.port);
        ASSERT_TRUE(reader.send_text("POST /invoke/echo HTTP/1.1\r\nHost: " + s.host() + "\r\nX-Ketterly-Token: " +
                                     s.token + "\r\nContent-Length: " + std::to_string(args.size()) +
                                     "\r\n\r\n" + args));
        std::atomic<bool> served{false};
        // When the answer's first bytes came: the limits count from its
        // writes, while reading and echoing 32 MiB before them takes a loaded
        // machine's sanitized build several seconds.
        std::atomic<std::chrono::steady_clock::rep> first_byte{0};
        auto slow = std::async(std::launch::async, [&reader, &served, &first_byte, piece] {
            // Until the prompt client has been served; then the rest as fast
            // as it comes.
            std::size_t taken = 0;
            std::vector<char> buffer(piece);
            for (int step = 0; step < 8000 && !served; ++step) {
                pollfd p{reader.fd, POLLRDHUP, 0};
                ::poll(&p, 1, 25);
                const ssize_t n = ::recv(reader.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return taken;
                if (n > 0 && taken == 0) first_byte = std::chrono::steady_clock::now().time_since_epoch().count();
                if (n > 0) taken += static_cast<std::size_t>(n);
            }
            const auto rest = reader.read_to_close();
            return taken + (rest ? rest->size() : 0);
        });
        httplib::Client client("127.0.0.1", s.port);
        client.set_read_timeout(30, 0);
        auto answer = client.Post("/invoke/echo", {{"X-Ketterly-Token", s.token}}, R"({"a":1})", "application/json");
        const auto answered = std::chrono::steady_clock::now();
        served = true;
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        const auto taken = slow.get();
        EXPECT_LT(taken, args.size()) << "the slow reader was sent the whole answer";
        ASSERT_NE(first_byte.load(), 0) << "the slow reader was sent nothing";
        const std::chrono::steady_clock::time_point began{std::chrono::steady_clock::duration{first_byte.load()}};
        // 1 s for a write, 0.5 s for 32 MiB at 64 MiB/s; the rest is room for a loaded machine.
        EXPECT_LT(answered - began, std::chrono::seconds(6));
    }
}

// Connections beyond the number open at most are answered 503 as they are
// accepted, while every worker is held and others wait for one; once those
// have gone, commands are served again.
TEST(Serve, ConnectionsBeyondTheirNumberAreRefusedAtOnce) {
    ServeLimits limits;
    limits.connections = 2;
    limits.open_connections = 4;
    limits.request_time = std::chrono::seconds(60);  // the partial requests below stay
    limits.idle_time = std::chrono::seconds(60);
    Served s(limits);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>(s.port));
        ASSERT_TRUE(held.back()->send_text("GET / HTTP/1.1\r\nHost: " + s.host() + "\r\n"));
    }
    for (int i = 0; i < 3; ++i) {
        RawClient extra(s.port);
        timeval soon{5, 0};  // held with the others, it would hear nothing for a minute
        ::setsockopt(extra.fd, SOL_SOCKET, SO_RCVTIMEO, &soon, sizeof soon);
        const auto answer = extra.read_to_close();
        ASSERT_TRUE(answer) << "not answered at once";
        EXPECT_TRUE(answer->starts_with("HTTP/1.1 503")) << *answer;
        EXPECT_NE(answer->find("as many connections open as it takes at once"), std::string::npos) << *answer;
    }
    EXPECT_EQ(s.calls, 0);

    held.clear();
    int status = 0;
    httplib::Client client("127.0.0.1", s.port);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (status != 200 && std::chrono::steady_clock::now() < deadline) {
        auto answer = client.Post("/invoke/echo", {{"X-Ketterly-Token", s.token}}, "{}", "application/json");
        status = answer ? answer->status : 0;
    }
    EXPECT_EQ(status, 200);
}

// When as many connections are open as Ketterly takes, a new one closes the
// idle connection that has waited longest without showing this run's token;
// the page's own connections, which carried it, stay open. With none to close,
// the new one is refused as before.
TEST(Serve, AFullHouseClosesAnIdleConnectionWithoutTheToken) {
    ServeLimits limits;
    limits.connections = 2;
    limits.open_connections = 2;
    limits.idle_time = std::chrono::seconds(60);  // none is closed for idling here
    Served s(limits);
    const std::string command = "POST /invoke/echo HTTP/1.1\r\nHost: " + s.host() + "\r\nX-Ketterly-Token: " + s.token +
                                "\r\nContent-Length: 2\r\n\r\n{}";
    auto answered = [](const RawClient& client, const std::string& request) {
        if (!client.send_text(request)) return std::string("not sent");
        return client.read_head().value_or("no answer");
    };

    RawClient page(s.port);  // the page's connection: it has sent the token
    EXPECT_TRUE(answered(page, command).starts_with("HTTP/1.1 200")) << "first command";
    RawClient untokened(s.port);  // fetched a page file and went quiet
    EXPECT_TRUE(answered(untokened, "GET /ketterly-bridge.js HTTP/1.1\r\nHost: " + s.host() + "\r\n\r\n")
                    .starts_with("HTTP/1.1 200"));

    // Sent again at once when refused: the quiet connection's worker marks
    // it idle only just after its answer has gone out.
    std::vector<std::unique_ptr<RawClient>> newcomers;
    std::string newcomer_answer;
    for (int attempt = 0; attempt < 50 && !newcomer_answer.starts_with("HTTP/1.1 200"); ++attempt) {
        newcomers.push_back(std::make_unique<RawClient>(s.port));
        newcomer_answer = answered(*newcomers.back(), command);
    }
    EXPECT_TRUE(newcomer_answer.starts_with("HTTP/1.1 200")) << newcomer_answer;
    EXPECT_TRUE(untokened.closed_within(std::chrono::seconds(10))) << "the untokened connection stayed";
    EXPECT_NE(answered(page, command).find("HTTP/1.1 200"), std::string::npos) << "the page's connection";

    // Both open ones carried the token: the next is refused.
    RawClient beyond(s.port);
    const auto refused = beyond.read_to_close();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with("HTTP/1.1 503")) << *refused;
    EXPECT_EQ(s.calls, 3);
}

// Hundreds of connections opened and left idle do not keep a command out: it
// is answered well before the idle ones have waited their idle time out,
// ahead of those still waiting for a worker. (Sent again without waiting
// when refused: a worker marks its connection idle only once it waits.)
TEST(Serve, ManyIdleConnectionsDoNotKeepACommandOut) {
    ServeLimits limits;
    limits.idle_time = std::chrono::seconds(30);
    Served s(limits);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<RawClient>(s.port));

    const auto asked = std::chrono::steady_clock::now();
    int status = 0;
    for (int attempt = 0; attempt < 5 && status != 200; ++attempt) {
        httplib::Client client("127.0.0.1", s.port);
        client.set_read_timeout(60, 0);
        auto answer = client.Post("/invoke/echo", {{"X-Ketterly-Token", s.token}}, R"({"a":1})", "application/json");
        status = answer ? answer->status : 0;
    }
    EXPECT_EQ(status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(20));
    EXPECT_TRUE(idle.front()->closed_within(std::chrono::seconds(10)));
}

// A range of a page file is served within the file; one that starts past its
// end is refused, several ranges or a range of a command's answer get the
// whole answer.
TEST(Serve, RangesStayWithinThePageFile) {
    Served s;
    const std::string file(find_page_file("/index.html", http_bridge_script())->bytes);
    const std::size_t n = file.size();
    ASSERT_GT(n, 100u);
    struct Case {
        std::string range;
        int status;
        std::string body;  // for 416, a part of the refusal
    };
    const Case cases[] = {
        {"bytes=999999999-", 416, "past its end"},
        {"bytes=" + std::to_string(n) + "-", 416, "past its end"},
        {"bytes=" + std::to_string(n) + "-" + std::to_string(n + 10), 416, "past its end"},
        {"bytes=0-4", 206, file.substr(0, 5)},
        {"bytes=10-999999999", 206, file.substr(10)},
        {"bytes=" + std::to_string(n - 1) + "-", 206, file.substr(n - 1)},
        {"bytes=-5", 206, file.substr(n - 5)},
        {"bytes=-999999999", 206, file},
        {"bytes=0-1,5-6", 200, file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        httplib::Client client("127.0.0.1", s.port);
        client.set_read_timeout(20, 0);
        auto answer = client.Get("/index.html", {{"Range", c.range}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        if (c.status == 416) {
            EXPECT_NE(answer->body.find(c.body), std::string::npos) << answer->body;
            continue;
        }
        EXPECT_EQ(answer->body, c.body);
        EXPECT_EQ(answer->get_header_value("Content-Length"), std::to_string(c.body.size()));
    }
    httplib::Client client("127.0.0.1", s.port);
    client.set_read_timeout(20, 0);
    auto command = client.Post("/invoke/echo", {{"X-Ketterly-Token", s.token}, {"Range", "bytes=999999999-"}},
                               R"({"a":1})", "application/json");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->status, 200);
    EXPECT_EQ(command->body, R"({"echo":{"a":1}})");
}

// Heads a careless server reads its own way: two hosts or two origins are
// refused, as the client may have meant either; a length that is no plain
// number is refused as unreadable, not as too large; a value is judged whole,
// a zero byte within it hiding nothing after it; a range in an unknown
// unit, or one that ends before it starts, is ignored and the whole answer
// given.
TEST(Serve, HeadsAreReadOneWayOnly) {
    Served s;
    const std::string file(find_page_file("/index.html", http_bridge_script())->bytes);
    const auto request = [&](const std::string& line, const std::string& headers, const std::string& body = "") {
        return line + " HTTP/1.1\r\nConnection: close\r\n" + headers + "\r\n" + body;
    };
    const std::string host = "Host: " + s.host() + "\r\n";
    const std::string token = "X-Ketterly-Token: " + s.token + "\r\n";
    const std::string origin = "Origin: http://" + s.host() + "\r\n";
    const std::string two = "Content-Length: 2\r\n";
    struct Case {
        std::string request;
        std::string answer_starts;
        std::string holds;
    };
    const Case cases[] = {
        {request("GET /index.html", host + host), "HTTP/1.1 400", "named its host more than once"},
        {request("GET /index.html", host + "Host: evil.example\r\n"), "HTTP/1.1 400", "named its host more than once"},
        {request("POST /invoke/echo", host + token + origin + origin + two, "{}"), "HTTP/1.1 400",
         "named its origin more than once"},
        {request("POST /invoke/echo", host + token + "Content-Length: +2\r\n", "{}"), "HTTP/1.1 400",
         "body length (its Content-Length) could not be read as a number of bytes"},
        {request("POST /invoke/echo", host + token + "Content-Length: 2,2\r\n", "{}"), "HTTP/1.1 400",
         "body length (its Content-Length) could not be read as a number of bytes"},
        // A zero byte within a value: what follows it is judged too, not cut off.
        {request("POST /invoke/echo", host + token + "Content-Length: 2" + '\0' + " 2\r\n", "{}"), "HTTP/1.1 400",
         "body length (its Content-Length) could not be read as a number of bytes"},
        {request("POST /invoke/echo", host + token + two + "Content-Length: 2" + '\0' + "7\r\n", "{}"),
         "HTTP/1.1 400", "gave its body's length twice, differently"},
        {request("GET /index.html", "Host: " + s.host() + '\0' + ".evil.example\r\n"), "HTTP/1.1 403",
         "not addressed to Ketterly's own address"},
        {request("POST /invoke/echo", host + "X-Ketterly-Token: " + s.token + '\0' + "x\r\n" + two, "{}"),
         "HTTP/1.1 403", "did not carry this run's token"},
        {request("POST /invoke/echo", host + token + origin + two, "{}"), "HTTP/1.1 200", R"({"echo":{}})"},
        {request("GET /index.html", host + "Range: items=0-5\r\n"), "HTTP/1.1 200", file},
        {request("GET /index.html", host + "Range: bytes=10-5\r\n"), "HTTP/1.1 200", file},
        {request("POST /invoke/echo", host + token + "range: items=0-5\r\n" + two, "{}"), "HTTP/1.1 200",
         R"({"echo":{}})"},
        {request("GET /index.html", host + "Range: bytes=0-4\r\n"), "HTTP/1.1 206", "\r\n\r\n" + file.substr(0, 5)},
        // The values the HTTP library acts on itself are judged whole too.
        {request("POST /invoke/echo", host + token + "Transfer-Encoding: chunked" + '\0' + "x\r\n", "2\r\n{}\r\n0\r\n\r\n"),
         "HTTP/1.1 400", "held a zero byte"},
        {request("POST /invoke/echo", host + token + "Expect: 100-continue" + '\0' + "x\r\n" + two, "{}"),
         "HTTP/1.1 400", "held a zero byte"},
        {request("POST /invoke/echo", host + token + "Content-Encoding: gzip" + '\0' + "x\r\n" + two, "{}"),
         "HTTP/1.1 400", "held a zero byte"},
        {request("POST /invoke/echo", host + token + "Transfer-Encoding: gzip\r\n", "{}"), "HTTP/1.1 501",
         "transfer encoding other than chunked"},
        {request("POST /invoke/echo", host + token + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n",
                 "2\r\n{}\r\n0\r\n\r\n"),
         "HTTP/1.1 501", "transfer encoding other than chunked"},
    };
    for (const Case& c : cases) {
        RawClient client(s.port);
        ASSERT_TRUE(client.send_text(c.request));
        const auto answer = client.read_to_close();
        ASSERT_TRUE(answer) << c.request;
        EXPECT_TRUE(answer->starts_with(c.answer_starts)) << c.request << "\n" << answer->substr(0, 300);
        EXPECT_NE(answer->find(c.holds), std::string::npos) << c.request << "\n" << answer->substr(0, 300);
    }
    EXPECT_EQ(s.calls, 2);
}

// A head with more header lines or bytes than a head may have is refused as
// soon as it passes the limit, before its end has come, and its connection
// ends; a head within both is served.
TEST(Serve, HeadsBeyondTheirLimitsAreRefusedBeforeTheirEnd) {
    const ServeLimits limits;
    Served s(limits);
    // Four header lines.
    const std::string start = "POST /invoke/echo HTTP/1.1\r\nHost: " + s.host() + "\r\nX-Ketterly-Token: " + s.token +
                              "\r\nConnection: close\r\nContent-Length: 2\r\n";
    const auto padded = [&](std::size_t lines, std::size_t length) {
        std::string head = start;
        for (std::size_t i = 0; i < lines; ++i) head += "X-Pad-" + std::to_string(i) + ": " + std::string(length, 'a') + "\r\n";
        return head;
    };
    const std::string too_many_lines = padded(limits.head_lines - 4 + 1, 1);
    const std::string too_many_bytes = padded(limits.head_bytes / 8000 + 1, 8000);
    ASSERT_LT(too_many_bytes.size(), limits.head_bytes + 8100);
    for (const std::string& head : {too_many_lines, too_many_bytes}) {
        RawClient client(s.port);
        ASSERT_TRUE(client.send_text(head));  // the blank line that would end it never comes
        const auto answer = client.read_to_close();
        ASSERT_TRUE(answer) << "no refusal came before the head ended";
        EXPECT_TRUE(answer->starts_with("HTTP/1.1 431 Request Header Fields Too Large\r\n")) << answer->substr(0, 300);
        EXPECT_NE(answer->find("\r\nConnection: close\r\n"), std::string::npos) << *answer;
        EXPECT_NE(answer->find("more header lines, or more bytes, than Ketterly takes"), std::string::npos) << *answer;
    }
    EXPECT_EQ(s.calls, 0);

    RawClient client(s.port);
    ASSERT_TRUE(client.send_text(padded(limits.head_lines - 4, 1) + "\r\n{}"));
    const auto answer = client.read_to_close();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->starts_with("HTTP/1.1 200")) << answer->substr(0, 300);
    EXPECT_TRUE(answer->ends_with(R"({"echo":{}})")) << *answer;
    EXPECT_EQ(s.calls, 1);
}

// A request that names its body's length twice, differently, is refused before
// anything runs; the same length twice frames the body as once.
TEST(Serve, ConflictingBodyLengthsAreRefused) {
    Served s;
    const std::string head = "POST /invoke/echo HTTP/1.1\r\nHost: " + s.host() + "\r\nX-Ketterly-Token: " + s.token +
                             "\r\nConnection: close\r\n";
    struct Case {
        std::string lengths;
        std::string answer_starts;
    };
    const Case cases[] = {
        {"Content-Length: 7\r\nContent-Length: 2\r\n", "HTTP/1.1 400"},
        {"Content-Length: 2\r\nContent-Length: 7\r\n", "HTTP/1.1 400"},
        {"Content-Length: 7\r\nContent-length: 7\r\n", "HTTP/1.1 200"},
    };
    for (const Case& c : cases) {
        RawClient client(s.port);
        ASSERT_TRUE(client.send_text(head + c.lengths + "\r\n" + R"({"a":1})"));
        const auto answer = client.read_to_close();
        ASSERT_TRUE(answer) << c.lengths;
        EXPECT_TRUE(answer->starts_with(c.answer_starts)) << c.lengths << *answer;
        if (c.answer_starts.ends_with("400"))
            EXPECT_NE(answer->find("gave its body's length twice, differently"), std::string::npos) << *answer;
    }
    EXPECT_EQ(s.calls, 1);
}

// A request that frames its body both by a length and by chunks is refused
// before anything runs, whichever header comes first; chunks alone are taken.
TEST(Serve, LengthWithChunkedBodyIsRefused) {
    Served s;
    const std::string head = "POST /invoke/echo HTTP/1.1\r\nHost: " + s.host() + "\r\nX-Ketterly-Token: " + s.token +
                             "\r\nConnection: close\r\n";
    const std::string chunked = "7\r\n{\"a\":1}\r\n0\r\n\r\n";
    struct Case {
        std::string framing;
        std::string answer_starts;
    };
    const Case cases[] = {
        {"Transfer-Encoding: chunked\r\nContent-Length: 7\r\n", "HTTP/1.1 400"},
        {"Content-Length: 7\r\nTransfer-Encoding: chunked\r\n", "HTTP/1.1 400"},
        {"Content-Length: 0\r\nTransfer-Encoding: chunked\r\n", "HTTP/1.1 400"},
        {"content-length: 27\r\ntransfer-encoding: chunked\r\n", "HTTP/1.1 400"},
        {"Transfer-Encoding: chunked\r\n", "HTTP/1.1 200"},
    };
    for (const Case& c : cases) {
        RawClient client(s.port);
        ASSERT_TRUE(client.send_text(head + c.framing + "\r\n" + chunked));
        const auto answer = client.read_to_close();
        ASSERT_TRUE(answer) << c.framing;
        EXPECT_TRUE(answer->starts_with(c.answer_starts)) << c.framing << *answer;
        if (c.answer_starts.ends_with("400"))
            EXPECT_NE(answer->find("gave its body's length and also sent the body in chunks"), std::string::npos)
                << *answer;
    }
    EXPECT_EQ(s.calls, 1);
}

// Writes a request head and then a chunked body piece by piece, until the
// server answers or stops taking bytes, or `most` bytes are sent; answers
// what the server sent and how much of the body went out.
std::pair<std::string, std::size_t> send_chunked(const RawClient& client, const std::string& head,
                                                 std::size_t most) {
    if (!client.send_text(head)) return {"", 0};
    const std::string piece(64 * 1024, 'x');
    char size_line[32];
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
    std::size_t sent = 0;
    while (sent < most) {
        pollfd p{client.fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) break;  // the answer came before the body ended
        if (!client.send_text(size_line + piece + "\r\n")) break;
        sent += piece.size();
    }
    if (sent >= most) client.send_text("0\r\n\r\n");
    return {client.read_to_close().value_or(""), sent};
}

// A body beyond the limit is refused before it has been read whole, however
// it is sent; a body within it still reaches its command; only commands take
// a body at all.
TEST(Serve, BodiesBeyondTheLimitAreRefusedWhateverTheirEncoding) {
    ServeLimits limits;
    limits.max_body = std::size_t{1} << 20;
    Served s(limits);
    const std::string token = "X-Ketterly-Token: " + s.token + "\r\n";
    const std::string host = "Host: " + s.host() + "\r\n";
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    const std::size_t plenty = std::size_t{256} << 20;
    struct Case {
        std::string head;
        std::size_t body;  // bytes of chunked body to offer at most; 0: none
        std::string answer_starts;
        std::string says;
    };
    const Case cases[] = {
        {"POST /invoke/echo HTTP/1.1\r\n" + host + token + chunked + "\r\n", plenty, "HTTP/1.1 413",
         "larger than the 1 MiB Ketterly takes"},
        {"POST /invoke/echo HTTP/1.1\r\n" + host + token + "Content-Length: 1048577\r\n\r\n", 0,
         "HTTP/1.1 413", "larger than the 1 MiB Ketterly takes"},
        {"POST /invoke/echo HTTP/1.1\r\n" + host + token + "Content-Length: 99999999999999999999999\r\n\r\n", 0,
         "HTTP/1.1 413", "larger than the 1 MiB Ketterly takes"},
        {"POST /index.html HTTP/1.1\r\n" + host + chunked + "\r\n", plenty, "HTTP/1.1 400",
         "Only commands, sent with POST to /invoke/<name>, take a request body"},
        {"PUT /invoke/echo HTTP/1.1\r\n" + host + token + chunked + "\r\n", plenty, "HTTP/1.1 400",
         "take a request body"},
        {"GET /events?token=" + s.token + " HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\n", 0,
         "HTTP/1.1 400", "take a request body"},
    };
    for (const Case& c : cases) {
        RawClient client(s.port);
        std::string answer;
        std::size_t sent = 0;
        if (c.body > 0) {
            std::tie(answer, sent) = send_chunked(client, c.head, c.body);
        } else {
            ASSERT_TRUE(client.send_text(c.head));
            answer = client.read_to_close().value_or("");
        }
        EXPECT_TRUE(answer.starts_with(c.answer_starts)) << c.head << "\n" << answer.substr(0, 200);
        EXPECT_NE(answer.find(c.says), std::string::npos) << c.head << "\n" << answer.substr(0, 400);
        EXPECT_LT(sent, plenty) << "the whole body was read:\n" << c.head;
    }
    EXPECT_EQ(s.calls, 0);

    // Within the limit a chunked body is a command's arguments as before.
    RawClient client(s.port);
    ASSERT_TRUE(client.send_text("POST /invoke/echo HTTP/1.1\r\n" + host + token + chunked +
                                 "Connection: close\r\n\r\n4\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\n\r\n"));
    auto answer = client.read_to_close();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->starts_with("HTTP/1.1 200")) << *answer;
    EXPECT_TRUE(answer->ends_with(R"({"echo":{"a":1}})")) << *answer;
    EXPECT_EQ(s.calls, 1);
}

// Opens an event stream on a raw socket and reads its greeting.
bool open_stream(const RawClient& client, const Served& s) {
    if (!client.send_text("GET /events?token=" + s.token + " HTTP/1.1\r\nHost: " + s.host() + "\r\n\r\n"))
        return false;
    std::string got;
    char buffer[1024];
    while (got.find(": ketterly\n\n") == std::string::npos) {
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        got.append(buffer, static_cast<std::size_t>(n));
        if (got.find("\r\n\r\n") != std::string::npos && !got.starts_with("HTTP/1.1 200")) return false;
    }
    return true;
}

// Event streams may hold only some of the workers: one more is refused with
// its reason and commands still answer; a stream whose reader has gone gives
// its place back soon.
TEST(Serve, EventStreamsBeyondTheirNumberAreRefused) {
    ServeLimits limits;
    limits.connections = 3;
    limits.event_streams = 2;
    Served s(limits);
    auto first = std::make_unique<RawClient>(s.port);
    RawClient second(s.port);
    ASSERT_TRUE(open_stream(*first, s));
    ASSERT_TRUE(open_stream(second, s));

    httplib::Client client("127.0.0.1", s.port);
    client.set_read_timeout(20, 0);
    // A stream that opens after all is left at once rather than read forever.
    int status = 0;
    std::string refusal;
    client.Get(
        "/events?token=" + s.token,
        [&](const httplib::Response& r) {
            status = r.status;
            return r.status != 200;
        },
        [&](const char* data, std::size_t size) {
            refusal.append(data, size);
            return true;
        });
    EXPECT_EQ(status, 503);
    EXPECT_NE(refusal.find("Too many of Ketterly's event streams are open"), std::string::npos) << refusal;
    auto answer = client.Post("/invoke/echo", {{"X-Ketterly-Token", s.token}}, "{}", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);

    first.reset();  // the page that read it has gone
    bool reopened = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reopened && std::chrono::steady_clock::now() < deadline) {
        RawClient third(s.port);
        reopened = open_stream(third, s);
    }
    EXPECT_TRUE(reopened);
}

// JSON an answer carries as written text goes out byte for byte.
TEST(Serve, WrittenAnswersGoOutAsWritten) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    auto answer = client.Post("/invoke/written", {{"X-Ketterly-Token", s.token}}, "{}", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"({"b":1.50,"a":[]})");
}

// Stopping while a command runs: its answer is still delivered, the open
// event stream ends, and the server's run returns.
TEST(Serve, StopLetsTheAnswerInFlightFinish) {
    Served s;
    auto held = std::async(std::launch::async, [&s] {
        httplib::Client client("127.0.0.1", s.port);
        client.set_read_timeout(20, 0);
        return client.Post("/invoke/held", {{"X-Ketterly-Token", s.token}}, "{}", "application/json");
    });
    s.held_started.get_future().wait();
    s.server.stop();
    s.release_held.set_value();
    auto answer = held.get();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"("finished")");
    s.thread.join();  // run() has returned
    httplib::Client late("127.0.0.1", s.port);
    late.set_connection_timeout(2, 0);
    EXPECT_FALSE(late.Get("/"));
}

// Quitting stops the server from within the command; the page still gets the
// answer, and the server ends after it.
TEST(Serve, QuitIsAnsweredBeforeTheServerEnds) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    client.set_read_timeout(20, 0);
    auto answer = client.Post("/invoke/quit_app", {{"X-Ketterly-Token", s.token}}, "{}", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "null");
    s.thread.join();
}

// A stop asked for before the server runs is not lost.
TEST(Serve, StopBeforeRunEndsTheRunAtOnce) {
    EventHub events;
    ServeServer server([](CommandRequest, AnswerSink answer) { answer(CommandAnswer::value(nullptr)); }, events,
                       random_token());
    ASSERT_TRUE(server.bind(0));
    server.stop();
    auto run = std::async(std::launch::async, [&server] { server.run(); });
    EXPECT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST(Serve, BannerLine) {
    EXPECT_EQ(serve_banner(8123, "abc"), "Ketterly is serving at http://127.0.0.1:8123/?token=abc");
    const std::string token = random_token();
    EXPECT_EQ(token.size(), 64u);
    EXPECT_NE(token, random_token());
}

}  // namespace
}  // namespace ketterly::platform
