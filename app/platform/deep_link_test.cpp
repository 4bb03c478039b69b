/*
 * Pins down which link texts yield a design id, how a command line is searched, and how peer links
 * are encoded. The parser cases run from one table, each giving a text and whether an id must come
 * out; accepted texts must all yield the same kId.
 */
#include "platform/deep_link.hpp"

#include <gtest/gtest.h>

namespace ketterly::platform {
namespace {

// Has exactly the 24 lower-case hexadecimal digits an id needs, so each refused case fails for its
// own change.
const std::string kId = "ktd_0123456789abcdef01234567";

TEST(DeepLink, AcceptedAndRefusedLinks) {
    struct Case {
        std::string text;
        bool gives_id;
    };
    // Letter case is free in the scheme and in "design" but not in the id. The case ending in %37
    // has 23 digits and an escaped 7: escapes are not decoded, so it is refused.
    const Case cases[] = {
        {"ketterly://design/" + kId, true},
        {"KETTERLY://Design/" + kId, true},
        {"Ketterly://DESIGN/" + kId + "/", true},
        {"ketterly:///design//" + kId + "?from=case", true},
        {"ketterly://design/" + kId + "?from=case#card", true},
        {"  ketterly://design/" + kId + "\n", true},
        {"KETTERLY://DESIGN/" + kId, true},
        {"  ketterly:///design//" + kId + "/?from=mail#top  ", true},
        {"\u00a0ketterly://design/" + kId + "\u2003", true},  // white space as Unicode has it
        {"\xC0\xA0ketterly://design/" + kId, false},  // a space in an overlong form is no white space
        {"ketterly://design/" + kId + "\xE0\x80\xA0", false},
        {"ketterly://design/ktd_0123456789abcdef0123456%37", false},
        {"ketterly://propellant/bkp_0123456789abcdef01234567", false},
        {"ketterly://design/" + kId + "/card", false},
        {"ketterly://design/" + kId + "/more", false},
        {"ketterly://case/" + kId, false},
        {"ketterly:design/" + kId, false},
        {"ketterly://design/ktd_0123456789ABCDEF01234567", false},
        {"ketterly://design/ktd_0123", false},
        {"wendle://design/" + kId, false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto id = parse_deep_link(c.text);
        EXPECT_EQ(id.has_value(), c.gives_id) << c.text;
        // Reads the id only when there is one, so a wrong refusal is reported and the remaining
        // cases still run.
        if (c.gives_id && id) {
            EXPECT_EQ(*id, kId) << c.text;
        }
    }
}

TEST(DeepLink, FirstDesignLinkOfACommandLine) {
    // An argument before the link does not hide it; the program path is skipped.
    EXPECT_EQ(first_design_link({"/usr/bin/ketterly", "--new-window", "ketterly://design/" + kId}), kId);
    EXPECT_EQ(first_design_link({"/usr/bin/ketterly", "ketterly://case/" + kId}), std::nullopt);
}

TEST(DeepLink, PeerLinksEncodeIdAndField) {
    // The slash and question mark inside the id must come out escaped, leaving the one plain slash
    // before the field.
    EXPECT_EQ(peer_link(Peer::wendle, "design", "a/b?c", std::string_view("x y")), "wendle://design/a%2Fb%3Fc/x%20y");
    EXPECT_EQ(peer_link(Peer::skarrow, "propellant", "p_01"), "skarrow://propellant/p_01");
}

}  // namespace
}  // namespace ketterly::platform
