/*
 * Serves the page, its commands and an event stream over HTTP on the loopback address. A request
 * first passes the address check, then its route; commands and events also need the run's token. A
 * command blocks its HTTP thread until the invoker has answered, while events go from the hub into
 * one queue per open stream. The server only refers to the hub, which must therefore outlive it.
 * Call bind before run; stop ends the streams and then the listener.
 */
#include "platform/serve.hpp"

#include <openssl/rand.h>

#include <atomic>
#include <future>
#include <memory>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "platform/http.hpp"
#include "platform/web_assets.hpp"

namespace ketterly::platform {

Status EventHub::send(std::string_view event, const Json& payload) {
    std::lock_guard lock(mutex_);
    if (closed_) return fail("The page's event stream has closed.");
    Event e{std::string(event), to_compact(payload)};
    // The hub holds its streams weakly. A stream expires once its connection lets go of it, and
    // the next event clears it out.
    std::erase_if(streams_, [](const auto& s) { return s.expired(); });
    // Each stream gets its own copy, so a slow client does not take events away from another. With
    // no stream open the event is dropped and the send still succeeds.
    for (auto& weak : streams_)
        if (auto stream = weak.lock()) stream->queue.push_back(e);
    changed_.notify_all();
    return {};
}

EventSink EventHub::sink() {
    // The sink captures the hub's address, so it must not be used after the hub is gone.
    return [this](std::string_view event, const Json& payload) { return send(event, payload); };
}

std::shared_ptr<EventHub::Stream> EventHub::open() {
    auto stream = std::make_shared<Stream>();
    std::lock_guard lock(mutex_);
    stream->closed = closed_;
    streams_.push_back(stream);
    return stream;
}

std::optional<EventHub::Event> EventHub::next(const std::shared_ptr<Stream>& stream,
                                              std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups and against an event queued before the wait
    // began.
    changed_.wait_for(lock, timeout, [&] { return closed_ || !stream->queue.empty(); });
    // The queue is tested, not `closed_`, so events queued before closing are still delivered.
    // After that, a closed hub returns nothing at once instead of waiting out the timeout.
    if (stream->queue.empty()) return std::nullopt;
    Event e = std::move(stream->queue.front());
    stream->queue.pop_front();
    return e;
}

void EventHub::close_all() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

std::string random_token() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // The system's source never fails on Linux once seeded; refuse to go on
        // with a guessable token rather than serve unprotected.
        std::abort();
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // The high half goes first: a byte of 0xa7 becomes "a7", so 32 bytes make 64 characters.
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}

std::string serve_banner(int port, const std::string& token) {
    return "Ketterly is serving at http://127.0.0.1:" + std::to_string(port) + "/?token=" + token;
}

namespace {

bool same_secret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences are gathered over the whole length with no early exit, so the time taken does
    // not tell how many leading characters were right.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The packaged HTTP library compresses a body with brotli at its slowest
// setting whenever the browser offers it: over a second for a simulation answer
// or three.js, on loopback where compression gains nothing. A body of known
// length given through a content provider goes out as it is.
void set_body(httplib::Response& res, std::string body, const char* media_type) {
    if (body.empty()) {
        res.set_content(std::string(), media_type);
        return;
    }
    // The provider is called after the handler has returned, so it shares ownership of the body
    // instead of pointing at a local string.
    auto shared = std::make_shared<const std::string>(std::move(body));
    res.set_content_provider(shared->size(), media_type,
                             [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(shared->data() + offset, length);
                             });
}

void answer_text(httplib::Response& res, int status, std::string_view message) {
    res.status = status;
    // The message is sent as a JSON string, so the client can parse failures and JSON answers
    // alike.
    set_body(res, to_compact(Json(std::string(message))), "application/json");
}

}  // namespace

struct ServeServer::Impl {
    Invoker invoke;
    EventHub& events;
    std::string token;
    httplib::Server server;
    int port = 0;

    Impl(Invoker i, EventHub& e, std::string t) : invoke(std::move(i)), events(e), token(std::move(t)) {}

    // Only requests addressed to this very server, by its loopback address
    // and port, are served: another name in Host means a page elsewhere is
    // reaching in through a rebinding of its own name.
    bool host_allowed(const httplib::Request& req) const {
        const std::string host = req.get_header_value("Host");
        std::string port_text = std::to_string(port);
        port_text.insert(port_text.begin(), ':');
        if (host != "127.0.0.1" + port_text && host != "localhost" + port_text) return false;
        // Origin is checked only when sent, since browsers leave it out of many plain page loads.
        if (req.has_header("Origin")) {
            const std::string origin = req.get_header_value("Origin");
            if (origin != "http://127.0.0.1" + port_text && origin != "http://localhost" + port_text) return false;
        }
        return true;
    }

