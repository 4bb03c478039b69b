/*
 * Looks up a request's command by name and brings its answer to the sink. Synchronous and router
 * kinds run to the end on the caller's thread; an asynchronous one is counted as in flight, has
 * its arguments read on a runtime thread and does its work on the blocking pool, where studies are
 * held to a share of the threads. Such a task ends in finish, which answers and then lowers the
 * count. The destructor waits for that count to reach zero before it stops the threads, so tasks
 * may refer to Impl by plain pointer.
 */
#include "router/router.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <thread>

#include "router/command_table.hpp"

namespace ketterly {

std::string command_not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

namespace {

// A given size is taken as it is, even 1. The floor of 4 also covers hardware_concurrency()
// returning 0 when the number is unknown.
unsigned blocking_pool_size(const RouterOptions& options) {
    if (options.blocking_threads > 0) return options.blocking_threads;
    // File dialogs hold a worker for as long as the user looks at them, so the
    // pool never shrinks below a few workers.
    return std::max(4u, std::thread::hardware_concurrency());
}

// The studies' share of the blocking pool: long study bodies take at most
// this many of its threads, so that the other commands always find one.
unsigned study_share_size(const RouterOptions& options, unsigned pool) {
    // A pool of 4 gives 4 / 2 = 2, and a request for 8 is cut to 3. A pool of 1 gives 0, raised to
    // 1; there the inner max keeps the upper limit from falling below the lower one.
    const unsigned share = options.study_threads > 0 ? options.study_threads : pool / 2;
    return std::clamp(share, 1u, std::max(1u, pool - 1));
}

// Runs a handler so that exactly one answer comes out, whatever happens in it.
CommandAnswer run_handler(const CommandEntry& entry, const CommandCall& call) {
    if (!entry.handler) return CommandAnswer::error(not_available_text(entry.name));
    try {
        return entry.handler(call);
    } catch (const std::bad_alloc&) {
        return CommandAnswer::error("The command " + std::string(entry.name) +
                                    " ran out of memory and stopped without an answer. Close other programs or "
                                    "lower the resolution, then try again.");
    } catch (...) {
        return CommandAnswer::error("The command " + std::string(entry.name) +
                                    " stopped without an answer because of an internal fault. Try again; if it "
                                    "keeps happening, please report it.");
    }
}

}  // namespace

// study_mutex guards studies_running and studies_waiting, flight_mutex guards in_flight; no path
// holds both at once.
struct Router::Impl {
    AppHandle app;
    asio::io_context runtime;
    // Without this guard run() would return as soon as no task was queued, and the runtime threads
    // would end.
    asio::executor_work_guard<asio::io_context::executor_type> keep_running;
    std::vector<std::thread> runtime_threads;
    asio::thread_pool blocking;

    // Study bodies beyond the share wait here, in order, off the pool.
    std::mutex study_mutex;
    unsigned study_share;
    // Counts occupied places in the share; a place handed to a waiting study stays counted.
    unsigned studies_running = 0;
    std::deque<std::function<void()>> studies_waiting;

    std::mutex flight_mutex;
    std::condition_variable flight_done;
    size_t in_flight = 0;

    Impl(AppHandle a, const RouterOptions& options)
        : app(std::move(a)),
          keep_running(runtime.get_executor()),
          blocking(blocking_pool_size(options)),
          study_share(study_share_size(options, blocking_pool_size(options))) {
        const unsigned n = std::max(1u, options.task_threads);
        for (unsigned i = 0; i < n; ++i) runtime_threads.emplace_back([this] { runtime.run(); });
    }

    ~Impl() {
        {
            std::unique_lock lock(flight_mutex);
            // Tasks are counted before they are posted, so at zero none is left in the runtime's
            // queue for stop() to drop.
            flight_done.wait(lock, [this] { return in_flight == 0; });
        }
        keep_running.reset();
        runtime.stop();
        for (auto& t : runtime_threads) t.join();
        // A worker may still be leaving finish or looking for the next study, so it must end
        // before the mutexes are destroyed.
        blocking.join();
    }

    void task_started() {
        std::lock_guard lock(flight_mutex);
        ++in_flight;
    }

    // Answers a task's request and lets the router's end go ahead when it was the last.
    void finish(const AnswerSink& answer, CommandAnswer result) {
        // The answer goes out before the count falls; otherwise the router could be gone before
        // the sink was called.
        answer(std::move(result));
        std::lock_guard lock(flight_mutex);
        if (--in_flight == 0) flight_done.notify_all();
    }

    // Runs a study body on the blocking pool when the share has room, else
    // once an earlier study ends.
    void post_study(std::function<void()> body) {
        {
            std::lock_guard lock(study_mutex);
            // With a share of 2, a third study is queued. When one of the first two ends, the
            // third takes over its place and the count stays 2; it falls to 1 when the next one
            // ends with nothing waiting.
            if (studies_running >= study_share) {
                studies_waiting.push_back(std::move(body));
                return;
            }
            ++studies_running;
        }
        run_study_then_next(std::move(body));
    }

