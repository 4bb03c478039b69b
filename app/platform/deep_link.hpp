#pragma once
// Design links, "ketterly://design/<design id>", and the links this program
// makes to open its peers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ketterly::platform {

// The design id of a design link, or nothing. The scheme and "design" may be
// in any letter case, white space around the text, a query, a fragment and
// empty path pieces are ignored; exactly "design" and an id must remain.
std::optional<std::string> parse_deep_link(std::string_view text);

// The first design id among texts taken in order (the links of a start, or a
// second start's command line with the program path first).
std::optional<std::string> first_design_link(const std::vector<std::string>& texts);

// True for "ktd_" followed by 24 lower-case hexadecimal digits.
bool is_design_id(std::string_view text);

// The peers of the family that this program opens, each by the scheme fixed
// for it here (never one read from a file another program wrote). Ombrant is
// not among them: its one link, "ombrant://formulation/<id>/erosive?field=<key>",
// is made from a checked id and field by checked_ombrant_link.
enum class Peer { wendle, skarrow };
std::string_view peer_scheme(Peer peer);
std::string_view peer_name(Peer peer);

// True when a peer's presence record announces the scheme fixed for it
// (letter case aside). Only then is the peer opened by a link, and the link
// is made with the fixed scheme, never with the text the record holds.
bool peer_scheme_announced(Peer peer, const std::optional<std::string>& announced);

// "<scheme>://<kind>/<id>" with an optional "/<field>", id and field encoded.
std::string peer_link(Peer peer, std::string_view kind, std::string_view id,
                      std::optional<std::string_view> field = std::nullopt);

}  // namespace ketterly::platform
