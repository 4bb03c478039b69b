#include "family/presence.hpp"

#include <cctype>
#include <charconv>
#include <system_error>

#include "files/atomic_write.hpp"
#include "files/read_file.hpp"
#include "files/shared_folders.hpp"
#include "json/document_envelope.hpp"
#include "json/parse.hpp"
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

std::optional<std::uint64_t> digits_value(std::string_view piece) {
    if (piece.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Presence> parse_presence(std::string_view bytes) {
    // The parser keeps the last value of a repeated key; a presence record with
    // one is refused instead, since which value its writer meant cannot be told.
    std::vector<std::string> repeated;
    auto parsed = parse_json(bytes, repeated);
    if (!parsed || !parsed->is_object() || !repeated.empty()) return std::nullopt;
    auto record = read_record(presence_shape(), *parsed);
    static constexpr EnvelopeRules envelope{.format = "brennock.app", .highest = 1, .lowest = 1};
    if (!record || !check_envelope({record->format, record->version, {}}, envelope)) return std::nullopt;
    return std::move(*record);
}

SiblingPresence read_sibling_presence(const fs::path& shared, std::string_view program) {
    const fs::path file = exchange::subfolder(shared, exchange::kApps) / exchange::presence_file_name(program);
    auto bytes = read_whole_file(file);
    if (!bytes) return {};
    return sibling_presence_of(*bytes);
}

SiblingPresence sibling_presence_of(std::string_view bytes) {
    if (auto record = parse_presence(bytes)) return {std::move(record), std::nullopt};
    auto parsed = parse_json(bytes);
    if (!parsed || !names_format(*parsed, "brennock.app")) return {};
    const auto version = parsed->find("version");
    if (version == parsed->end() || !version->is_number_unsigned()) return {};
    const auto number = version->get<std::uint64_t>();
    if (number <= 1) return {};
    return {std::nullopt, number};
}

std::string presence_text(const Presence& record) { return to_pretty(write_presence(record)) + "\n"; }

OrderedJson write_presence(const Presence& record) { return write_record(presence_shape(), record); }

Version parse_version(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);

    std::uint64_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const auto cut = text.find_first_of(".-+");
        parts[i] = digits_value(text.substr(0, cut)).value_or(0);
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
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

Result<fs::path> apps_folder(const AppHandle& app) {
    auto shared = shared_folder(app);
    if (!shared) return std::move(shared).take_error();
    return exchange::subfolder(*shared, exchange::kApps);
}

Presence own_presence(const std::optional<Presence>& previous, bool link_handler_registered,
                      std::string written_utc) {
    Presence record;
    record.format = "brennock.app";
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

Status write_own_presence(const AppHandle& app) {
    const bool registered = app.platform != nullptr && app.platform->link_handler_registered();
    auto folder = apps_folder(app);
    if (!folder) return std::move(folder).take_error();
    KETTERLY_TRY(create_folder(*folder));

    const fs::path file = *folder / exchange::presence_file_name(kAppName);
    std::optional<Presence> previous;
    if (auto bytes = read_whole_file(file)) previous = parse_presence(*bytes);
    const Presence record = own_presence(previous, registered, utc_now_text() + "Z");
    return write_file_atomic(file, presence_text(record));
}

}  // namespace ketterly::platform
