#pragma once
// The command router: the one road from the page to the program.
//
// The shell (window bridge or serve mode) hands every request of the page to
// Router::dispatch_command: a command name and its argument payload, with a
// sink that takes exactly one answer. The router matches the name exactly and
// runs the command in one of three ways:
//  - synchronous: inside dispatch_command, on the caller's thread (the window's
//    message thread), answered before it returns;
//  - answered by the router: likewise, for six small queries;
//  - asynchronous: a task on the router's asio runtime reads the arguments and
//    runs the work as one closure on the blocking pool; answered later, from a
//    pool or runtime thread.
// The shell marshals answers and events to its own main thread as it needs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "context/app_context.hpp"
#include "json/json.hpp"
#include "support/result.hpp"
#include "support/version.hpp"

namespace ketterly {

using Bytes = std::vector<std::uint8_t>;

// The argument payload of a request: a JSON object (keys a command does not
// read are ignored), or raw bytes when the shell's IPC carried bytes.
using CommandPayload = std::variant<Json, Bytes>;

struct CommandRequest {
    std::string name;
    CommandPayload payload = Json::object();
};

// JSON already written compactly (a domain body's own answer text): the shells
// send it as it stands, so a large answer is never read and written again.
struct JsonText {
    std::string text;
};

// The one answer of a request: a JSON value written in its record's own member
// order, JSON text already written, raw bytes (burn_field alone), or a failure
// sentence.
struct CommandAnswer {
    std::variant<OrderedJson, Bytes, Error, JsonText> content;

    static CommandAnswer value(OrderedJson v) { return {std::move(v)}; }
    static CommandAnswer written(std::string compact_json) { return {JsonText{std::move(compact_json)}}; }
    static CommandAnswer bytes(Bytes b) { return {std::move(b)}; }
    static CommandAnswer error(std::string message) { return {Error{std::move(message)}}; }
    // A body's compact JSON text, sent as it stands, or its failure.
    static CommandAnswer compact(Result<std::string> text) {
        if (!text) return error(text.error());
        return written(std::move(*text));
    }

    bool ok() const { return content.index() != 2; }
    bool is_bytes() const { return content.index() == 1; }
    // The value of an answer built from a JSON value; null for written text.
    const OrderedJson* json() const { return std::get_if<0>(&content); }
    const Bytes* raw() const { return std::get_if<1>(&content); }
    // The failure sentence; empty for a success.
    std::string error_text() const;
    // The compact JSON text the page receives for a JSON answer (written text
    // as it stands, moved out); empty for bytes and failures.
    std::string take_json_text();
};

// Takes the answer of one request. Called exactly once per dispatched request,
// from the dispatching thread (synchronous and router kinds) or from a worker
// thread (asynchronous kind).
using AnswerSink = std::function<void(CommandAnswer)>;

// A failure as the page receives it: the message as a JSON string, nothing more.
Json sync_error_from_text(std::string_view message);

// The shell's own answer to a name the router does not know.
std::string command_not_found_text(std::string_view name);

enum class CommandKind { synchronous, router, asynchronous };

struct RouterOptions {
    unsigned task_threads = 2;      // asio runtime threads running command tasks
    unsigned blocking_threads = 0;  // blocking pool size; 0 picks from the hardware
    // How many study bodies run at once; more wait their turn. 0: half the
    // blocking pool, at least one. Never the whole pool unless it has one thread.
    unsigned study_threads = 0;
};

class Router {
public:
    explicit Router(AppHandle app, RouterOptions options = {});
    // Waits for the tasks in flight to answer, then stops the runtime.
    ~Router();
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    // Routes one request. Returns false only for a name not in the table (then
    // nothing is answered and the shell answers command_not_found_text); for
    // every other name returns true, the answer given or to be given by a task.
    bool dispatch_command(CommandRequest request, AnswerSink answer);

    // dispatch_command, answering an unknown name with the not-found text:
    // what the shell does with every request.
    void invoke(CommandRequest request, AnswerSink answer);

    const AppHandle& app() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ketterly
