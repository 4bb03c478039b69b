#include "ombrant/ombrant_presence.hpp"

#include <algorithm>

#include "eb/fields.hpp"
#include "eb/readiness.hpp"
#include "files/read_file.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "propellant/propellant_identity.hpp"

namespace ketterly {

namespace {

constexpr std::string_view kPresenceFormat = "brennock.app";

// A "brennock.app" record of a version above 1: Ombrant moved on, and this
// program must not take it for absent.
std::optional<NewerPresence> newer_presence(std::string_view bytes) {
    auto doc = parse_json(bytes);
    if (!doc || !doc->is_object()) return std::nullopt;
    const auto format = doc->find("format");
    const auto version = doc->find("version");
    if (format == doc->end() || !format->is_string() || *format != kPresenceFormat) return std::nullopt;
    if (version == doc->end() || !version->is_number_unsigned() || version->get<std::uint64_t>() <= 1)
        return std::nullopt;
    NewerPresence newer;
    newer.version = version->get<std::uint64_t>();
    const auto app_version = doc->find("app_version");
    if (app_version != doc->end() && app_version->is_string()) newer.app_version = app_version->get<std::string>();
    newer.sentence = "The installed Ombrant" + (newer.app_version.empty() ? std::string() : " " + newer.app_version) +
                     " is newer than this Ketterly: it announces itself in version " + std::to_string(newer.version) +
                     " of the presence record, which this Ketterly cannot read. Update Ketterly to send values and "
                     "results to it or to open it from here.";
    return newer;
}

}  // namespace

OmbrantPresence ombrant_presence_from_bytes(std::string_view bytes) {
    if (auto record = platform::parse_presence(bytes)) return {std::move(*record), std::nullopt};
    return {std::nullopt, newer_presence(bytes)};
}

OmbrantPresence read_ombrant_presence(const AppHandle& app) {
    auto apps = platform::apps_folder(app);
    if (!apps) return {};
    auto bytes = read_whole_file(*apps / "Ombrant.json");
    if (!bytes) return {};
    return ombrant_presence_from_bytes(*bytes);
}

bool ombrant_accepts(const OmbrantPresence& presence, std::string_view entry) {
    if (!presence.record) return false;
    const auto& accepts = presence.record->accepts;
    return std::find(accepts.begin(), accepts.end(), entry) != accepts.end();
}

OrderedJson write_ombrant_presence(const OmbrantPresence& presence) {
    if (presence.record) return platform::write_presence(*presence.record);
    if (!presence.newer) return nullptr;
    // What could be read of it, offering nothing, with the sentence to show.
    return OrderedJson{{"format", kPresenceFormat},
                       {"version", presence.newer->version},
                       {"app", "Ombrant"},
                       {"app_version", presence.newer->app_version},
                       {"deep_link_scheme", nullptr},
                       {"accepts", OrderedJson::array()},
                       {"written_utc", ""},
                       {"update_needed", presence.newer->sentence}};
}

Result<std::string> checked_ombrant_link(std::string_view id, std::string_view field) {
    if (!is_propellant_id(id))
        return fail(
            "This propellant has no Ombrant id, so Ombrant cannot be asked to open it. Open the recipe in Ombrant "
            "yourself.");
    if (!field_spec(field)) return fail(std::string(field) + " is not a field Ombrant knows.");
    return ombrant_field_link(id, field);
}

}  // namespace ketterly
