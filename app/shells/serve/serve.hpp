#pragma once
// Serve mode: the page and its commands over HTTP on the loopback address, for
// machines without a desktop. The page is served from memory; commands come as
// POST /invoke/<name> with the argument object as body and the run's token in
// X-Ketterly-Token; events go out as Server-Sent Events from
// GET /events?token=<token>. Requests without the token, or naming a host other
// than the loopback address and this port, are refused before anything runs
// and before their body is read.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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
    // A new stream, or none when `at_most` streams are open already.
    std::shared_ptr<Stream> open(std::size_t at_most = SIZE_MAX);
    // Waits for the next event of a stream, up to `timeout`; nothing on timeout
    // or once the hub is closed.
    std::optional<Event> next(const std::shared_ptr<Stream>& stream, std::chrono::milliseconds timeout);
    void close_all();
    bool closed();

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

// How long serve mode waits for its clients, and how many it serves at once.
// A client that is slower than these is dropped, so that a few slow or
// stalled connections cannot hold every worker.
struct ServeLimits {
    // One request, head and body, from its first byte: this long, plus the
    // time its bytes take at `request_rate`. A browser on the loopback
    // address sends a head in one piece and a body at hundreds of MiB/s, so
    // a request still unread after a second is a stalled or trickling
    // client, and its worker is given back then rather than after many
    // seconds; a large body still has all the time it needs.
    std::chrono::milliseconds request_time{1000};
    std::size_t request_rate = std::size_t{1} << 20;  // bytes per second
    // A connection waiting for its request: a new one counts from when it
    // connected (time spent waiting for a worker included), a kept-open one
    // from its last answer. Idle connections are closed after this, so many
    // of them delay a prompt client by this much at most.
    std::chrono::milliseconds idle_time{2000};
    // One write of an answer waiting for the client to take bytes. An answer
    // as a whole, event streams apart, has this long plus the time its bytes
    // take at `answer_rate`: a client that takes a large answer a trickle
    // at a time gives its worker back instead of holding it for minutes.
    std::chrono::milliseconds write_time{10000};
    std::size_t answer_rate = std::size_t{1} << 20;  // bytes per second
    std::size_t connections = 32;
    // Connections open at once, those waiting for a worker included. One
    // beyond this is answered 503 and closed as it is accepted, without
    // taking a worker or waiting for its request, so a flood of connections
    // cannot pile up unbounded. A browser opens six or so per page.
    std::size_t open_connections = 128;
    // A command's arguments, as received (whatever the transfer encoding)
    // and as decoded; a larger request is refused before it is read whole.
    std::size_t max_body = std::size_t{64} << 20;
    // Event streams open at once: each holds one of the connections' workers
    // for as long as it is open, so they may never take them all.
    std::size_t event_streams = 8;
    // A request's head: its header lines, and its bytes, the request line
    // and the blank line that ends it included. A browser sends a few dozen
    // lines, a few KiB; a head that passes either is refused (431) as soon
    // as it does, the rest unread, and its connection ends.
    std::size_t head_lines = 100;
    std::size_t head_bytes = std::size_t{64} << 10;
};

class ServeServer {
public:
    ServeServer(Invoker invoke, EventHub& events, std::string token, ServeLimits limits = {});
    ~ServeServer();
    ServeServer(const ServeServer&) = delete;
    ServeServer& operator=(const ServeServer&) = delete;

    // Binds 127.0.0.1 at `port` (0 picks a free one); answers the bound port.
    Result<int> bind(int port);
    // Serves until stop(); call after bind. Returns once every connection has
    // ended: answers in flight are written first.
    void run();
    // Ends serving: no new connection or request is taken, the event streams
    // close, and run() returns once the answers in flight are written. Safe
    // from any thread, from within a command, and before run().
    void stop();

    // Answers requests given as raw bytes, without a socket: every request in
    // `requests` in turn, the raw bytes of the answers returned. The commands
    // must answer before the invoker returns. For tests and fuzzing.
    std::string answer_raw(std::string_view requests);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ketterly::platform
