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
        // an overlong form names no character, so it is no space either
        {"\xC0\xA0x\xC0\xA0", "\xC0\xA0x\xC0\xA0"},           // a space in two bytes
        {"\xE0\x80\xA0x\xE0\x82\xA0", "\xE0\x80\xA0x\xE0\x82\xA0"},  // a space, a no-break space in three
    };
    for (const auto& c : cases) EXPECT_EQ(trim_unicode_space(c.in), c.out) << c.in;
    EXPECT_TRUE(is_blank(" \xC2\x85 "));
    EXPECT_FALSE(is_blank("\xC0\x89"));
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

TEST(TextExcerpt, KeepsWholeCharactersAndMarksWhatIsLeftOut) {
    struct Case {
        std::string_view in;
        std::size_t max;
        std::string_view out;
    };
    const Case cases[] = {
        {"12.5", 4, "12.5"},                                   // fits: unchanged, no mark
        {"12.5x", 4, "12.5…"},
        {"", 3, ""},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9…"},  // characters, not bytes
        {"a\xE9" "bc", 2, "a\xEF\xBF\xBD…"},                 // a stray byte counts as one
    };
    for (const auto& c : cases) EXPECT_EQ(text_excerpt(c.in, c.max), c.out) << c.in;
    EXPECT_EQ(text_excerpt(std::string(50'000'000, '9'), 40), std::string(40, '9') + "…");
}

TEST(FixedDecimals, RoundsToTheGivenDecimals) {
    EXPECT_EQ(fixed_decimals(12.3456, 3), "12.346");
    EXPECT_EQ(fixed_decimals(700.0, 0), "700");
    EXPECT_EQ(fixed_decimals(6.8947e6 / 1e6, 1), "6.9");
    EXPECT_EQ(fixed_decimals(-0.0004, 3), "-0.000");
    EXPECT_EQ(fixed_decimals(1e300, 1).size(), 303u);  // the widest values still fit
}

// The notes, the openMotor writer and the revision diff all lean on printf's
// rounding of the double as stored: exact halves go to the even neighbour,
// near-halves the way their binary value lies, and a negative value that
// rounds to zero keeps its sign.
TEST(FixedDecimals, RoundsTheStoredValueAndKeepsTheSign) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {2.5, 0, "2"},          {3.5, 0, "4"},     {0.0625, 3, "0.062"}, {0.15, 1, "0.1"},
        {0.35, 1, "0.3"},       {-0.0, 0, "-0"},   {-0.0, 2, "-0.00"},   {-2.5, 0, "-2"},
        {123.456, 0, "123"},    {1e-20, 15, "0.000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixed_decimals(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    // The most decimals the openMotor writer asks for on the widest double.
    const std::string widest = fixed_decimals(-1.7976931348623157e308, 15);
    EXPECT_EQ(widest.size(), 326u);
    EXPECT_TRUE(widest.starts_with("-179769313486231570")) << widest;
    EXPECT_TRUE(widest.ends_with(".000000000000000")) << widest;
}

TEST(WithFullStop, EndsASentenceOnceWhateverItEndedWith) {
    struct Case {
        const char* text;
        const char* sentence;
    };
    const Case cases[] = {
        {"The safety factor must be at least 1", "The safety factor must be at least 1."},
        {"The safety factor must be at least 1.", "The safety factor must be at least 1."},
        {"Is it yours?", "Is it yours?"},
        {"Stop!", "Stop!"},
    };
    for (const auto& c : cases) EXPECT_EQ(with_full_stop(c.text), c.sentence) << c.text;
}

TEST(EnglishList, CommasBetweenAndOneAndBeforeTheLast) {
    struct Case {
        std::vector<std::string> items;
        const char* said;
    };
    const Case cases[] = {
        {{}, ""},
        {{"HI"}, "HI"},
        {{"HI", "LO"}, "HI and LO"},
        {{"HI", "LO", "MID"}, "HI, LO and MID"},
        {{"a", "b", "c", "d"}, "a, b, c and d"},
    };
    for (const auto& c : cases) EXPECT_EQ(english_list(c.items), c.said) << c.said;
}

}  // namespace
}  // namespace ketterly
