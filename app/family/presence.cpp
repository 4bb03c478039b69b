/*
 * Reads and writes the small JSON records by which programs sharing a folder announce themselves,
 * and compares the versions in them. Bytes from a file go through sibling_presence_of, which tries
 * the full record shape first and a reduced one second. Writing runs the other way:
 * write_own_presence reads the record already on disk, own_presence builds the new one from it,
 * and presence_text turns that into the text stored. Both directions use presence_shape, so a
 * change to that shape alters what is accepted as well as what is written.
 */
#include "family/presence.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

#include "files/atomic_write.hpp"
#include "files/read_file.hpp"
#include "files/shared_folders.hpp"
#include "json/document_envelope.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "platform/platform.hpp"
#include "support/exchange_folders.hpp"
#include "support/utc_time.hpp"
#include "support/version.hpp"

namespace ketterly::platform {

namespace fs = std::filesystem;

namespace {

const RecordShape<Presence>& presence_shape() {
    static const RecordShape<Presence> shape{
        "Presence",
        {
            required("format", &Presence::format, text_kind),
            required("version", &Presence::version, u32_kind),
            required("app", &Presence::app, text_kind),
            required("app_version", &Presence::app_version, text_kind),
            optional("deep_link_scheme", &Presence::deep_link_scheme, text_kind, WhenAbsent::written_null),
            defaulted("accepts", &Presence::accepts, list_of(text_kind)),
            defaulted("written_utc", &Presence::written_utc, text_kind),
            optional("registries_version", &Presence::registries_version, text_kind),
        },
    };
    return shape;
}

constexpr std::string_view kPresenceFormat = "brennock.app";

// The parser keeps the last value of a repeated key; a presence record with
// one is refused instead, since which value its writer meant cannot be told.
// The refusals are never shown: a record that does not read is no program.
constexpr DocumentRules kPresenceRules{
    .envelope = {.format = kPresenceFormat, .highest = 1, .lowest = 1},
    .repeated_key = "{key} is given twice.",
};

// Every version from 1 up, whatever its members repeat.
constexpr DocumentRules kAnyPresence{
    .envelope = {.format = kPresenceFormat, .highest = std::numeric_limits<std::uint64_t>::max(), .lowest = 1}};

// What is read of a presence record of a later version: its version, and the
// program version it names, kept as found since only a text is shown.
struct LaterPresence {
    std::uint64_t version = 0;
    Json app_version;
};

// The version is read wider than in Presence, and app_version as raw JSON, so a later record that
// stores something other than text there can still be recognised as later.
const RecordShape<LaterPresence>& later_presence_shape() {
    static const RecordShape<LaterPresence> shape{
        "LaterPresence",
        {
            required("version", &LaterPresence::version, usize_kind),
            defaulted("app_version", &LaterPresence::app_version, json_kind),
        },
    };
    return shape;
}

// Succeeds when the whole piece is decimal digits that fit in 64 bits. from_chars stops quietly at
// the first other character, so "12a" would pass as 12 without the check that end reached the last
// character.
std::optional<std::uint64_t> digits_value(std::string_view piece) {
    if (piece.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace

SiblingPresence sibling_presence_of(std::string_view bytes) {
    if (auto record = read_document(bytes, kPresenceRules, presence_shape()))
        return {std::move(*record), std::nullopt, {}};
    // A record that does not read is looked at again: a later version is told
    // apart from a missing record.
    auto later = read_document(bytes, kAnyPresence, later_presence_shape());
    // A version 1 record that failed the strict pass, say for a repeated key, can get this far;
    // its version is not above 1, so it counts as no record instead of a newer one.
    if (!later || later->version <= 1) return {};
    const Json& app_version = later->app_version;
    // The type is checked first because get<std::string>() throws on a JSON value that is not a
    // string.
    return {std::nullopt, later->version, app_version.is_string() ? app_version.get<std::string>() : std::string()};
}

std::optional<Presence> parse_presence(std::string_view bytes) { return sibling_presence_of(bytes).record; }

SiblingPresence read_sibling_presence(const fs::path& shared, std::string_view program) {
    const fs::path file = exchange::subfolder(shared, exchange::kApps) / exchange::presence_file_name(program);
    auto bytes = read_whole_file(file);
    if (!bytes) return {};
    return sibling_presence_of(*bytes);
}

SiblingPresence read_sibling_presence(const AppHandle& app, std::string_view program) {
    auto shared = shared_folder(app);
    if (!shared) return {};
    return read_sibling_presence(*shared, program);
}

bool presence_accepts(const std::optional<Presence>& record, std::string_view tag) {
    return record && std::find(record->accepts.begin(), record->accepts.end(), tag) != record->accepts.end();
}

std::string presence_text(const Presence& record) { return to_pretty(write_presence(record)) + "\n"; }

OrderedJson write_presence(const Presence& record) { return write_record(presence_shape(), record); }

// Never fails: " v1.4.2 " gives (1, 4, 2), "1.4" gives (1, 4, 0) and "2.x.5" gives (2, 0, 5). The
// blanks must go before the v, or the v would not be at the front.
Version parse_version(std::string_view text) {
    // The cast matters: std::isspace is undefined for a negative char, which a non-ASCII byte can
    // be.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);

    std::uint64_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // A '-' or '+' separates pieces just as a dot does, so "1.2-rc.3" yields 1, 2 and then
        // "rc", which counts 0; the loop ends there and the 3 is not reached.
        const auto cut = text.find_first_of(".-+");
        parts[i] = digits_value(text.substr(0, cut)).value_or(0);
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    // The tuple compares number by number from the left, so 1.10.0 ranks above 1.9.0, which a text
    // comparison would reverse.
    return {parts[0], parts[1], parts[2]};
}

std::optional<std::string> presence_registries_version(const std::optional<Presence>& record) {
    if (!record || record->app != "Ketterly") return std::nullopt;
    if (record->registries_version &&
        parse_version(*record->registries_version) > parse_version(record->app_version))
        return record->registries_version;
    return record->app_version;
}

const std::vector<std::string>& accepted_formats() {
    static const std::vector<std::string> tags = {
        "brennock.inbox-reply/1",       "brennock.inbox-reply/2", "brennock.case-suggestion/1",
        "brennock.propellant/3",        "brennock.batch/1",       "brennock.wendle.design/1",
        "brennock.eb-campaign-status/1", "brennock.erosive/1",    "brennock.app/1",
    };
    return tags;
}

// A higher registries version survives repeated starts of an older program: if 1.5.0 left the
// previous record, 1.4.0 writes registries_version 1.5.0 beside its own app_version, and its next
// start finds and carries that again. Once the running version is equal or higher, the member
// stays unset.
Presence own_presence(const std::optional<Presence>& previous, bool link_handler_registered,
                      std::string written_utc) {
    Presence record;
    record.format = std::string(kPresenceFormat);
    record.version = 1;
    record.app = std::string(kAppName);
    record.app_version = std::string(kAppVersion);
    if (link_handler_registered) record.deep_link_scheme = kLinkScheme;
    record.accepts = accepted_formats();
    record.written_utc = std::move(written_utc);
    // A newer program that published the registries before this one is
    // remembered, so that this older one leaves its registries alone.
    if (auto published = presence_registries_version(previous);
        published && parse_version(*published) > parse_version(kAppVersion))
        record.registries_version = published;
    return record;
}

// The previous record has to be read before the write, since both use the same file and the
// remembered registries version would otherwise be lost. A missing shared folder or a folder that
// cannot be created ends the call with that error, before anything is written. Without a platform
// object the link handler counts as unregistered, so the scheme is written as null.
Status write_own_presence(const AppHandle& app) {
    const bool registered = app.platform != nullptr && app.platform->link_handler_registered();
    auto shared = shared_folder(app);
    if (!shared) return std::move(shared).take_error();
    const fs::path folder = exchange::subfolder(*shared, exchange::kApps);
    KETTERLY_TRY(create_folder(folder));

    // The record the previous start left is read like every sibling's.
    const auto previous = read_sibling_presence(*shared, kAppName).record;
    const Presence record = own_presence(previous, registered, utc_now_text() + "Z");
    return write_file_atomic(folder / exchange::presence_file_name(kAppName), presence_text(record));
}

}  // namespace ketterly::platform
