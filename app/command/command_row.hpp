#pragma once
// One row of the command table: a command's name, its kind, its arguments in
// the order they are read, and the handler that does its work. Each subsystem
// declares the rows of its own commands beside their handlers.
#include <cstdint>
#include <string_view>
#include <vector>

#include "command/command_answer.hpp"
#include "command/command_args.hpp"
#include "context/app_context.hpp"

namespace ketterly {

enum class CommandKind { synchronous, router, asynchronous };

// What a handler gets: the command's name, its arguments read per the table,
// the raw payload and the running application.
struct CommandCall {
    std::string_view name;
    const Args& args;
    const CommandPayload& payload;
    const AppHandle& app;
    // AppState::unsaved_reports() when the router received the request: the
    // page's design as sent is what a save makes clean.
    std::uint64_t unsaved_reports_at_dispatch = 0;
    // RunningStudies::stops() when the router received the request: a Stop
    // pressed after that reaches the study even while it waits to start.
    std::uint64_t study_stops_at_dispatch = 0;
};

using CommandHandler = CommandAnswer (*)(const CommandCall&);

struct CommandEntry {
    std::string_view name;
    CommandKind kind;
    std::vector<ArgSpec> args;
    CommandHandler handler = nullptr;  // none: the work is not in this version yet
    bool awaits_updater = false;       // run from the task through the shell's updater
    // A study that may run for minutes: its body takes a thread of the
    // studies' share of the blocking pool, so that studies never hold every
    // thread the other commands need.
    bool study = false;
};

// Arguments that many commands read under the same key.
inline constexpr ArgSpec kMotorArg{"motor", ArgKind::design};
inline constexpr ArgSpec kPropellantArg{"propellant", ArgKind::propellant};
inline constexpr ArgSpec kRunArg{"run", ArgKind::erosive_inputs_or_null};
inline constexpr ArgSpec kHardwareOrNullArg{"hardware", ArgKind::object_or_null};
inline constexpr ArgSpec kTracesArg{"traces", ArgKind::list};
inline constexpr ArgSpec kRequestArg{"request", ArgKind::record};
// The page's unit choice for the command's sentences (read_units_arg).
inline constexpr ArgSpec kUnitsArg{"units", ArgKind::any_or_null};

inline CommandEntry sync_row(std::string_view name, std::vector<ArgSpec> args, CommandHandler handler) {
    return {name, CommandKind::synchronous, std::move(args), handler};
}

// Answered on the message thread like a synchronous command: one of the
// router's small queries.
inline CommandEntry router_row(std::string_view name, std::vector<ArgSpec> args, CommandHandler handler) {
    return {name, CommandKind::router, std::move(args), handler};
}

inline CommandEntry async_row(std::string_view name, std::vector<ArgSpec> args, CommandHandler handler) {
    return {name, CommandKind::asynchronous, std::move(args), handler};
}

inline CommandEntry study_row(std::string_view name, std::vector<ArgSpec> args, CommandHandler handler) {
    return {name, CommandKind::asynchronous, std::move(args), handler, false, true};
}

}  // namespace ketterly
