#pragma once
// Serve mode: the page and its commands over HTTP on the loopback address, for
// machines without a desktop. The page is served from memory; commands come as
// POST /invoke/<name> with the argument object as body and the run's token in
// X-Ketterly-Token; events go out as Server-Sent Events from
// GET /events?token=<token>. Requests without the token, or naming a host other
// than the loopback address and this port, are refused before anything runs.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "router/router.hpp"

namespace ketterly::platform {

// Hands a request to the program and takes its one answer.
using Invoker = std::function<void(CommandRequest, AnswerSink)>;

// The events of this run, kept for the page's event streams. Each stream gets
// every event sent after it opened.
class EventHub {
public:
    struct Event {
        std::string name;
        std::string payload;  // compact JSON
    };

    Status send(std::string_view event, const Json& payload);
    EventSink sink();

    // A stream: events are queued here until it takes them.
    struct Stream {
        std::deque<Event> queue;
        bool closed = false;
    };
    std::shared_ptr<Stream> open();
    // Waits for the next event of a stream, up to `timeout`; nothing on timeout
    // or once the hub is closed.
    std::optional<Event> next(const std::shared_ptr<Stream>& stream, std::chrono::milliseconds timeout);
    void close_all();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::weak_ptr<Stream>> streams_;
    bool closed_ = false;
};

// 32 random bytes as 64 hexadecimal digits, from the system's random source.
std::string random_token();

// The one line serve mode prints.
std::string serve_banner(int port, const std::string& token);

class ServeServer {
public:
    ServeServer(Invoker invoke, EventHub& events, std::string token);
    ~ServeServer();
    ServeServer(const ServeServer&) = delete;
    ServeServer& operator=(const ServeServer&) = delete;

    // Binds 127.0.0.1 at `port` (0 picks a free one); answers the bound port.
    Result<int> bind(int port);
    // Serves until stop(); call after bind.
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ketterly::platform
