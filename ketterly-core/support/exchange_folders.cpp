/*
 * Builds the paths and names by joining text alone, so a result says nothing about whether the
 * folder or file exists. The inbox paths stack on one another, done and sent being built on the
 * program's inbox and the inbox on subfolder.
 */
#include "support/exchange_folders.hpp"

#include <string>

#include "support/version.hpp"

namespace ketterly::exchange {

namespace fs = std::filesystem;

// `name` has to be relative: joining a path that starts with "/" replaces `shared` instead of
// extending it.
fs::path subfolder(const fs::path& shared, std::string_view name) { return shared / fs::path(name); }

fs::path inbox_folder(const fs::path& shared, std::string_view program) {
    return subfolder(shared, kInbox) / fs::path(program);
}

fs::path inbox_done_folder(const fs::path& shared, std::string_view program) {
    return inbox_folder(shared, program) / fs::path(kInboxDone);
}

fs::path inbox_sent_folder(const fs::path& shared, std::string_view program) {
    return inbox_folder(shared, program) / fs::path(kInboxSent);
}

fs::path flight_motors_folder(const fs::path& shared) {
    return subfolder(shared, kThrustCurves) / fs::path(kAppName);
}

std::string presence_file_name(std::string_view program) { return std::string(program) + ".json"; }

std::string item_file_name(std::string_view id) { return std::string(id) + ".json"; }

std::string filed_sent_copy_name(std::string_view id) { return std::string(id) + ".sent.json"; }

std::string filed_case_suggestion_name(std::string_view id) { return std::string(id) + ".case.json"; }

std::string item_id(std::string_view prefix, std::string_view utc_text, std::uint32_t number) {
    std::string id(prefix);
    for (char c : utc_text)
        if (c != '-' && c != ':') id += c;
    static constexpr char kDigits[] = "0123456789abcdef";
    id += '_';
    // Shifts 20, 16, 12, 8, 4 and 0 pick six digits, highest first, so numbers that differ only
    // above bit 23 give the same id for one prefix and time.
    for (int shift = 20; shift >= 0; shift -= 4) id += kDigits[(number >> shift) & 0xF];
    return id;
}

}  // namespace ketterly::exchange
