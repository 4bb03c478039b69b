#include "shells/serve/serve.hpp"

#include <openssl/rand.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "page/web_assets.hpp"
#include "shells/serve/http.hpp"
#include "support/text.hpp"

namespace ketterly::platform {

Status EventHub::send(std::string_view event, const Json& payload) {
    std::lock_guard lock(mutex_);
    if (closed_) return fail("The page's event stream has closed.");
    Event e{std::string(event), to_compact(payload)};
    std::erase_if(streams_, [](const auto& s) { return s.expired(); });
    for (auto& weak : streams_)
        if (auto stream = weak.lock()) stream->queue.push_back(e);
    changed_.notify_all();
    return {};
}

EventSink EventHub::sink() {
    return [this](std::string_view event, const Json& payload) { return send(event, payload); };
}

std::shared_ptr<EventHub::Stream> EventHub::open(std::size_t at_most) {
    auto stream = std::make_shared<Stream>();
    std::lock_guard lock(mutex_);
    std::erase_if(streams_, [](const auto& s) { return s.expired(); });
    if (streams_.size() >= at_most) return nullptr;
    stream->closed = closed_;
    streams_.push_back(stream);
    return stream;
}

std::optional<EventHub::Event> EventHub::next(const std::shared_ptr<Stream>& stream,
                                              std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return closed_ || !stream->queue.empty(); });
    if (stream->queue.empty()) return std::nullopt;
    Event e = std::move(stream->queue.front());
    stream->queue.pop_front();
    return e;
}

