#pragma once
// The presence record: one small file per program of the family in the shared
// Apps folder, saying which program it is, its version, how to open it and
// which document formats it accepts.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "context/app_context.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly::platform {

struct Presence {
    std::string format;
    std::uint32_t version = 0;
    std::string app;
    std::string app_version;
    std::optional<std::string> deep_link_scheme;
    std::vector<std::string> accepts;
    std::string written_utc;
    std::optional<std::string> registries_version;
};

// What a program's presence file says: its record, or, for a presence
// record of a later version than this program reads, that version and the
// program version it names, so that the sentence can say the program is
// newer rather than missing.
struct SiblingPresence {
    std::optional<Presence> record;
    std::optional<std::uint64_t> newer_version;
    std::string newer_app_version;  // as the newer record writes it; may be empty
};

// The one reader of presence files, from a file's bytes: a "brennock.app"
// record of version 1, or a later version, or neither.
SiblingPresence sibling_presence_of(std::string_view bytes);

// The record in a file's bytes, or nothing for anything that is not a
// "brennock.app" record of version 1.
std::optional<Presence> parse_presence(std::string_view bytes);

// Reads Apps/<program>.json under the shared folder (a regular file, capped in
// size): a sibling's record, or the one this program left at its last start.
// Anything missing or unreadable gives neither member.
SiblingPresence read_sibling_presence(const std::filesystem::path& shared, std::string_view program);
// The same under the program's shared folder; neither member when there is none.
SiblingPresence read_sibling_presence(const AppHandle& app, std::string_view program);

// True when there is a record and it lists `tag` ("brennock.flight-motor/1")
// in its accepts, compared exactly.
bool presence_accepts(const std::optional<Presence>& record, std::string_view tag);

// The record as this program writes it: pretty JSON with a line end.
std::string presence_text(const Presence& record);

// The record's members in their declared order, an absent scheme as null and
// an absent registries version left out.
OrderedJson write_presence(const Presence& record);

using Version = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;

// (major, minor, patch) of a version text; pieces that cannot be read count 0.
Version parse_version(std::string_view text);

// The newest program version known to have published the registries.
std::optional<std::string> presence_registries_version(const std::optional<Presence>& record);

// The format tags this program accepts, in the order it writes them.
const std::vector<std::string>& accepted_formats();

// This program's record for this start, given the previous one.
Presence own_presence(const std::optional<Presence>& previous, bool link_handler_registered,
                      std::string written_utc);

// Writes Apps/Ketterly.json; the caller reports a failure on standard error.
Status write_own_presence(const AppHandle& app);

}  // namespace ketterly::platform