    void install() {
        // This runs ahead of the routing, so every route registered below is covered by it.
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (host_allowed(req)) return httplib::Server::HandlerResponse::Unhandled;
            answer_text(res, 403, "This request was not addressed to Ketterly's own address and was refused.");
            return httplib::Server::HandlerResponse::Handled;
        });

        server.Post(R"(/invoke/([A-Za-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res) {
            if (!same_secret(req.get_header_value("X-Ketterly-Token"), token)) {
                answer_text(res, 403, "This request did not carry this run's token and was refused.");
                return;
            }
            // A command without a body gets an empty object, not null.
            Json args = Json::object();
            if (!req.body.empty()) {
                auto parsed = parse_json(req.body);
                if (!parsed) {
                    answer_text(res, 400, "The command's arguments are not JSON: " + parsed.error());
                    return;
                }
                args = std::move(*parsed);
            }
            // The invoker may answer on another thread. The callback holds the promise by
            // reference, so this handler must not return before the answer is in.
            std::promise<CommandAnswer> promise;
            auto answered = promise.get_future();
            invoke(CommandRequest{req.matches[1], std::move(args)},
                   [&promise](CommandAnswer a) { promise.set_value(std::move(a)); });
            CommandAnswer answer = answered.get();
            // Raw bytes, a JSON value and an error are told apart in this order. A failed command
            // answers 400 with its sentence.
            if (const Bytes* bytes = answer.raw()) {
                res.status = 200;
                set_body(res, std::string(bytes->begin(), bytes->end()), "application/octet-stream");
            } else if (const OrderedJson* value = answer.json()) {
                res.status = 200;
                set_body(res, to_compact(*value), "application/json");
            } else {
                answer_text(res, 400, answer.error_text());
            }
        });

        server.Get("/events", [this](const httplib::Request& req, httplib::Response& res) {
            // The token comes in the query here because a browser's EventSource cannot set request
            // headers.
            if (!same_secret(req.get_param_value("token"), token)) {
                answer_text(res, 403, "This request did not carry this run's token and was refused.");
                return;
            }
            auto stream = events.open();
            res.set_header("Cache-Control", "no-store");
            // The lambda's copy of `stream` is what keeps the stream alive; it goes when the
            // connection ends.
            res.set_chunked_content_provider("text/event-stream", [this, stream](size_t, httplib::DataSink& sink) {
                // A comment line first, so the client knows the stream is open.
                static constexpr std::string_view hello = ": ketterly\n\n";
                if (!sink.write(hello.data(), hello.size())) return false;
                while (sink.is_writable()) {
                    // After 15 seconds without an event a comment line is sent instead, and that
                    // write also reveals a client that has gone away.
                    auto event = events.next(stream, std::chrono::seconds(15));
                    // A blank line ends each event in this format, so the payload must stay on one
                    // line.
                    std::string chunk = event ? "event: " + event->name + "\ndata: " + event->payload + "\n\n"
                                              : std::string(": keep-alive\n\n");
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                    // Tested only when no event came, so the queue is emptied before the stream
                    // ends.
                    if (!event && stream_closed()) break;
                }
                sink.done();
                return true;
            });
        });

        // This pattern also matches /events. Handlers are tried in the order they were registered,
        // so it has to stay last.
        server.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
            auto file = find_page_file(req.path, http_bridge_script());
            if (!file) {
                answer_text(res, 404, "There is no page file " + req.path + ".");
                return;
            }
            res.set_header("Content-Security-Policy", content_security_policy());
            res.set_header("X-Content-Type-Options", "nosniff");
            set_body(res, std::string(file->bytes), file->media_type.c_str());
        });
    }

    // Atomic because stop may be called from another thread while streams are reading it.
    std::atomic<bool> stopping{false};
    bool stream_closed() const { return stopping.load(); }
};

ServeServer::ServeServer(Invoker invoke, EventHub& events, std::string token)
    : impl_(std::make_unique<Impl>(std::move(invoke), events, std::move(token))) {
    impl_->install();
}

ServeServer::~ServeServer() { stop(); }

Result<int> ServeServer::bind(int port) {
    if (port < 0 || port > 65535) return fail("The port must be a number from 0 to 65535.");
    // Port 0 lets the system choose, and the chosen number comes back. Both branches report
    // failure as a negative number.
    int bound = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                          : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        return fail("Could not serve on 127.0.0.1 port " + std::to_string(port) +
                    ": the port is taken or not allowed. Choose another with --port, or 0 for any free port.");
    // host_allowed compares against this number, so it must be the real port, not the requested 0,
    // before the first request arrives.
    impl_->port = bound;
    return bound;
}

// Blocks the calling thread until stop is called.
void ServeServer::run() { impl_->server.listen_after_bind(); }

void ServeServer::stop() {
    // The flag is set before the hub wakes the waiting streams. In the other order a stream could
    // wake, still read false and go round its loop again.
    impl_->stopping = true;
    impl_->events.close_all();
    impl_->server.stop();
}

}  // namespace ketterly::platform
