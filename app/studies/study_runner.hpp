#pragma once
// How every study command runs: its record read from the arguments, its own
// stop token registered with the application while the body runs, the body's
// answer written as the command's answer.
//
// A study command is a table row and a body:
//   {"study_x", async, {request}, study_command<request_arg<read_x_request>, x_study>}
// where `read_x_request` reads the record (Result<R>(const Json&)) and
// `x_study` is Result<std::string>(const R&, const StudyRun&): the compact
// JSON answer, or the body's refusal as it stands. A study whose arguments
// are not one `request` record names, in place of request_arg<...>, its own
// reader of the call: Result<R>(const CommandCall&), failing with the whole
// "invalid args" text (invalid_args_text).
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "command/command_args.hpp"
#include "command/command_row.hpp"
#include "studies/point_evaluation.hpp"
#include "support/result.hpp"

namespace ketterly {

// What a study body gets besides its record.
struct StudyRun {
    const AppHandle& app;
    StudyContext context;  // the study's own stop token and the erosive runner
};

// The `request` argument read with a record reader; a refusal is the
// command's whole "invalid args" text.
template <auto read>
auto request_arg(const CommandCall& call) -> decltype(read(std::declval<const Json&>())) {
    auto request = read(call.args.json("request"));
    if (!request) return fail(invalid_args_text(call.name, "request", request.error()));
    return request;
}

// The failure text of a body that ended by a fault instead of answering.
std::string study_fault_text(std::string_view command, std::string_view what);

// Runs `body` with a fresh stop token that study_cancel can reach until the
// body returns, however it returns.
template <class Body>
CommandAnswer run_study(const CommandCall& call, Body&& body) {
    StudyRun run{call.app, StudyContext{CancelToken{}, erosive_prediction_runner()}};
    std::optional<RunningStudies::Entry> entry;
    if (call.app.state) entry.emplace(call.app.state->studies.enter(run.context.cancel, call.study_stops_at_dispatch));
    Result<std::string> answer = [&]() -> Result<std::string> {
        try {
            return body(std::as_const(run));
        } catch (const std::bad_alloc&) {
            throw;  // the router's out-of-memory answer says what to do
        } catch (const std::exception& e) {
            return fail(study_fault_text(call.name, e.what()));
        }
    }();
    if (!answer) return CommandAnswer::error(answer.error());
    return CommandAnswer::written(std::move(*answer));
}

template <auto read, auto body>
CommandAnswer study_command(const CommandCall& call) {
    auto request = read(call);
    if (!request) return CommandAnswer::error(request.error());
    return run_study(call, [&](const StudyRun& run) { return body(*request, run); });
}

}  // namespace ketterly
