/*
 * Gathers the command rows, sorts them by name once and finds a command by binary search.
 */
#include "router/command_table.hpp"

#include <algorithm>

namespace ketterly {

namespace {

std::vector<CommandEntry> build_table() {
    std::vector<CommandEntry> t = gathered_command_rows();
    std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return t;
}

}  // namespace

const std::vector<CommandEntry>& command_table() {
    // Built on first use and once only, even when threads race; it is never changed afterwards, so
    // pointers from find_command stay valid.
    static const std::vector<CommandEntry> table = build_table();
    return table;
}

const CommandEntry* find_command(std::string_view name) {
    const auto& t = command_table();
    // The search relies on the order the sort above made, so both must compare names alike.
    auto it = std::lower_bound(t.begin(), t.end(), name, [](const CommandEntry& e, std::string_view n) {
        return e.name < n;
    });
    // lower_bound stops at the first name not less than the one asked for, which may be a
    // different command or the end.
    if (it == t.end() || it->name != name) return nullptr;
    return &*it;
}

}  // namespace ketterly
