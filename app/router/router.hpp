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

#include "command/command_answer.hpp"
#include "context/app_context.hpp"
#include "json/json.hpp"
#include "support/result.hpp"
#include "support/version.hpp"

namespace ketterly {

struct CommandRequest {
    std::string name;
    CommandPayload payload = Json::object();
};

// Takes the answer of one request. Called exactly once per dispatched request,
// from the dispatching thread (synchronous and router kinds) or from a worker
// thread (asynchronous kind).
using AnswerSink = std::function<void(CommandAnswer)>;

// The shell's own answer to a name the router does not know.
std::string command_not_found_text(std::string_view name);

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
