#pragma once
// The table of the page's commands: each name with its kind, its arguments in
// the order they are read, and the handler that does its work.
#include <string_view>
#include <vector>

#include "router/command_args.hpp"
#include "router/router.hpp"

namespace ketterly {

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

// Every command, in byte order of name.
const std::vector<CommandEntry>& command_table();

// The entry whose name equals `name` exactly, or null.
const CommandEntry* find_command(std::string_view name);

// The answer of a command whose work is not in this version yet.
std::string not_available_text(std::string_view name);

}  // namespace ketterly
