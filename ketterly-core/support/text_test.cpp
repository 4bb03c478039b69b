#include "support/text.hpp"

#include <gtest/gtest.h>

namespace ketterly {
namespace {

TEST(TrimUnicodeSpace, StripsAsciiAndUnicodeSpaceAtBothEnds) {
    struct Case {
        std::string_view in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\n K \r", "K"},
        {"\xC2\xA0J/(kg K)\xE3\x80\x80", "J/(kg K)"},      // no-break space, ideographic space
        {"\xE2\x80\x83 a b \xE2\x80\xA8", "a b"},           // em space, line separator
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},                 // zero-width space is not white space
        {"x\xC3\xA9", "x\xC3\xA9"},                         // a trailing letter stays whole
        {"\xC2", "\xC2"},                                   // a cut-off sequence is not space
    };
    for (const auto& c : cases) EXPECT_EQ(trim_unicode_space(c.in), c.out) << c.in;
    EXPECT_TRUE(is_blank(" \xC2\x85 "));
    EXPECT_FALSE(is_blank(" . "));
}

TEST(SplitAtUnicodeSpace, RunsOfSpaceSeparateAndNoPieceIsEmpty) {
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(split_at_unicode_space("  H \t 128\xC2\xA0test  "), (Pieces{"H", "128", "test"}));
    EXPECT_EQ(split_at_unicode_space("\xE2\x80\x83"), Pieces{});
    EXPECT_EQ(split_at_unicode_space("a\xE2\x80\x8B" "b"), Pieces{"a\xE2\x80\x8B" "b"});  // zero-width space joins
    EXPECT_EQ(split_at_unicode_space("\xC3\xA9 x"), (Pieces{"\xC3\xA9", "x"}));
}

TEST(WellFormedUtf8, StrayBytesBecomeReplacementCharacters) {
    struct Case {
        std::string_view in, out;
    };
    const Case cases[] = {
        {"KNSB \xC3\xA9\xF0\x9F\x9A\x80", "KNSB \xC3\xA9\xF0\x9F\x9A\x80"},  // well formed: unchanged
        {"B\xE9ue", "B\xEF\xBF\xBDue"},                                   // a Latin-1 letter
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                          // overlong "/"
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},         // a surrogate
        {"x\xE2\x82", "x\xEF\xBF\xBD\xEF\xBF\xBD"},                        // cut off at the end
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(well_formed_utf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace ketterly
