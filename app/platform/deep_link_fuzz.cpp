// Feeds arbitrary bytes to the readers of link texts that come from outside:
// the design-link parser (a command-line argument, a link another program
// opened), the first design link of a command line split at its line ends,
// the peer scheme a presence record announces, and the peer links made from
// an id or field another program wrote. A design id given is a design id found
// in the text, read back the same from its own link, after nothing but white
// space; an announced scheme is the fixed one; a peer link carries the text
// whole, encoded, and nothing else.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/deep_link.hpp"

namespace {

using namespace ketterly::platform;

// White space as Unicode has it, each character in its one UTF-8 form.
constexpr std::string_view kSpaces[] = {
    "\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool only_white_space(std::string_view text) {
    while (!text.empty()) {
        bool found = false;
        for (std::string_view space : kSpaces)
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where "ketterly://" first stands, in any letter case.
std::size_t scheme_at(std::string_view text) {
    constexpr std::string_view scheme = "ketterly://";
    for (std::size_t at = 0; at + scheme.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < scheme.size() && lower(text[at + i]) == scheme[i]) ++i;
        if (i == scheme.size()) return at;
    }
    return std::string_view::npos;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text a peer link's piece was made from, or none when the piece holds a
// character that is neither unreserved nor a whole upper-case escape.
std::optional<std::string> decoded(std::string_view piece) {
    std::string out;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
            continue;
        }
        if (c != '%' || i + 2 >= piece.size() || hex_value(piece[i + 1]) < 0 || hex_value(piece[i + 2]) < 0)
            return std::nullopt;
        out += static_cast<char>(hex_value(piece[i + 1]) * 16 + hex_value(piece[i + 2]));
        i += 2;
    }
    return out;
}

void check_design_link(std::string_view text) {
    const std::optional<std::string> id = parse_deep_link(text);
    if (!id) return;
    if (!is_design_id(*id)) std::abort();
    const std::size_t scheme = scheme_at(text);
    if (scheme == std::string_view::npos || !only_white_space(text.substr(0, scheme))) std::abort();
    if (text.find(*id, scheme) == std::string_view::npos) std::abort();
    if (parse_deep_link("ketterly://design/" + *id) != id) std::abort();
}

void check_peer_link(Peer peer, std::string_view text) {
    const std::string scheme(peer_scheme(peer));
    if (peer_scheme_announced(peer, std::string(text))) {
        if (text.size() != scheme.size()) std::abort();
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (lower(text[i]) != scheme[i]) std::abort();
    }
    const std::string link = peer_link(peer, "case", text, text);
    const std::string opening = scheme + "://case/";
    if (!link.starts_with(opening)) std::abort();
    const std::string_view pieces = std::string_view(link).substr(opening.size());
    const std::size_t slash = pieces.find('/');
    if (slash == std::string_view::npos || pieces.find('/', slash + 1) != std::string_view::npos) std::abort();
    if (decoded(pieces.substr(0, slash)) != text || decoded(pieces.substr(slash + 1)) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_design_link(text);

    // A second start's command line, the program path first.
    std::vector<std::string> arguments{"/usr/bin/ketterly"};
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        arguments.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::optional<std::string> first;
    for (const std::string& argument : arguments) {
        check_design_link(argument);
        if (!first) first = parse_deep_link(argument);
    }
    if (first_design_link(arguments) != first) std::abort();

    check_peer_link(Peer::wendle, text);
    check_peer_link(Peer::skarrow, text);
    return 0;
}
