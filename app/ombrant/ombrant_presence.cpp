/*
 * Turns what the platform reads of Ombrant's presence into one of three states: a readable record,
 * a notice that its version is too new, or neither. Reading, the accepts check and the JSON answer
 * all work from that one value, which is passed in by the caller, so nothing is cached here. The
 * link check stands apart: it needs no presence and does not test whether Ombrant is installed.
 */
#include "ombrant/ombrant_presence.hpp"

#include "eb/fields.hpp"
#include "eb/readiness.hpp"
#include "json/write.hpp"
#include "propellant/propellant_identity.hpp"
#include "support/exchange_folders.hpp"

namespace ketterly {

namespace {

constexpr std::string_view kPresenceFormat = "brennock.app";

// A presence record of a version above 1: Ombrant moved on, and this program
// must not take it for absent.
OmbrantPresence ombrant_presence_of(platform::SiblingPresence read) {
    // A readable record wins, so at most one of the two members is ever set; the writer below
    // tests them in this same order.
    if (read.record) return {std::move(read.record), std::nullopt};
    if (!read.newer_version) return {};
    NewerPresence newer;
    newer.version = *read.newer_version;
    newer.app_version = std::move(read.newer_app_version);
    // Uses newer.app_version because the read value was moved from just above. The space comes
    // with the version: "2.1" gives "Ombrant 2.1 is newer", an empty one "Ombrant is newer".
    newer.sentence = "The installed Ombrant" + (newer.app_version.empty() ? std::string() : " " + newer.app_version) +
                     " is newer than this Ketterly: it announces itself in version " + std::to_string(newer.version) +
                     " of the presence record, which this Ketterly cannot read. Update Ketterly to send values and "
                     "results to it or to open it from here.";
    return {std::nullopt, std::move(newer)};
}

}  // namespace

OmbrantPresence read_ombrant_presence(const AppHandle& app) {
    return ombrant_presence_of(platform::read_sibling_presence(app, exchange::kPropellantProgram));
}

bool ombrant_accepts(const OmbrantPresence& presence, std::string_view entry) {
    // Only the record is passed on, so a too-new Ombrant gets the same answer here as an absent
    // one.
    return platform::presence_accepts(presence.record, entry);
}

OrderedJson write_ombrant_presence(const OmbrantPresence& presence) {
    if (presence.record) return platform::write_presence(*presence.record);
    // Becomes JSON null, which keeps "not found" distinct from the object returned for a newer
    // version.
    if (!presence.newer) return nullptr;
    // What could be read of it, offering nothing, with the sentence to show.
    return OrderedJson{{"format", kPresenceFormat},
                       {"version", presence.newer->version},
                       {"app", exchange::kPropellantProgram},
                       {"app_version", presence.newer->app_version},
                       {"deep_link_scheme", nullptr},
                       {"accepts", OrderedJson::array()},
                       {"written_utc", ""},
                       {"update_needed", presence.newer->sentence}};
}

Result<std::string> checked_ombrant_link(std::string_view id, std::string_view field) {
    // The id is checked first, so when both arguments are bad the caller gets the sentence about
    // the id.
    if (!is_propellant_id(id))
        return fail(
            "This propellant has no Ombrant id, so Ombrant cannot be asked to open it. Open the recipe in Ombrant "
            "yourself.");
    if (!field_spec(field)) return fail(std::string(field) + " is not a field Ombrant knows.");
    return ombrant_field_link(id, field);
}

}  // namespace ketterly