bool EventHub::closed() {
    std::lock_guard lock(mutex_);
    return closed_;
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
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The packaged HTTP library compresses a body with brotli at its slowest
// setting whenever the browser offers it: over a second for a simulation answer
// or three.js, on loopback where compression gains nothing. A body of known
// length given through a content provider goes out as it is.
// The body is moved in and kept until the answer is written: a large answer is
// never copied on its way to the socket. A `std::string_view` body must name
// bytes that outlive the server.
template <typename Body>
void set_body(httplib::Response& res, Body body, const char* media_type) {
    if (body.empty()) {
        res.set_content(std::string(), media_type);
        return;
    }
    auto shared = std::make_shared<const Body>(std::move(body));
    res.set_content_provider(shared->size(), media_type,
                             [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(reinterpret_cast<const char*>(shared->data()) + offset, length);
                             });
}

void answer_text(httplib::Response& res, int status, std::string_view message) {
    res.status = status;
    set_body(res, to_compact(Json(std::string(message))), "application/json");
}


// ---- connections -------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// Waits until `fd` is ready for `events` or `until` passes; when `stop_fd` is
// given, also ends the wait once it becomes readable (the server is stopping).
// True when the socket is ready, also when it is ready by the time it is
// first looked at after `until`.
bool wait_ready(int fd, short events, Clock::time_point until, int stop_fd) {
    for (;;) {
        const auto left =
            std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        pollfd fds[2] = {{fd, events, 0}, {stop_fd, POLLIN, 0}};
        const int n = ::poll(fds, stop_fd >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (stop_fd >= 0 && (fds[1].revents & POLLIN)) return false;
        if (fds[0].revents & (POLLERR | POLLNVAL)) return false;
        if (fds[0].revents & (events | POLLHUP)) return true;
        if (left == 0) return false;
    }
}

// True once the client has closed its end: an event stream's reader that has
// gone, whose worker can be given back at once rather than at the next write
// that fails.
bool peer_closed(int fd) {
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// True when the client has sent bytes not read yet, or has closed its end.
bool has_bytes(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// How long the client has sent nothing: since its last bytes, or since it
// connected when it has sent none yet. The system keeps the count, so the time
// a new connection spent waiting for a worker counts as well.
std::chrono::milliseconds silent_for(int fd) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(info.tcpi_last_data_recv);
}

std::pair<std::string, int> address_of(int fd, bool peer) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    const int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                         : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    if (got != 0 || address.ss_family != AF_INET) return {"", 0};
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    return {text, ntohs(in->sin_port)};
}

// Watches the head of each answer written, for the "Connection: close" that
// ends the connection after it (a refused request's body is never read, so
// nothing after it on the connection can be trusted to be a request).
class AnswerHead {
public:
    void seen(const char* data, std::size_t size) {
        if (done_) return;
        head_.append(data, std::min<std::size_t>(size, 16384));
        auto end = head_.find("\r\n\r\n");
        // A leave to send the body ("100 Continue") comes before the answer's
        // own head, which alone says whether the connection ends.
        while (end != std::string::npos && interim(head_)) {
            head_.erase(0, end + 4);
            end = head_.find("\r\n\r\n");
        }
        if (end != std::string::npos || head_.size() >= 16384) {
            done_ = true;
            const std::string lower = ascii_lowercase(std::string_view(head_).substr(0, end));
            closes_ = lower.find("\r\nconnection: close\r\n") != std::string::npos ||
                      lower.ends_with("\r\nconnection: close");
            streams_events_ = lower.find("\r\ncontent-type: text/event-stream") != std::string::npos;
        }
    }
    bool closes() const { return closes_; }
    bool streams_events() const { return streams_events_; }
    void reset() { *this = AnswerHead(); }

private:
    static bool interim(std::string_view head) {
        return head.size() > 9 && head.starts_with("HTTP/1.") && head[8] == ' ' && head[9] == '1';
    }

    std::string head_;
    bool done_ = false;
    bool closes_ = false;
    bool streams_events_ = false;
};

// One client's socket as the HTTP library reads and writes it. Every read of a
// request ends at the request's deadline, however the bytes trickle in, and
// when the server stops; writes wait at most the write time each. The
// deadline moves on only with the bytes that come, at the request rate.
class SocketConnection final : public httplib::Stream {
public:
    SocketConnection(int fd, int stop_fd, const ServeLimits& limits) : fd_(fd), stop_fd_(stop_fd), limits_(limits) {}

    void begin_request() {
        request_began_ = Clock::now();
        request_bytes_ = 0;
        answer_.reset();
        answer_began_.reset();
        answer_bytes_ = 0;
    }
    bool read_failed() const { return read_failed_; }
    bool answer_closes() const { return answer_.closes(); }

    // Sends an answer's head still held back (see write); false when the
    // client did not take it in time.
    bool flush() {
        while (!held_.empty()) {
            if (!is_writable() || Clock::now() > write_until()) return false;
            const ssize_t n = ::send(fd_, held_.data(), held_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) return false;
            answer_bytes_ += static_cast<std::size_t>(n);
            held_.erase(0, static_cast<std::size_t>(n));
        }
        return true;
    }

    bool is_readable() const override {
        return off_ < len_ || wait_ready(fd_, POLLIN, read_until(), stop_fd_);
    }
    bool is_writable() const override {
        // An event stream asks before each event whether its reader is
        // still there; other answers are written whole even to a client
        // that has closed its sending end.
        if (answer_.streams_events() && peer_closed(fd_)) return false;
        return wait_ready(fd_, POLLOUT, write_until(), -1);
    }
    ssize_t read(char* ptr, size_t size) override {
        // A "100 Continue" is awaited by the client before it sends on.
        if (!flush()) {
            read_failed_ = true;
            return -1;
        }
        if (off_ == len_) {
            if (!wait_ready(fd_, POLLIN, read_until(), stop_fd_)) {
                read_failed_ = true;
                return -1;
            }
            // A large read goes straight to the caller; small ones (the head,
            // a byte at a time) are served from the buffer.
            if (size >= buffer_.size()) return receive(ptr, size);
            const ssize_t n = receive(buffer_.data(), buffer_.size());
            if (n <= 0) return n;
            off_ = 0;
            len_ = static_cast<std::size_t>(n);
        }
        const std::size_t take = std::min(size, len_ - off_);
        std::memcpy(ptr, buffer_.data() + off_, take);
        off_ += take;
        return static_cast<ssize_t>(take);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!answer_began_) {
            answer_began_ = Clock::now();
            // The head is held back and goes out with the body's first
            // bytes, in one send: the client is woken once for both. It is
            // sent on its own before a read, and once the request is done.
            if (size <= kHeldHead) {
                answer_.seen(ptr, size);
                held_.assign(ptr, size);
                return static_cast<ssize_t>(size);
            }
        }
        for (;;) {
            if (!is_writable() || Clock::now() > write_until()) return -1;
            // Without waiting: a blocking send of a large answer would wait
            // in the system for as long as the client makes any progress.
            ssize_t n;
            if (held_.empty()) {
                n = ::send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            } else {
                iovec parts[2] = {{held_.data(), held_.size()}, {const_cast<char*>(ptr), size}};
                msghdr message{};
                message.msg_iov = parts;
                message.msg_iovlen = 2;
                n = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) return n;
            answer_bytes_ += static_cast<std::size_t>(n);
            // Bytes of the held head first; none of this write's may be
            // taken yet, and the library then offers them again.
            const std::size_t of_head = std::min(held_.size(), static_cast<std::size_t>(n));
            held_.erase(0, of_head);
            const std::size_t of_these = static_cast<std::size_t>(n) - of_head;
            answer_.seen(ptr, of_these);
            return static_cast<ssize_t>(of_these);
        }
    }
    // Asked for at every request; a connection's ends do not move, so the
    // system is asked once.
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        if (!remote_) remote_ = address_of(fd_, true);
        std::tie(ip, port) = *remote_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        if (!local_) local_ = address_of(fd_, false);
        std::tie(ip, port) = *local_;
    }
    socket_t socket() const override { return fd_; }

private:
    // The time `bytes` take at `rate` bytes per second.
    static Clock::duration time_for(std::size_t bytes, std::size_t rate) {
        const double per_second = static_cast<double>(std::max<std::size_t>(rate, 1));
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(bytes) / per_second));
    }
    Clock::time_point read_until() const {
        return request_began_ + limits_.request_time + time_for(request_bytes_, limits_.request_rate);
    }
    Clock::time_point write_until() const {
        const auto now = Clock::now();
        const auto one_write = now + limits_.write_time;
        // An event stream is open for as long as the page is; only each of
        // its writes is bounded.
        if (answer_.streams_events() || !answer_began_) return one_write;
        return std::min(one_write, *answer_began_ + limits_.write_time + time_for(answer_bytes_, limits_.answer_rate));
    }
    ssize_t receive(char* ptr, std::size_t size) {
        ssize_t n;
        do n = ::recv(fd_, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        if (n <= 0) read_failed_ = true;
        else request_bytes_ += static_cast<std::size_t>(n);
        return n;
    }

    int fd_;
    int stop_fd_;
    const ServeLimits& limits_;
    Clock::time_point request_began_ = Clock::now();
    std::size_t request_bytes_ = 0;  // of the request being read
    std::optional<Clock::time_point> answer_began_;  // its first write
    std::size_t answer_bytes_ = 0;
    std::array<char, 4096> buffer_{};
    std::size_t off_ = 0, len_ = 0;
    bool read_failed_ = false;
    AnswerHead answer_;
    mutable std::optional<std::pair<std::string, int>> remote_, local_;
    // An answer's head written but not sent yet.
    static constexpr std::size_t kHeldHead = 16384;
    std::string held_;
};

