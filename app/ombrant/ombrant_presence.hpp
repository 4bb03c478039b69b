#pragma once
// The propellant program as Ketterly finds it: its presence record in the
// shared Apps folder, read afresh on every call, and the deep link that
// opens it on one propellant's erosive inputs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "context/app_context.hpp"
#include "family/presence.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// Ombrant's presence: its record, or, when its presence file is of a newer
// version than this program reads, the sentence saying Ketterly needs an
// update. Neither: Ombrant is not installed (or not yet opened once).
struct NewerPresence {
    std::uint64_t version = 0;
    std::string app_version;  // as the file names it; may be empty
    std::string sentence;
};

struct OmbrantPresence {
    std::optional<platform::Presence> record;
    std::optional<NewerPresence> newer;
};

// Apps/Ombrant.json read now; nothing when there is no such readable file.
OmbrantPresence read_ombrant_presence(const AppHandle& app);

// True when the record lists `entry` ("brennock.inbox-suggestion/1") in its
// accepts, compared exactly.
bool ombrant_accepts(const OmbrantPresence& presence, std::string_view entry);

// The answer of ombrant_presence: the record, null when there is none, or,
// for a newer presence file, what could be read of it with "update_needed".
OrderedJson write_ombrant_presence(const OmbrantPresence& presence);

// The checklist's link "ombrant://formulation/<id>/erosive?field=<field>"
// (ombrant_field_link, fixed scheme) for a propellant id and a key of the
// field registry, or the sentence why there is none. Only a checked id and
// field are put in it, so nothing in it needs escaping.
Result<std::string> checked_ombrant_link(std::string_view id, std::string_view field);

}  // namespace ketterly