    void run_study_then_next(std::function<void()> body) {
        asio::post(blocking, [this, body = std::move(body)]() {
            body();
            std::function<void()> next;
            {
                std::lock_guard lock(study_mutex);
                if (studies_waiting.empty()) {
                    --studies_running;
                    return;
                }
                next = std::move(studies_waiting.front());
                studies_waiting.pop_front();
            }
            // Posted anew instead of run in a loop, so that other work queued on the pool can come
            // in between.
            run_study_then_next(std::move(next));
        });
    }

    // The task of an asynchronous command, on a runtime thread.
    void run_task(const CommandEntry& entry, std::shared_ptr<CommandRequest> request, std::uint64_t reports,
                  std::uint64_t stops, AnswerSink answer) {
        // Bad arguments are refused here, without taking up a pool worker.
        auto args = read_command_args(entry.name, entry.args, request->payload);
        if (!args) {
            finish(answer, CommandAnswer::error(args.error()));
            return;
        }

        if (entry.awaits_updater) {
            const UpdateCommand& update = entry.name == "check_update" ? app.check_update : app.install_update;
            if (!update) {
                finish(answer, CommandAnswer::error(not_available_text(entry.name)));
                return;
            }
            // The updater talks to the network synchronously: it waits on a
            // blocking-pool worker, never on a runtime thread that other
            // commands' tasks need.
            auto shared_answer = std::make_shared<AnswerSink>(std::move(answer));
            auto answered = std::make_shared<std::atomic<bool>>(false);
            const auto answer_once = [this, shared_answer, answered](CommandAnswer result) {
                // The update may answer and then throw. The first answer wins; a second would
                // lower in_flight twice for one task.
                if (!answered->exchange(true)) finish(*shared_answer, std::move(result));
            };
            asio::post(blocking, [this, &update, answer_once]() {
                try {
                    update(app, [answer_once](Result<OrderedJson> r) {
                        answer_once(r ? CommandAnswer::value(std::move(*r)) : CommandAnswer::error(r.error()));
                    });
                } catch (...) {
                    answer_once(CommandAnswer::error("The update stopped without an answer because of an internal "
                                                     "fault. Try again; if it keeps happening, please report it."));
                }
            });
            return;
        }

        // The body may be stored as a std::function, which must be copyable, and may wait long
        // after this method returns, so it shares ownership of the arguments and the request.
        auto shared_args = std::make_shared<Args>(std::move(*args));
        auto body = [this, &entry, request, reports, stops, shared_args, answer = std::move(answer)]() {
            CommandCall call{entry.name, *shared_args, request->payload, app, reports, stops};
            finish(answer, run_handler(entry, call));
        };
        if (entry.study) post_study(std::move(body));
        else asio::post(blocking, std::move(body));
    }
};

Router::Router(AppHandle app, RouterOptions options) : impl_(std::make_unique<Impl>(std::move(app), options)) {}

Router::~Router() = default;

const AppHandle& Router::app() const { return impl_->app; }

// Names outside the length limits are turned away before the lookup, so a command with a shorter
// or longer name would be unknown even with a row in the table.
bool Router::dispatch_command(CommandRequest request, AnswerSink answer) {
    // No command name is shorter than 8 or longer than 26 characters.
    if (request.name.size() < 8 || request.name.size() > 26) return false;
    const CommandEntry* entry = find_command(request.name);
    if (!entry) return false;

    if (entry->kind != CommandKind::asynchronous) {
        auto args = read_command_args(entry->name, entry->args, request.payload);
        if (!args) {
            answer(CommandAnswer::error(args.error()));
            return true;
        }
        CommandCall call{entry->name, *args, request.payload, impl_->app,
                         impl_->app.state ? impl_->app.state->unsaved_reports() : 0};
        answer(run_handler(*entry, call));
        return true;
    }

    impl_->task_started();
    // Both counts are taken at the time of the request, so a study that waits for its turn still
    // carries the values from when it was asked for.
    const std::uint64_t reports = impl_->app.state ? impl_->app.state->unsaved_reports() : 0;
    const std::uint64_t stops = impl_->app.state ? impl_->app.state->studies.stops() : 0;
    auto shared_request = std::make_shared<CommandRequest>(std::move(request));
    asio::post(impl_->runtime,
               [impl = impl_.get(), entry, shared_request, reports, stops, answer = std::move(answer)]() mutable {
                   impl->run_task(*entry, shared_request, reports, stops, std::move(answer));
               });
    return true;
}

void Router::invoke(CommandRequest request, AnswerSink answer) {
    // The name is copied before the request is moved away, and the sink is passed as a copy, since
    // both are needed again when the name is unknown.
    std::string name = request.name;
    if (!dispatch_command(std::move(request), answer)) answer(CommandAnswer::error(command_not_found_text(name)));
}

}  // namespace ketterly
