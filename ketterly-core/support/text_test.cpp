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

}  // namespace
}  // namespace ketterly
