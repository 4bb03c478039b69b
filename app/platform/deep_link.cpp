/*
 * Reads design ids out of incoming link text and builds outgoing links to peers. Parsing works on
 * views into the caller's text and copies just the accepted id; outgoing links start from the
 * scheme fixed in peer_scheme, which is also what an announced scheme is compared with.
 */
#include "platform/deep_link.hpp"

#include "case_link/case_id.hpp"
#include "platform/platform.hpp"
#include "support/text.hpp"

namespace ketterly::platform {

// The qualifier matters: an unqualified call would find this function again and recurse without
// end.
bool is_design_id(std::string_view text) { return ketterly::is_design_id(text); }

std::optional<std::string> parse_deep_link(std::string_view text) {
    text = trim_unicode_space(text);
    const std::string prefix = std::string(kLinkScheme) + "://";
    if (text.size() < prefix.size() || !equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix)) return std::nullopt;
    std::string_view rest = text.substr(prefix.size());
    rest = rest.substr(0, rest.find_first_of("?#"));

    std::vector<std::string_view> pieces;
    // Splits at slashes and drops empty pieces: "/design//ktd_x/" gives "design" and "ktd_x".
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        std::string_view piece = rest.substr(0, slash);
        if (!piece.empty()) pieces.push_back(piece);
        // The last piece has no slash after it. Going on would add 1 to npos, which wraps to 0, so
        // nothing would be removed and the loop would never end.
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (pieces.size() != 2 || !equals_ignoring_ascii_case(pieces[0], "design") || !is_design_id(pieces[1])) return std::nullopt;
    return std::string(pieces[1]);
}

std::optional<std::string> first_design_link(const std::vector<std::string>& texts) {
    for (const auto& text : texts)
        if (auto id = parse_deep_link(text)) return id;
    return std::nullopt;
}

std::string_view peer_scheme(Peer peer) {
    switch (peer) {
        case Peer::wendle: return "wendle";
        case Peer::skarrow: return "skarrow";
    }
    return "";
}

std::string_view peer_name(Peer peer) {
    switch (peer) {
        case Peer::wendle: return "Wendle";
        case Peer::skarrow: return "Skarrow";
    }
    return "";
}

bool peer_scheme_announced(Peer peer, const std::optional<std::string>& announced) {
    if (!announced) return false;
    const std::string_view fixed = peer_scheme(peer);
    // Equal lengths keep the index below within both texts.
    if (announced->size() != fixed.size()) return false;
    for (size_t i = 0; i < fixed.size(); ++i) {
        const char c = (*announced)[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != fixed[i]) return false;
    }
    return true;
}

// Each piece is encoded by itself, so a slash inside an id becomes %2F and cannot start a new
// piece. A field that is present but empty still adds its slash.
std::string peer_link(Peer peer, std::string_view kind, std::string_view id, std::optional<std::string_view> field) {
    std::string link(peer_scheme(peer));
    link += "://";
    link += percent_encode(kind);
    link += '/';
    link += percent_encode(id);
    if (field) {
        link += '/';
        link += percent_encode(*field);
    }
    return link;
}

}  // namespace ketterly::platform