// The heads of a connection's requests as the HTTP library reads them:
// each read whole before the library sees it, within the limits of a head,
// and without a Range the library cannot read. The library keeps every line
// of a head it reads, and answers such a Range 416 itself, before any
// handler, where a range in a unit other than bytes, or one that ends before
// it starts, is to be ignored and the whole answer given. The body passes
// untouched.
class RequestHeads final : public httplib::Stream {
public:
    RequestHeads(httplib::Stream& inner, const ServeLimits& limits) : inner_(inner), limits_(limits) {}

    // Reads the next request's head, up to the blank line that ends it or the
    // connection's end; false, with no byte read past the limit, when it has
    // more header lines or bytes than a head may.
    bool read_head() {
        head_.clear();
        at_ = 0;
        std::size_t bytes = 0, lines = 0;
        std::string line;
        for (;;) {
            line.clear();
            char c = 0;
            while (c != '\n') {
                if (bytes == limits_.head_bytes) return false;
                if (inner_.read(&c, 1) <= 0) {
                    // Cut short: the library finds the head unfinished.
                    take(line);
                    return true;
                }
                ++bytes;
                line.push_back(c);
            }
            if (line == "\r\n" || line == "\n") {
                head_ += line;
                return true;
            }
            // The request line, then the header lines.
            if (++lines > limits_.head_lines + 1) return false;
            take(line);
        }
    }

    bool is_readable() const override { return at_ < head_.size() || inner_.is_readable(); }
    bool is_writable() const override { return inner_.is_writable(); }
    ssize_t read(char* ptr, size_t size) override {
        if (at_ == head_.size()) return inner_.read(ptr, size);
        const std::size_t take = std::min(size, head_.size() - at_);
        std::memcpy(ptr, head_.data() + at_, take);
        at_ += take;
        return static_cast<ssize_t>(take);
    }
    ssize_t write(const char* ptr, size_t size) override { return inner_.write(ptr, size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { inner_.get_remote_ip_and_port(ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { inner_.get_local_ip_and_port(ip, port); }
    socket_t socket() const override { return inner_.socket(); }

private:
    // A Range header line whose value the library cannot read.
    static bool unreadable_range(std::string_view line) {
        constexpr std::string_view kName = "range:";
        if (line.size() < kName.size() || !equals_ignoring_ascii_case(line.substr(0, kName.size()), kName))
            return false;
        std::string_view value = line.substr(kName.size());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && std::string_view(" \t\r\n").find(value.back()) != std::string_view::npos)
            value.remove_suffix(1);
        httplib::Ranges ranges;
        return !httplib::detail::parse_range_header(std::string(value), ranges);
    }

    // Passes a line of the head on to the library, unless it is such a Range.
    void take(std::string_view line) {
        if (!unreadable_range(line)) head_ += line;
    }

    httplib::Stream& inner_;
    const ServeLimits& limits_;
    std::string head_;  // the head being passed on
    std::size_t at_ = 0;
};

// Requests given as bytes in memory, answers gathered as bytes.
class MemoryConnection final : public httplib::Stream {
public:
    explicit MemoryConnection(std::string_view in) : in_(in) {}
    bool exhausted() const { return at_ >= in_.size(); }
    std::string take_written() { return std::move(out_); }

    bool is_readable() const override { return !exhausted(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t take = std::min(size, in_.size() - at_);
        if (take == 0) return -1;
        std::memcpy(ptr, in_.data() + at_, take);
        at_ += take;
        return static_cast<ssize_t>(take);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    std::string_view in_;
    std::size_t at_ = 0;
    std::string out_;
};

// The workers that serve connections, counting the connections open: those
// being served and those waiting for a worker. The accept loop is the only
// one to hand connections in, so the count it admits by cannot be overtaken.
// Each worker notes the connection it serves: whether it waits for a request
// and whether it has shown this run's token. When as many are open as
// allowed, the one idle longest that has not shown the token is closed to
// make room, so a pile of idle connections cannot keep the page's commands
// out; the page's own connections, once they carried the token, stay.
class ConnectionQueue final : public httplib::TaskQueue {
public:
    ConnectionQueue(std::size_t workers, std::size_t at_most) : pool_(workers), at_most_(at_most) {}

    // A connection beyond the number open at most, with no idle one to make
    // room, is handled at once on the accept loop's own thread, which the
    // server then sees as a refusal (see refusing_here). One let in by
    // closing an idle one is served next, before those waiting longer: in a
    // full house they are mostly idle ones themselves.
    void enqueue(std::function<void()> serve) override {
        bool admitted = false;
        {
            std::lock_guard lock(mutex_);
            const bool room = open_ < at_most_;
            admitted = room || drop_oldest_idle();
            if (admitted) {
                ++open_;
                if (room) waiting_.push_back(std::move(serve));
                else waiting_.push_front(std::move(serve));
            }
        }
        if (!admitted) {
            refusing_.store(std::this_thread::get_id());
            serve();
            refusing_.store(std::thread::id());
            return;
        }
        pool_.enqueue([this] {
            std::function<void()> next;
            {
                std::lock_guard lock(mutex_);
                next = std::move(waiting_.front());
                waiting_.pop_front();
            }
            next();
            std::lock_guard lock(mutex_);
            const auto it = mine();
            const bool dropped = it != served_.end() && it->dropped;
            if (it != served_.end()) served_.erase(it);
            if (!dropped) --open_;
        });
    }
    void shutdown() override { pool_.shutdown(); }
    bool refusing_here() const { return refusing_.load() == std::this_thread::get_id(); }

    // The calling worker begins to serve `fd`, idle since `since`.
    void begin(int fd, Clock::time_point since) {
        std::lock_guard lock(mutex_);
        served_.push_back(Served{std::this_thread::get_id(), fd, since});
    }
    // The worker's connection has sent bytes of a request; false when it was
    // closed to make room first.
    bool take_request() {
        std::lock_guard lock(mutex_);
        const auto it = mine();
        if (it == served_.end()) return true;
        if (it->dropped) return false;
        it->idle = false;
        return true;
    }
    void showed_token() {
        std::lock_guard lock(mutex_);
        if (const auto it = mine(); it != served_.end()) it->tokened = true;
    }
    void idle_again() {
        std::lock_guard lock(mutex_);
        if (const auto it = mine(); it != served_.end()) {
            it->idle = true;
            it->idle_since = Clock::now();
        }
    }

private:
    struct Served {
        std::thread::id worker;
        int fd = -1;
        Clock::time_point idle_since;
        bool idle = true;
        bool tokened = false;
        bool dropped = false;
    };

    std::vector<Served>::iterator mine() {
        return std::find_if(served_.begin(), served_.end(),
                            [id = std::this_thread::get_id()](const Served& c) { return c.worker == id; });
    }

    // Closes the idle connection without the token that has waited longest;
    // its worker wakes at once and gives it up. It no longer counts as open.
    // One whose request has begun to arrive, not yet seen by its worker, is
    // not idle.
    bool drop_oldest_idle() {
        Served* oldest = nullptr;
        for (Served& c : served_)
            if (c.idle && !c.tokened && !c.dropped && (!oldest || c.idle_since < oldest->idle_since) &&
                !has_bytes(c.fd))
                oldest = &c;
        if (!oldest) return false;
        oldest->dropped = true;
        ::shutdown(oldest->fd, SHUT_RDWR);
        --open_;
        return true;
    }

    httplib::ThreadPool pool_;
    const std::size_t at_most_;
    std::mutex mutex_;
    std::size_t open_ = 0;
    std::deque<std::function<void()>> waiting_;  // for a worker, one pool task each
    std::vector<Served> served_;  // one per busy worker
    std::atomic<std::thread::id> refusing_{};
};

constexpr std::string_view kTooManyConnections =
    "Ketterly has as many connections open as it takes at once. Close other Ketterly pages or tabs, then reload "
    "this one.";
constexpr std::string_view kHeadTooLarge =
    "This request's head had more header lines, or more bytes, than Ketterly takes, and was refused.";

// An answer that ends its connection, written as bytes: for a request the
// HTTP library is not to read. `status` is the status line's code and text;
// `headers` are more header lines, each ending in CRLF.
std::string closing_answer(std::string_view status, std::string_view message, std::string_view headers = {}) {
    const std::string body = to_compact(Json(std::string(message)));
    return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + std::string(headers) + "Connection: close\r\n\r\n" + body;
}

// The refusal of a head longer than a head may be, the rest of it unread.
void refuse_head(httplib::Stream& connection) {
    const std::string answer = closing_answer("431 Request Header Fields Too Large", kHeadTooLarge);
    connection.write(answer.data(), answer.size());
}

// The answer to a connection beyond the number open at most, sent without
// waiting: its request is not read, and a send buffer that is full (it never
// is on a new connection) loses the answer, not the accept loop's time.
void refuse_connection(int sock) {
    const std::string answer = closing_answer("503 Service Unavailable", kTooManyConnections, "Retry-After: 1\r\n");
    [[maybe_unused]] const auto sent = ::send(sock, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(sock, SHUT_WR);
    // What the client has sent already is taken, so that closing ends the
    // connection in order rather than resetting it before the answer is read.
    char drain[4096];
    for (int i = 0; i < 16 && ::recv(sock, drain, sizeof drain, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(sock);
}

// The HTTP library's server with serve mode's own connection handling: request
// deadlines, the end of a connection after a refusal, and a stop that reaches
// every waiting connection.
class HttpServer final : public httplib::Server {
public:
    HttpServer(const ServeLimits& limits, int stop_fd, const std::atomic<bool>& stopping)
        : limits_(limits), stop_fd_(stop_fd), stopping_(stopping) {
        const std::size_t workers = std::max<std::size_t>(1, limits.connections);
        const std::size_t at_most = std::max(workers, limits.open_connections);
        new_task_queue = [this, workers, at_most] {
            auto* queue = new ConnectionQueue(workers, at_most);
            queue_.store(queue);
            return queue;
        };
        set_payload_max_length(limits.max_body);
    }

    // The library listens with room for 5 waiting connections: a burst of
    // connections beyond that has the system drop some, and their clients
    // try again only after a second or more. Listening again takes the
    // system's own bound.
    void widen_backlog() {
        const socket_t listening = svr_sock_;
        if (listening != INVALID_SOCKET) ::listen(listening, SOMAXCONN);
    }

    // Ends the accepting: shutting the listening socket down wakes the accept
    // loop at once, and makes it end at its start when it has not begun yet.
    void halt() {
        const socket_t listening = svr_sock_;
        if (listening != INVALID_SOCKET) ::shutdown(listening, SHUT_RDWR);
    }

    std::string answer_raw(std::string_view requests) {
        MemoryConnection connection(requests);
        RequestHeads heads(connection, limits_);
        for (int served = 0; served < 64 && !connection.exhausted(); ++served) {
            bool closed = false;
            if (!heads.read_head()) {
                refuse_head(connection);
                break;
            }
            if (!process_request(heads, false, closed, prepare) || closed) break;
        }
        return connection.take_written();
    }

    // Set by the server before it runs: what is done to each request once
    // its head is read, before it is answered, and whether it carries this
    // run's token.
    std::function<void(httplib::Request&)> prepare = [](httplib::Request&) {};
    std::function<bool(const httplib::Request&)> presents_token = [](const httplib::Request&) { return false; };

private:
    bool process_and_close_socket(socket_t sock) override {
        ConnectionQueue* const queue = queue_.load();
        if (queue && queue->refusing_here()) {
            refuse_connection(sock);
            return true;
        }
        // An answer's head and body are separate writes: without this the
        // body waits for the client's delayed acknowledgement, 40 ms a time.
        const int on = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        SocketConnection connection(sock, stop_fd_, limits_);
        RequestHeads heads(connection, limits_);
        // A new connection's wait began when it connected: many idle ones
        // queued for the workers are closed as soon as each is reached,
        // instead of each holding a worker for the idle time.
        const auto first_silence = silent_for(sock);
        if (queue) queue->begin(sock, Clock::now() - first_silence);
        const auto setup = [this, queue](httplib::Request& req) {
            prepare(req);
            if (queue && presents_token(req)) queue->showed_token();
        };
        for (int served = 0; served < 100 && !stopping_; ++served) {
            const auto silent = served == 0 ? first_silence : std::chrono::milliseconds(0);
            if (!wait_ready(sock, POLLIN, Clock::now() + limits_.idle_time - silent, stop_fd_)) break;
            if (queue && !queue->take_request()) break;
            connection.begin_request();
            if (!heads.read_head()) {
                refuse_head(connection);
                connection.flush();
                break;
            }
            bool closed = false;
            const bool answered = process_request(heads, stopping_ || served == 99, closed, setup);
            if (!connection.flush()) break;
            if (!answered || closed || connection.read_failed() || connection.answer_closes()) break;
            if (queue) queue->idle_again();
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return true;
    }

    const ServeLimits& limits_;
    int stop_fd_;
    const std::atomic<bool>& stopping_;
    // The accept loop's queue while it runs; the loop owns it.
    std::atomic<ConnectionQueue*> queue_{nullptr};
};

// ---- requests ----------------------------------------------------------------

constexpr std::string_view kInvokePrefix = "/invoke/";
constexpr std::string_view kNoToken = "This request did not carry this run's token and was refused.";
constexpr std::string_view kNotOurs = "This request was not addressed to Ketterly's own address and was refused.";
constexpr std::string_view kNoBodyHere =
    "Only commands, sent with POST to /invoke/<name>, take a request body; this request carried one and was refused.";
constexpr std::string_view kTwoLengths =
    "This request gave its body's length twice, differently, and was refused.";
constexpr std::string_view kUnreadableLength =
    "This request's body length (its Content-Length) could not be read as a number of bytes, and the request was "
    "refused.";
constexpr std::string_view kTwoHosts = "This request named its host more than once and was refused.";
constexpr std::string_view kTwoOrigins = "This request named its origin more than once and was refused.";
constexpr std::string_view kLengthAndChunks =
    "This request gave its body's length and also sent the body in chunks, and was refused.";
constexpr std::string_view kZeroByte =
    "This request's head held a zero byte, which no header may hold, and was refused.";
constexpr std::string_view kNotChunked =
    "This request sent its body in a transfer encoding other than chunked, which Ketterly does not take, and was "
    "refused.";
constexpr std::string_view kPastTheEnd =
    "This request asked for a part of a page file that lies past its end and was refused.";
constexpr std::string_view kTooManyStreams =
    "Too many of Ketterly's event streams are open. Close other Ketterly pages or tabs, then reload this one.";

std::string too_large_text(std::size_t max_body) {
    return "This request's body is larger than the " + std::to_string(max_body >> 20) +
           " MiB Ketterly takes and was refused. Send smaller arguments.";
}

// A command's address: /invoke/ and a name of letters, digits and underscores.
bool is_command_path(std::string_view path) {
    if (!path.starts_with(kInvokePrefix) || path.size() == kInvokePrefix.size()) return false;
    return std::all_of(path.begin() + static_cast<std::ptrdiff_t>(kInvokePrefix.size()), path.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// A header's value whole, as the request gave it. The library's own lookup
// hands the value on as a C string, which ends at a zero byte: "2\0 2" would
// be judged as "2", and the bytes after the zero never looked at. Empty when
// the request has no such header.
std::string header_text(const httplib::Request& req, const std::string& key, std::size_t id = 0) {
    auto [at, end] = req.headers.equal_range(key);
    for (; at != end && id > 0; --id) ++at;
    return at == end ? std::string() : at->second;
}

// Whether the HTTP library would read a body for this request: any method
// that may carry one (then without a length it reads to the connection's end),
// or any request that announces one.
bool carries_body(const httplib::Request& req) {
    if (req.has_header("Transfer-Encoding")) return true;
    if (req.has_header("Content-Length")) return header_text(req, "Content-Length") != "0";
    return req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE" ||
           req.method == "PRI";
}

// Whether the announced length is anything but digits: a sign, a space, a
// comma or a zero byte within it, or nothing at all.
bool unreadable_length(const httplib::Request& req) {
    if (!req.has_header("Content-Length")) return false;
    const std::string text = header_text(req, "Content-Length");
    return text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// The announced length when it is beyond `max_body`, or unreadable.
bool announces_too_much(const httplib::Request& req, std::size_t max_body) {
    if (!req.has_header("Content-Length")) return false;
    const std::string text = header_text(req, "Content-Length");
    std::uint64_t length = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    return ec != std::errc() || end != text.data() + text.size() || length > max_body;
}

// Whether the request names its body's length more than once, with values
// that differ: which of them frames the body is then a guess.
bool conflicting_lengths(const httplib::Request& req) {
    const std::size_t count = req.get_header_value_count("Content-Length");
    for (std::size_t i = 1; i < count; ++i)
        if (header_text(req, "Content-Length", i) != header_text(req, "Content-Length")) return true;
    return false;
}

// Whether a header's name or value holds a zero byte. The HTTP library reads
// the values it acts on itself (Transfer-Encoding, Expect, Content-Encoding,
// Connection) as C strings, cut at the first zero byte: "chunked\0x" would be
// taken as "chunked".
bool holds_zero_byte(const httplib::Request& req) {
    return std::any_of(req.headers.begin(), req.headers.end(), [](const auto& header) {
        return header.first.find('\0') != std::string::npos || header.second.find('\0') != std::string::npos;
    });
}

// Whether the body's transfer encoding, its value whole, is anything but
// chunked, the one the HTTP library reads: given twice, or a coding it would
// not undo, the body's end would be a guess.
bool other_transfer_encoding(const httplib::Request& req) {
    const std::size_t count = req.get_header_value_count("Transfer-Encoding");
    return count > 1 || (count == 1 && !equals_ignoring_ascii_case(header_text(req, "Transfer-Encoding"), "chunked"));
}

// Whether the request frames its body both by a length and by chunks: a
// server and a proxy in front of it could each pick a different one and so
// disagree where the next request starts.
bool length_and_chunks(const httplib::Request& req) {
    return req.has_header("Content-Length") && req.has_header("Transfer-Encoding");
}

// The page's files are answered in part for one range, brought within the
// file: the HTTP library counts a range's length without looking at the
// file's end. Several ranges, or a range of anything but a page file, get the
// whole answer, as if none had been asked for. A range that lies wholly past
// the end is left with its header and no range, which the refusal answers.
void fit_ranges(httplib::Request& req, std::string_view bridge) {
    if (req.ranges.empty()) return;
    std::optional<ServedFile> file;
    if (req.method == "GET" || req.method == "HEAD") file = find_page_file(req.path, bridge);
    if (!file || req.ranges.size() > 1) {
        req.ranges.clear();
        req.headers.erase("Range");
        return;
    }
    const auto size = static_cast<ssize_t>(file->bytes.size());
    auto [first, last] = req.ranges.front();
    if (first < 0) {  // the last `last` bytes
        first = last > 0 ? std::max<ssize_t>(0, size - last) : size;
        last = size - 1;
    } else if (last < 0 || last >= size) {
        last = size - 1;
    }
    req.ranges.clear();
    if (first < size && first <= last) req.ranges.push_back({first, last});
}

bool range_past_the_end(const httplib::Request& req) { return req.has_header("Range") && req.ranges.empty(); }

void refuse(httplib::Response& res, int status, std::string_view message) {
    answer_text(res, status, message);
    // The body of a refused request stays unread: the connection ends here.
    res.set_header("Connection", "close");
}

}  // namespace

struct ServeServer::Impl {
    Invoker invoke;
    EventHub& events;
    std::string token;
    ServeLimits limits;
    int stop_fd = -1;
    std::atomic<bool> stopping{false};
    HttpServer server;
    int port = 0;

    Impl(Invoker i, EventHub& e, std::string t, ServeLimits l)
        : invoke(std::move(i)),
          events(e),
          token(std::move(t)),
          limits(l),
          stop_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          server(limits, stop_fd, stopping) {}

    ~Impl() {
        if (stop_fd >= 0) ::close(stop_fd);
    }

    // Only requests addressed to this very server, by its loopback address
    // and port, are served: another name in Host means a page elsewhere is
    // reaching in through a rebinding of its own name.
    bool host_allowed(const httplib::Request& req) const {
        const std::string host = header_text(req, "Host");
        std::string port_text = std::to_string(port);
        port_text.insert(port_text.begin(), ':');
        if (host != "127.0.0.1" + port_text && host != "localhost" + port_text) return false;
        if (req.has_header("Origin")) {
            const std::string origin = header_text(req, "Origin");
            if (origin != "http://127.0.0.1" + port_text && origin != "http://localhost" + port_text) return false;
        }
        return true;
    }

    // The refusal of a request, judged from its head alone; nothing when it
    // may go on. Commands and the event stream need this run's token; only
    // commands take a body, and none beyond the limit.
    std::optional<std::pair<int, std::string>> refusal(const httplib::Request& req) const {
        // Which of two hosts or origins the request means would be a guess.
        if (req.get_header_value_count("Host") > 1) return std::pair{400, std::string(kTwoHosts)};
        if (req.get_header_value_count("Origin") > 1) return std::pair{400, std::string(kTwoOrigins)};
        if (!host_allowed(req)) return std::pair{403, std::string(kNotOurs)};
        if (conflicting_lengths(req)) return std::pair{400, std::string(kTwoLengths)};
        if (unreadable_length(req)) return std::pair{400, std::string(kUnreadableLength)};
        if (length_and_chunks(req)) return std::pair{400, std::string(kLengthAndChunks)};
        if (req.path.starts_with(kInvokePrefix) && !same_secret(header_text(req, "X-Ketterly-Token"), token))
            return std::pair{403, std::string(kNoToken)};
        if (req.path == "/events" && !same_secret(req.get_param_value("token"), token))
            return std::pair{403, std::string(kNoToken)};
        if (holds_zero_byte(req)) return std::pair{400, std::string(kZeroByte)};
        if (other_transfer_encoding(req)) return std::pair{501, std::string(kNotChunked)};
        if (carries_body(req) && !(req.method == "POST" && is_command_path(req.path)))
            return std::pair{400, std::string(kNoBodyHere)};
        if (announces_too_much(req, limits.max_body)) return std::pair{413, too_large_text(limits.max_body)};
        if (range_past_the_end(req)) return std::pair{416, std::string(kPastTheEnd)};
        return std::nullopt;
    }

    bool presents_token(const httplib::Request& req) const {
        return same_secret(header_text(req, "X-Ketterly-Token"), token) ||
               (req.path == "/events" && same_secret(req.get_param_value("token"), token));
    }

    void install() {
        server.prepare = [](httplib::Request& req) { fit_ranges(req, http_bridge_script()); };
        server.presents_token = [this](const httplib::Request& req) { return presents_token(req); };
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            auto refused = refusal(req);
            if (!refused) return httplib::Server::HandlerResponse::Unhandled;
            refuse(res, refused->first, refused->second);
            return httplib::Server::HandlerResponse::Handled;
        });
        // A client that waits for leave to send its body is refused before it
        // sends it.
        server.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
            auto refused = refusal(req);
            if (!refused) return 100;
            refuse(res, refused->first, refused->second);
            return refused->first;
        });

        // The body is taken through a reader so that its size is counted as
        // it comes, chunked or not, and after any decoding: a body beyond the
        // limit ends the reading there.
        server.Post(R"(/invoke/([A-Za-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res,
                                                         const httplib::ContentReader& read_body) {
            std::string body;
            bool too_large = false;
            const bool read = read_body([&](const char* data, std::size_t size) {
                if (size > limits.max_body - body.size()) {
                    too_large = true;
                    return false;
                }
                body.append(data, size);
                return true;
            });
            if (too_large) {
                refuse(res, 413, too_large_text(limits.max_body));
                return;
            }
            if (!read) {
                refuse(res, 400, "The command's arguments did not arrive whole; send the request again.");
                return;
            }
            Json args = Json::object();
            if (!body.empty()) {
                auto parsed = parse_json(body);
                if (!parsed) {
                    answer_text(res, 400, "The command's arguments are not JSON: " + parsed.error());
                    return;
                }
                args = std::move(*parsed);
            }
            std::promise<CommandAnswer> promise;
            auto answered = promise.get_future();
            invoke(CommandRequest{req.matches[1], std::move(args)},
                   [&promise](CommandAnswer a) { promise.set_value(std::move(a)); });
            CommandAnswer answer = answered.get();
            if (answer.is_bytes()) {
                res.status = 200;
                set_body(res, std::get<Bytes>(std::move(answer.content)), "application/octet-stream");
            } else if (answer.ok()) {
                res.status = 200;
                set_body(res, answer.take_json_text(), "application/json");
            } else {
                answer_text(res, 400, answer.error_text());
            }
        });

        server.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
            // Each open stream holds a worker; the stream ends with its
            // answer, and with it its place among the open ones.
            auto stream = events.open(limits.event_streams);
            if (!stream) {
                answer_text(res, 503, kTooManyStreams);
                return;
            }
            res.set_header("Cache-Control", "no-store");
            res.set_chunked_content_provider("text/event-stream", [this, stream](size_t, httplib::DataSink& sink) {
                // A comment line first, so the client knows the stream is open.
                static constexpr std::string_view hello = ": ketterly\n\n";
                if (!sink.write(hello.data(), hello.size())) return false;
                // Waits a second at a time, so that a reader that has gone is
                // noticed soon; a comment line every 15 s keeps the stream open.
                auto quiet_since = Clock::now();
                while (sink.is_writable()) {
                    auto event = events.next(stream, std::chrono::seconds(1));
                    if (!event && events.closed()) break;
                    if (!event && Clock::now() - quiet_since < std::chrono::seconds(15)) continue;
                    std::string chunk = event ? "event: " + event->name + "\ndata: " + event->payload + "\n\n"
                                              : std::string(": keep-alive\n\n");
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                    quiet_since = Clock::now();
                }
                sink.done();
                return true;
            });
        });

        server.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
            auto file = find_page_file(req.path, http_bridge_script());
            if (!file) {
                answer_text(res, 404, "There is no page file " + req.path + ".");
                return;
            }
            res.set_header("Content-Security-Policy", content_security_policy());
            res.set_header("X-Content-Type-Options", "nosniff");
            // The page's files are built into the program and live as long
            // as it does: they are written from where they are.
            set_body(res, file->bytes, file->media_type.c_str());
        });
    }

    void stop() {
        if (stopping.exchange(true)) return;
        if (stop_fd >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(stop_fd, &one, sizeof one);
        }
        events.close_all();
        server.halt();
    }
};

ServeServer::ServeServer(Invoker invoke, EventHub& events, std::string token, ServeLimits limits)
    : impl_(std::make_unique<Impl>(std::move(invoke), events, std::move(token), limits)) {
    impl_->install();
}

ServeServer::~ServeServer() { stop(); }

Result<int> ServeServer::bind(int port) {
    if (port < 0 || port > 65535) return fail("The port must be a number from 0 to 65535.");
    if (impl_->stop_fd < 0) return fail("Could not serve: the system refused the server a wake-up handle.");
    int bound = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                          : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        return fail("Could not serve on 127.0.0.1 port " + std::to_string(port) +
                    ": the port is taken or not allowed. Choose another with --port, or 0 for any free port.");
    impl_->port = bound;
    impl_->server.widen_backlog();
    return bound;
}

void ServeServer::run() {
    // A stop before the accept loop began has shut its socket: the loop ends
    // at its first accept.
    impl_->server.listen_after_bind();
}

void ServeServer::stop() { impl_->stop(); }

std::string ServeServer::answer_raw(std::string_view requests) { return impl_->server.answer_raw(requests); }

}  // namespace ketterly::platform
