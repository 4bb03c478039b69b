/*
 * Tests how JSON numbers, texts and records are written and read back, with Google Test. Number
 * texts and digit searches are held against fixed literals and against std::to_chars, whose digits
 * text_from_to_chars lays out by the writer's rules, so the sweeps need no stored answers. The
 * record tests share shape tables, held as function-local statics, that tie JSON keys to struct
 * members; the same table drives strict reading, lenient reading with ReadNotes, and writing. Most
 * inputs go through parse_json first and results often return through to_compact, so a fault in
 * the parser or writer can also show up in the record tests.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "json/parse.hpp"
#include "json/record.hpp"
#include "json/shortest_double.hpp"
#include "json/shortest_float.hpp"
#include "json/to_chars_digits.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

// The cases sit on both sides of the change of notation. Decimal exponents from -5 to 15 are
// written plainly, so 0.00001 and 1e15 are spelled out while 0.000001 and 1e16 take an exponent.
// Whole numbers keep a ".0", which makes them read back as floating point, and NaN and infinity
// become null because JSON has no form for them.
TEST(JsonNumberFormat, WrittenForms) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {25, "25.0"}, {0.00001, "0.00001"}, {0.000001, "1e-6"}, {1e16, "1e+16"},
        {2.5e-7, "2.5e-7"}, {0.00012, "0.00012"}, {1.0, "1.0"}, {0.0, "0.0"}, {-0.0, "-0.0"},
        {1e15, "1000000000000000.0"}, {123456.789, "123456.789"}, {-1.5, "-1.5"},
        {703.0695796391593, "703.0695796391593"}, {6894757.293168, "6894757.293168"},
        {0.1 + 0.2, "0.30000000000000004"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"}, {std::nan(""), "null"}, {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_json_number(c.value), c.text) << c.text;
    EXPECT_EQ(describe_float(1.5e-7), "1.5e-7");
    EXPECT_EQ(describe_float(1e16), "1e16");
    EXPECT_EQ(describe_float(3.0), "3.0");
}

// A number's text built another way: the shortest scientific digits of
// std::to_chars, laid out by the writer's rules.
template <class F>
std::string text_from_to_chars(F v) {
    // Must come before the digit work: to_chars writes "inf" or "nan" for these, which have no
    // exponent to parse.
    if (!std::isfinite(v)) return "null";
    // signbit rather than v < 0, so that -0.0 keeps its sign; the digits below are then made from
    // the absolute value.
    const std::string sign = std::signbit(v) ? "-" : "";
    if (v == 0) return sign + "0.0";
    char sci[48];
    // fabs keeps the type F, so a float goes to the float overload of to_chars and gets the
    // shortest digits for a float. The longest double in this form, 17 digits with a point and an
    // exponent such as e-308, takes 23 characters, well within 48.
    const char* end = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific).ptr;
    const std::string text(sci, static_cast<size_t>(end - sci));
    const size_t e = text.find('e');
    // Drops the point: "2.5e-07" has its e at 3, so "2" and "5" join to "25". With a single digit,
    // as in "1e+16", there is no point, e is at 1 and nothing is added.
    std::string digits = text.substr(0, 1) + (e > 1 ? text.substr(2, e - 2) : "");
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // stoi takes the sign and the leading zero that to_chars writes, so "-07" gives -7 and the
    // text built below has no padded exponent.
    const int exponent = std::stoi(text.substr(e + 1));
    // Here the exponent is that of the first digit. For 2.5e-7 the digits "25" and exponent -7
    // give "2.5e-7"; for 1e16 the single digit takes no point and the result is "1e+16".
    if (exponent < -5 || exponent > 15)
        return sign + digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + "e" +
               (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
    // For 0.00012 the digits are "12" and the exponent is -4, so three zeros follow "0." before
    // them.
    if (exponent < 0) return sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    // How many digits stand before the point: exponent 5 means six, as in 123456.789.
    const auto whole = static_cast<size_t>(exponent + 1);
    // Zeros fill the places the digits do not reach: 1e15 has one digit and 16 whole places, so 15
    // zeros follow, then ".0". The test is <= so that digits ending right at the point also get
    // their ".0".
    if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0') + ".0";
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

// Fixes F to float. Widened to double first, 0.1f would come out as 0.10000000149011612 instead of
// 0.1.
std::string f32_text_from_to_chars(float v) { return text_from_to_chars(v); }

// The texts hold only the digits needed to tell a float from its neighbours, then zeros up to the
// point. So 123456792.0f has the digits 12345679 and nine whole places, and is written as
// 123456790.0, which still reads back as the same float.
TEST(JsonNumberFormat, SinglePrecisionForms) {
    struct Case { float value; const char* text; };
    const Case cases[] = {
        {0.0f, "0.0"}, {-0.0f, "-0.0"}, {1e16f, "1e+16"}, {1e-7f, "1e-7"}, {0.1f + 0.2f, "0.3"},
        {0.1f, "0.1"}, {16777216.0f, "16777216.0"}, {16777215.0f, "16777215.0"}, {4294967296.0f, "4294967300.0"},
        {1e15f, "1000000000000000.0"}, {123456792.0f, "123456790.0"}, {-2.5e-7f, "-2.5e-7"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"}, {1.1754942e-38f, "1.1754942e-38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"}, {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {703.06958f, "703.0696"}, {0.00001f, "0.00001"}, {9.999999e-6f, "9.999999e-6"}, {NAN, "null"},
        {-INFINITY, "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_json_number_f32(c.value), c.text) << c.text;
        // Ties the to_chars helper to the same literal texts, since the sweeps below take its
        // answer as the right one.
        EXPECT_EQ(f32_text_from_to_chars(c.value), c.text) << c.text;
    }
}

// The integer digit search gives std::to_chars' text byte for byte: a sweep
// of bit patterns of both signs over the whole range, a dense block of the
// usual magnitudes, the subnormals, and both neighbours of every power of two
// (where the rounding interval is lopsided).
TEST(JsonNumberFormat, SinglePrecisionMatchesToChars) {
    std::vector<uint32_t> patterns;
    // The counter is 64 bits wide because a 32-bit one would wrap before reaching the limit. The
    // step puts the same 16 bits in both halves of the pattern, from 0 to 0xffffffff, so signs,
    // exponents and low mantissa bits all vary, and NaNs come up too.
    for (uint64_t bits = 0; bits < (1ull << 32); bits += 0x10001u) patterns.push_back(static_cast<uint32_t>(bits));
    for (uint32_t bits = std::bit_cast<uint32_t>(0.1f); bits < std::bit_cast<uint32_t>(0.1f) + 65536; ++bits)
        patterns.push_back(bits);
    // Patterns below 0x800000 have a zero exponent field, which makes them the subnormals; zero
    // itself is left out by starting at 1.
    for (uint32_t bits = 1; bits < 0x800000u; bits += 0x101u) patterns.push_back(bits);
    // Exponent fields 1 to 254 are the normal floats; 255 holds infinities and NaNs. A bare
    // exponent with no mantissa bits is a power of two, and for field 1 the pattern just below it
    // is the largest subnormal.
    for (uint32_t exponent = 1; exponent < 255; ++exponent)
        for (uint32_t bits : {(exponent << 23) - 1, exponent << 23, (exponent << 23) + 1}) patterns.push_back(bits);
    int mismatches = 0;
    for (uint32_t bits : patterns) {
        const float f = std::bit_cast<float>(bits);
        const std::string text = format_json_number_f32(f);
        // The count goes up only when the texts differ, since && stops earlier otherwise. The
        // first ten mismatches are printed and later ones are still counted, so the total at the
        // end stays exact without flooding the log.
        if (text != f32_text_from_to_chars(f) && ++mismatches <= 10)
            ADD_FAILURE() << std::hex << bits << ": " << text << " against " << f32_text_from_to_chars(f);
    }
    EXPECT_EQ(mismatches, 0);
}

// Every count of digits a float's shortest form has (1 to 9, some ending in
// zeros before the point) at every place of the point in both notations,
// with the neighbouring bit patterns, against std::to_chars' text.
TEST(JsonNumberFormat, SinglePrecisionAtEveryPlaceOfThePoint) {
    int mismatches = 0;
    for (const char* digits : {"1", "7", "25", "905", "1234", "98765", "100001", "3141593", "12345678", "99999999",
                               "123456789", "167772150", "99999997"}) {
        // The range runs past both ends of float. When a text such as 1e-47 or 7e39 is out of
        // range, from_chars reports an error and leaves v as it was, so the 0 it starts from must
        // be set anew for each text.
        for (int p = -47; p <= 39; ++p) {
            const std::string text = std::string(digits) + "e" + std::to_string(p);
            float v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            const auto bits = std::bit_cast<uint32_t>(v);
            // Five patterns centred on the value. For v = 0 the start wraps to 0xfffffffe and the
            // loop passes through 0 up to 2; a test with < in place of != would end it at once.
            for (uint32_t b = bits - 2; b != bits + 3; ++b) {
                for (uint32_t sign : {0u, 0x80000000u}) {
                    const float f = std::bit_cast<float>(b | sign);
                    if (format_json_number_f32(f) != f32_text_from_to_chars(f) && ++mismatches <= 10)
                        ADD_FAILURE() << std::hex << (b | sign) << ": " << format_json_number_f32(f) << " against "
                                      << f32_text_from_to_chars(f);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The list writer gives each value's own text, comma between: runs of
// repeats (bit for bit: 0.0 and -0.0 differ, NaNs of any payload are null),
// every length of text, and the longest texts a float has, written into a
// room of exactly the promised size (the address sanitizer watches its end).
TEST(JsonNumberFormat, ListOfFloatsMatchesTheValueWriter) {
    const std::vector<std::vector<float>> lists = {
        {},
        {2.5f},
        {0.031f, 0.031f, 0.031f, 0.031f, 1.5f, 1.5f, 0.031f},
        {0.0f, -0.0f, -0.0f, 0.0f, 0.0f, NAN, std::bit_cast<float>(0x7fc00001u), -NAN, INFINITY, INFINITY,
         -INFINITY},
        {-1.2345678e15f, -1.2345678e15f, -1.2345678e15f, -1.2345678e-5f, -1.2345678e-5f, -3.4028235e38f,
         -1.1754942e-38f, -123456.79f, -1e-45f, -1e-45f, -9.999999e15f, -9.999999e15f},
        {1e15f, 1e16f, 123456792.0f, 16777216.0f, 0.00001f, 9.999999e-6f, 703.06958f, 1.0f, 10.0f, 100.0f},
    };
    for (const auto& values : lists) {
        std::string expected;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0) expected += ',';
            expected += format_json_number_f32(values[i]);
        }
        // Room for the longest text and one comma per value.
        const size_t size = values.size() * (kMaxJsonNumberText + 1);
        auto room = std::make_unique<char[]>(size + 1);  // one byte so an empty list has an address
        // The end passed leaves out the spare byte, so the writer is told of exactly the promised
        // room.
        const F32Items items = write_json_numbers_f32(room.get(), room.get() + size, values.data(), values.size());
        EXPECT_EQ(items.count, values.size());
        // The end points just past the last character written, with no terminating zero. For the
        // empty list it must equal the start, or the text would not be empty.
        EXPECT_EQ(std::string(room.get(), items.end), expected);
    }
}

// With room for fewer than all, the writer stops where one more might not
// fit and says how many it wrote; the rest follow on from there.
TEST(JsonNumberFormat, ListOfFloatsStopsAtTheEndOfItsRoom) {
    // The first 120 values repeat one short text and the remaining 80 are all long ones, so the
    // room runs out both inside a run of repeats and among differing texts.
    std::vector<float> values(200, 0.031f);
    for (size_t i = 120; i < values.size(); ++i) values[i] = -1.2345678e15f / static_cast<float>(i);
    std::string expected;
    for (size_t i = 0; i < values.size(); ++i) expected += (i > 0 ? "," : "") + format_json_number_f32(values[i]);
    // The smallest size still leaves kMaxJsonNumberText + 1 bytes after the joining comma, just
    // enough for one value per call; the larger ones end at various places in the list.
    for (size_t size : {kMaxJsonNumberText + 1, size_t{100}, size_t{333}, size_t{1024}}) {
        std::string text;
        size_t done = 0;
        while (done < values.size()) {
            auto room = std::make_unique<char[]>(size + 1);
            char* p = room.get();
            // The writer puts commas only between the values of one call, so the caller adds the
            // one that joins this piece to the last.
            if (done > 0) *p++ = ',';
            const F32Items items = write_json_numbers_f32(p, room.get() + size + 1, values.data() + done,
                                                          values.size() - done);
            // An ASSERT rather than an EXPECT: if a call wrote nothing, done would stay put and
            // the loop would never end.
            ASSERT_GE(items.count, 1u);
            text.append(room.get(), items.end);
            done += items.count;
        }
        EXPECT_EQ(text, expected) << size;
    }
    char one[kMaxJsonNumberText + 1];
    // The writer asks for kMaxJsonNumberText + 1 bytes before it starts a value, whatever that
    // value's real length. With one byte less it writes none, although "0.031" would fit easily.
    EXPECT_EQ(write_json_numbers_f32(one, one + sizeof one, values.data(), values.size()).count, 1u);
    EXPECT_EQ(write_json_numbers_f32(one, one + kMaxJsonNumberText, values.data(), values.size()).count, 0u);
}

// A value equals digits times ten to the exponent, with no trailing zeros left in the digits: 100
// is 1 and 2, 250.25 is 25025 and -2. The exponent thus belongs to the last digit, unlike the
// scientific one in text_from_to_chars, which belongs to the first.
TEST(JsonNumberFormat, ShortestDecimalDigits) {
    struct Case { float value; uint32_t digits; int exponent; };
    const Case cases[] = {
        {1.0f, 1, 0}, {100.0f, 1, 2}, {0.1f, 1, -1}, {250.25f, 25025, -2}, {3.4028235e38f, 34028235, 31},
        {1.4e-45f, 1, -45}, {16777215.0f, 16777215, 0}, {2e-7f, 2, -7},
    };
    for (const auto& c : cases) {
        const ShortestDecimal d = shortest_decimal(c.value);
        EXPECT_EQ(d.digits, c.digits) << c.value;
        EXPECT_EQ(d.exponent, c.exponent) << c.value;
    }
}

// The same form in 64 bits, with values at the edges of double: the smallest subnormal, the
// smallest normal, the largest finite value, and 2^53 with the whole number below it. 1e23 has no
// exact double, yet one digit is enough to name the nearest.
TEST(JsonNumberFormat, ShortestDecimalDigitsOfDoubles) {
    struct Case { double value; uint64_t digits; int exponent; };
    const Case cases[] = {
        {1.0, 1, 0}, {100.0, 1, 2}, {0.1, 1, -1}, {0.1 + 0.2, 30000000000000004, -17}, {250.25, 25025, -2},
        {5e-324, 5, -324}, {2.2250738585072014e-308, 22250738585072014, -324},
        {1.7976931348623157e308, 17976931348623157, 292}, {9007199254740991.0, 9007199254740991, 0},
        {9007199254740992.0, 9007199254740992, 0}, {1e23, 1, 23}, {703.0695796391593, 7030695796391593, -13},
        {2e-7, 2, -7}, {123456789012345680.0, 12345678901234568, 1},
    };
    for (const auto& c : cases) {
        const ShortestDecimal64 d = shortest_decimal(c.value);
        EXPECT_EQ(d.digits, c.digits) << c.value;
        EXPECT_EQ(d.exponent, c.exponent) << c.value;
    }
}

// The integer digit search for doubles gives std::to_chars' digits, and the
// written text is std::to_chars' text laid out by the writer's rules: random
// bit patterns over the whole range, the subnormals, both neighbours of every
// power of two (where the rounding interval is lopsided) and of every power
// of ten, whole numbers up to 2^53, and 17-digit values at every place of the
// point the plain notation has.
TEST(JsonNumberFormat, DoublePrecisionMatchesToChars) {
    std::vector<uint64_t> patterns;
    // A fixed start makes the patterns the same on each run, so a mismatch can be met again.
    uint64_t state = 0x9E3779B97F4A7C15u;
    // The state is captured by reference, so every draw moves it on. Adding or removing a draw
    // changes all patterns drawn after it.
    const auto next = [&state] {  // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    };
    for (uint64_t bits = 1; bits < 20000; ++bits) patterns.push_back(bits);
    // Keeping only the 52 mantissa bits leaves the exponent field zero, which gives subnormals;
    // the largest of them is added next.
    for (int i = 0; i < 20000; ++i) patterns.push_back(next() & ((uint64_t{1} << 52) - 1));
    patterns.push_back((uint64_t{1} << 52) - 1);
    // Exponent fields 1 to 2046 are the normal doubles; 2047 is kept for infinities and NaNs.
    for (uint64_t exponent = 1; exponent < 2047; ++exponent)
        for (uint64_t bits : {(exponent << 52) - 1, exponent << 52, (exponent << 52) + 1}) patterns.push_back(bits);
    // These powers of ten all lie within double's range. The smallest, 1e-323, has the bit pattern
    // 2, so even there bits - 1 does not pass below zero.
    for (int p = -323; p <= 308; ++p) {
        const std::string text = "1e" + std::to_string(p);
        double v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        const auto bits = std::bit_cast<uint64_t>(v);
        for (uint64_t b : {bits - 1, bits, bits + 1}) patterns.push_back(b);
    }
    for (uint64_t n = 1; n < 100000; ++n) patterns.push_back(std::bit_cast<uint64_t>(static_cast<double>(n)));
    // A shift of 11 to 50 leaves whole numbers of at most 53 down to 14 bits, which a double holds
    // exactly. The left side of >> is evaluated first since C++17, so the two draws come in a
    // fixed order.
    for (int i = 0; i < 100000; ++i)
        patterns.push_back(std::bit_cast<uint64_t>(static_cast<double>(next() >> (11 + next() % 40))));
    // Around 2^53, above which only even numbers are exact, so its upper neighbour is 2^53 + 2.
    // The others stand where the count of digits goes from 15 to 16 and just before it reaches 17.
    for (uint64_t n : {(uint64_t{1} << 53) - 1, uint64_t{1} << 53, (uint64_t{1} << 53) + 2, uint64_t{999999999999999},
                       uint64_t{1000000000000000}, uint64_t{9999999999999998}})
        patterns.push_back(std::bit_cast<uint64_t>(static_cast<double>(n)));
    // The exponents go beyond -5 and 15 at both ends, so these 17-digit values cross into
    // scientific notation on either side.
    for (int p = -8; p <= 18; ++p) {
        const std::string text = "1.2345678901234567e" + std::to_string(p);
        double v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        const auto bits = std::bit_cast<uint64_t>(v);
        for (uint64_t b = bits - 8; b <= bits + 8; ++b) patterns.push_back(b);
    }
    for (int i = 0; i < 200000; ++i) patterns.push_back(next());

    int mismatches = 0;
    for (uint64_t bits : patterns) {
        // Both signs are set by OR, so a random pattern that already has its top bit set is
        // negative in both rounds.
        for (uint64_t sign : {uint64_t{0}, uint64_t{1} << 63}) {
            const double v = std::bit_cast<double>(bits | sign);
            const std::string text = format_json_number(v);
            if (text != text_from_to_chars(v) && ++mismatches <= 10)
                ADD_FAILURE() << std::hex << (bits | sign) << ": " << text << " against " << text_from_to_chars(v);
        }
    }
    // The digits alone for many more patterns.
    for (int i = 0; i < 3000000; ++i) {
        // The sign bit is cleared because the digits do not depend on it.
        const double v = std::bit_cast<double>(next() & 0x7fffffffffffffffu);
        // Infinities and NaNs have no digits to compare, and zero is covered by its written form.
        if (!std::isfinite(v) || v == 0) continue;
        const ShortestDecimal64 mine = shortest_decimal(v);
        const ShortestDecimal64 theirs = digits_from_to_chars(v);
        // Digits and exponent must both agree, so 10 with exponent 0 would not pass for 1 with
        // exponent 1. The count carries on from the loop above, and the limit of ten printed
        // mismatches covers both.
        if ((mine.digits != theirs.digits || mine.exponent != theirs.exponent) && ++mismatches <= 10)
            ADD_FAILURE() << std::hex << std::bit_cast<uint64_t>(v) << std::dec << ": " << mine.digits << "e"
                          << mine.exponent << " against " << theirs.digits << "e" << theirs.exponent;
    }
    EXPECT_EQ(mismatches, 0);
}

// The refusals' form differs only by the plus sign of the exponent.
TEST(JsonNumberFormat, DescribedFloatsDropOnlyThePlusSign) {
    for (double v : {1e16, 1.7976931348623157e308, 2.5e-7, 5e-324, 123.5, 1e15, 0.00001, -4.5e21}) {
        std::string expected = format_json_number(v);
        // A number's text has at most one plus, in its exponent, so erasing the first is enough.
        // Texts without one, such as 123.5 or 2.5e-7, must match unchanged.
        if (const size_t plus = expected.find('+'); plus != std::string::npos) expected.erase(plus, 1);
        EXPECT_EQ(describe_float(v), expected);
    }
}

// The direct writer gives the appended text, and its copies stay within the
// room it is given whatever the value (the address sanitizer watches the end).
TEST(JsonNumberFormat, DirectWriterStaysInItsRoom) {
    // Chosen for length. The first comes out in plain form as a sign, "0.", four zeros and 17
    // digits, 24 characters in all, the same as -1.7976931348623157e+308; kMaxJsonNumberText has
    // to cover both.
    for (double v : {-1.2345678901234567e-5, -1.2345678901234567e15, -1234567890123456.7, -123456789012345.67,
                     -1.7976931348623157e308, -2.2250738585072014e-308, -1e15, -4.9406564584124654e-324,
                     -0.30000000000000004, 1e300, std::nan("")}) {
        auto room = std::make_unique<char[]>(kMaxJsonNumberText);
        char* end = write_json_number(room.get(), v);
        // No terminating zero is relied on: the returned end marks where the text stops.
        EXPECT_EQ(std::string(room.get(), end), format_json_number(v));
        EXPECT_EQ(std::string(room.get(), end), text_from_to_chars(v));
    }
    for (float v : {-1.2345678e-5f, -1.2345678e15f, -3.4028235e38f, -1.1754942e-38f, -1e-45f, -123456.79f}) {
        auto room = std::make_unique<char[]>(kMaxJsonNumberText);
        char* end = write_json_number_f32(room.get(), v);
        EXPECT_EQ(std::string(room.get(), end), text_from_to_chars(v));
    }
}

TEST(JsonWriter, StringEscapes) {
    std::string out;
    append_json_string(out, std::string("a\"b\\c/\b\t\n\f\r\x01\x1f\xc3\xa9", 15));
    EXPECT_EQ(out, "\"a\\\"b\\\\c/\\b\\t\\n\\f\\r\\u0001\\u001f\xc3\xa9\"");
}

// Escapes at either end, side by side and alone, between runs of plain text.
TEST(JsonWriter, StringEscapesAtEveryPlace) {
    struct Case { std::string_view text; const char* written; };
    // The text with a zero byte needs its length given, or the view would stop before it. Byte 7f
    // stays as it is, since JSON asks for escapes only below 0x20.
    const Case cases[] = {
        {"", R"("")"}, {"plain text", R"("plain text")"}, {"\"", R"("\"")"}, {"\"a", R"("\"a")"},
        {"a\\", R"("a\\")"}, {"\n\n\t", R"("\n\n\t")"}, {"x\ry\fz", R"("x\ry\fz")"},
        {std::string_view("\0a", 2), R"("\u0000a")"}, {"\x7f\x1f", "\"\x7f\\u001f\""},
        {"grain \"B\"\\2", R"("grain \"B\"\\2")"},
    };
    for (const auto& c : cases) {
        std::string out = "prefix";
        // Starting from a filled string shows that the writer appends and leaves what was there
        // alone.
        append_json_string(out, c.text);
        EXPECT_EQ(out, std::string("prefix") + c.written);
    }
}

// An ordered object keeps its members as they were added, here z, a, m. The pretty form indents by
// two spaces and puts one element on a row, but an empty list or object stays closed up as [] or
// {}.
TEST(JsonWriter, PrettyAndCompactForms) {
    OrderedJson v = OrderedJson::object();
    v["z"] = 1;
    v["a"] = OrderedJson::array({1.5, OrderedJson::object(), OrderedJson::array()});
    v["m"] = OrderedJson::object({{"k", "v"}});
    EXPECT_EQ(to_compact(v), R"({"z":1,"a":[1.5,{},[]],"m":{"k":"v"}})");
    EXPECT_EQ(to_pretty(v), "{\n  \"z\": 1,\n  \"a\": [\n    1.5,\n    {},\n    []\n  ],\n  \"m\": {\n    \"k\": \"v\"\n  }\n}");
    // The in-memory form orders keys by bytes.
    EXPECT_EQ(to_compact(to_value(v)), R"({"a":[1.5,{},[]],"m":{"k":"v"},"z":1})");
}

TEST(JsonWriter, KeptMembersNeverShadowOwnMembers) {
    OrderedJson own = OrderedJson::object();
    own["name"] = "own";
    Json extra = {{"name", "kept"}, {"zeta", 1}};
    append_extra(own, extra);
    // The kept "name" is passed over because the record already has one; only "zeta" is added,
    // after the record's own members.
    EXPECT_EQ(to_compact(own), R"({"name":"own","zeta":1})");
}

TEST(JsonParse, NumberKindsAndDuplicates) {
    // "big" is 2^64, one more than a 64-bit unsigned integer holds, so it is read as floating
    // point instead of being refused. For the repeated "k" the last value wins.
    auto v = parse_json(R"({"u": 25, "i": -3, "f": 25.0, "big": 18446744073709551616, "k": 1, "k": 2})");
    ASSERT_TRUE(v) << v.error();
    EXPECT_TRUE((*v)["u"].is_number_unsigned());
    // Both halves are needed, as an unsigned number counts as an integer too.
    EXPECT_TRUE((*v)["i"].is_number_integer() && !(*v)["i"].is_number_unsigned());
    EXPECT_TRUE((*v)["f"].is_number_float());
    EXPECT_TRUE((*v)["big"].is_number_float());
    EXPECT_EQ((*v)["k"], 2);
    EXPECT_EQ(format_json_number(*parse_json("0.1")), "0.1");
}

// Repeats are noted where they are, or in the outermost object alone; a
// list at the top has no members of its own to repeat.
TEST(JsonParse, RepeatsNotedEverywhereOrInTheOutermostObject) {
    struct Case {
        const char* text;
        std::vector<std::string> everywhere;
        std::vector<std::string> outermost;
    };
    // Places are JSON pointers, where a slash in a name is written ~1 and a tilde ~0, so "x/y~"
    // becomes x~1y~0. In the first case "/a" comes after "/a/x~1y~0": repeats inside a member's
    // value are noted before the member itself.
    const Case cases[] = {
        {R"({"a":1,"l":[{"k":1},{"k":2,"k":3}],"a":{"x/y~":1,"x/y~":2},"b":[]})",
         {"/l/1/k", "/a/x~1y~0", "/a"},
         {"/a"}},
        {R"({"version":1,"o":{"version":2,"version":3},"version":99})", {"/o/version", "/version"}, {"/version"}},
        {R"([{"version":1,"version":2}])", {"/0/version"}, {}},
        {R"({"a":{"b":{"c":1,"c":2}}})", {"/a/b/c"}, {}},
    };
    for (const Case& c : cases) {
        for (const RepeatsNoted where : {RepeatsNoted::everywhere, RepeatsNoted::outermost}) {
            std::vector<std::string> repeated;
            // A repeat is only noted, so the parse must still succeed. The list is made afresh for
            // each round, so notes from one setting cannot mix with the other's.
            ASSERT_TRUE(parse_json(c.text, repeated, where)) << c.text;
            EXPECT_EQ(repeated, where == RepeatsNoted::everywhere ? c.everywhere : c.outermost) << c.text;
        }
    }
}

// Each fault says what is wrong in a reader's words, the place after it.
TEST(JsonParse, FaultsSayWhatIsWrongThenLineAndColumn) {
    struct Case { std::string text; const char* error; };
    // Columns count bytes from 1. Input that ends too soon gives the place of its last byte, hence
    // 0 for empty text. Most other faults point at the byte that cannot follow, such as the 2 in
    // "[1 2]" at column 4, or the space after "tru" at column 11. A number too large is placed at
    // its start.
    const Case cases[] = {
        {"", "it ends before its JSON does (line 1, column 0)"},
        {"{\"a\": [1, 2", "it ends before its JSON does (line 1, column 11)"},
        {"{\"a\": \"b", "it ends before its JSON does (line 1, column 8)"},
        {" \xEF\xBB\xBF{}", "it has something other than a value where a value should be (line 1, column 2)"},
        {"{}\xEF\xBB\xBF", "it goes on after its JSON has ended (line 1, column 3)"},
        {"{} x", "it goes on after its JSON has ended (line 1, column 4)"},
        {"{\n  \"a\": tru }", "it has a word other than true, false or null (line 2, column 11)"},
        {"[1,]", "a comma is followed by no value (line 1, column 4)"},
        {"{\"a\":1,}", "a comma is followed by no value (line 1, column 8)"},
        {"[1 2]", "a list lacks a comma or its closing ] (line 1, column 4)"},
        {"{\"a\":1 \"b\":2}", "an object lacks a comma or its closing } (line 1, column 8)"},
        {"{\"a\" 1}", "an object has a name without a colon after it (line 1, column 6)"},
        {"{1:2}", "an object has a name that is not in quotes (line 1, column 2)"},
        {"[x]", "it has something other than a value where a value should be (line 1, column 2)"},
        {"1e400", "it has a number too large to hold (line 1, column 1)"},
        {"01", "it has a number in a form JSON does not allow (line 1, column 2)"},
        {"\"\\x\"", "a text has an escape with \\ that JSON does not know (line 1, column 3)"},
        {"\"\\udc00\"", "a text has a \\u escape that names no character (line 1, column 8)"},
        {"\"a\nb\"", "a text holds a line break or other control character that is not escaped (line 1, column 3)"},
        {"\"a\xff\"", "a text has bytes that are not UTF-8 (line 1, column 3)"},
    };
    for (const auto& c : cases) {
        auto r = parse_json(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
}

TEST(JsonParse, NestingDepthIsBounded) {
    // So many open brackets must end in an ordinary refusal and not use up the stack.
    std::string deep(100000, '[');
    auto r = parse_json(deep);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("nested more than 127 deep"), std::string::npos);
    // One less than max_json_depth is the deepest nesting that still reads. The brackets are
    // balanced in both texts, so only the depth can decide, and the refusal points at the first
    // bracket too many.
    std::string ok = std::string(max_json_depth - 1, '[') + std::string(max_json_depth - 1, ']');
    EXPECT_TRUE(parse_json(ok));
    std::string limit = std::string(max_json_depth, '[') + std::string(max_json_depth, ']');
    EXPECT_EQ(parse_json(limit).error(), "its lists and objects are nested more than 127 deep (line 1, column " +
                                             std::to_string(max_json_depth) + ")");
}

// An invented record exercising the reading rules.
struct Sample {
    std::string name;
    double density = 0;
    std::optional<uint32_t> revision;
    // Starts as {1.0} so that a default left in place can be told from an empty list that was
    // read.
    std::vector<double> values{1.0};
    Json extra;
};

// Gives one of two shapes with the same members: one ignores unknown keys, the other gathers them
// in extra. Both are statics built once, so the returned reference stays valid between calls.
const RecordShape<Sample>& sample_shape(bool keeps) {
    static const RecordShape<Sample> dropping{"Sample",
        {required("name", &Sample::name, text_kind), required("density", &Sample::density, f64_kind),
         optional("revision", &Sample::revision, u32_kind), defaulted("values", &Sample::values, list_of(f64_kind))}};
    // Made as a copy of the first shape, which must therefore be declared before it, so the two
    // cannot drift apart in their members.
    static const RecordShape<Sample> keeping = [] {
        auto s = dropping;
        s.extra = &Sample::extra;
        return s;
    }();
    return keeps ? keeping : dropping;
}

// Gives an empty text when the record reads, which then fails the comparison with an expected
// refusal. The input must be valid JSON, as the parse result is used without a check.
std::string refusal(const std::string& text, bool keeps = false) {
    auto r = read_record(sample_shape(keeps), *parse_json(text));
    return r ? "" : r.error();
}

TEST(RecordReader, RefusalTexts) {
    struct Case { const char* text; const char* error; };
    // Only one refusal is given, and a member of the wrong type is told before a missing one:
    // {"density":false} does not mention the absent name. An integer outside u32, such as 2^32, is
    // an invalid value, while 3.0 is an invalid type. A list is also accepted as the record's
    // members in order, so its length is checked.
    const Case cases[] = {
        {R"({"Name":"x","density":1})", "missing field `name`"},
        {R"({"density":false})", "invalid type: boolean `false`, expected f64"},
        {R"({"name":"x","density":null,"values":true})", "invalid type: null, expected f64"},
        {R"({})", "missing field `name`"},
        {R"({"name":"x","density":1,"revision":3.0})", "invalid type: floating point `3.0`, expected u32"},
        {R"({"name":"x","density":1,"revision":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"name":"x","density":1,"revision":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"name":"x","density":1,"values":null})", "invalid type: null, expected a sequence"},
        {R"({"name":0.00000015,"density":1})", "invalid type: floating point `1.5e-7`, expected a string"},
        {R"({"name":"x","density":"a\"b"})", "invalid type: string \"a\\\"b\", expected f64"},
        {R"(["x",1,null,[],5])", "invalid length 5, expected fewer elements in array"},
        {R"([])", "invalid length 0, expected struct Sample with 4 elements"},
        {R"(["x"])", "invalid length 1, expected struct Sample with 4 elements"},
        {R"(7)", "invalid type: integer `7`, expected struct Sample"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.error) << c.text;
    // A shape that keeps unknown keys refuses the list form, since a list has no keys to keep.
    EXPECT_EQ(refusal("[\"x\",1]", true), "invalid type: sequence, expected struct Sample");
}

TEST(RecordReader, DefaultsOptionalsAndKeptKeys) {
    // An absent "values" keeps the struct's own default and a null "revision" reads as none. The
    // two unknown keys are kept, ordered by bytes and not as they came.
    auto r = read_record(sample_shape(true), *parse_json(R"({"zeta":1,"name":"n","alpha":[true],"density":2,"revision":null})"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->density, 2.0);
    EXPECT_FALSE(r->revision);
    EXPECT_EQ(r->values, std::vector<double>{1.0});
    EXPECT_EQ(to_compact(r->extra), R"({"alpha":[true],"zeta":1})");
    EXPECT_TRUE(r->extra["zeta"].is_number_unsigned());

    // In the list form elements are matched by declared position, and trailing members that are
    // optional or defaulted may be left off: 7 is the revision and values stays {1.0}.
    auto a = read_record(sample_shape(false), *parse_json(R"(["n",2,7])"));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a->revision, 7u);
    EXPECT_EQ(a->values, std::vector<double>{1.0});
}

// An invented record of another program's, read for what it says.
struct Seen {
    // Optional members let a reader tell what was absent or unreadable from a zero, an empty text
    // or an empty list.
    std::optional<std::string> name;
    std::optional<uint32_t> count;
    std::optional<std::vector<double>> values;
    // The elements are optional too, so one that does not read leaves a none behind and the later
    // ones keep their index; in values it is dropped and the rest move up.
    std::optional<std::vector<std::optional<double>>> slots;
};
struct Outer {
    std::optional<Seen> seen;
};

const RecordShape<Outer>& outer_shape() {
    // Declared before the outer shape because that one is built from it.
    static const RecordShape<Seen> seen{"Seen",
                                        {optional("name", &Seen::name, text_kind),
                                         optional("count", &Seen::count, u32_kind),
                                         optional("values", &Seen::values, list_of(f64_kind)),
                                         optional("slots", &Seen::slots, list_of(optional_of(f64_kind)))}};
    static const RecordShape<Outer> outer{"Outer", {optional("seen", &Outer::seen, record_of(seen))}};
    return outer;
}

TEST(RecordReader, LenientMembersOfAnotherTypeCountAsAbsent) {
    struct Case { const char* text; const char* read; };
    // An unreadable list element costs only itself, but a value of the wrong kind, such as {} for
    // values, makes the whole member absent. {"seen":{}} is a record that was there with nothing
    // readable in it, whereas {} means there was no such record.
    const Case cases[] = {
        {R"({"seen":{"name":"n","count":7,"values":[1],"slots":[2]}})",
         R"({"seen":{"name":"n","count":7,"values":[1.0],"slots":[2.0]}})"},
        {R"({"seen":{"name":5,"count":-1,"values":[1,"x",2],"slots":[1,"x"]}})",
         R"({"seen":{"values":[1.0,2.0],"slots":[1.0,null]}})"},
        {R"({"seen":{"name":null,"count":4294967296,"values":{},"slots":3}})", R"({"seen":{}})"},
        // A record is only ever an object here, never the array form.
        {R"({"seen":["n",7,[1],[2]]})", "{}"},
        {R"({"seen":null,"other":1})", "{}"},
        // An optional element that does not read keeps its place as none.
        {R"({"seen":{"slots":[{"a":1},null,3]}})", R"({"seen":{"slots":[null,null,3.0]}})"},
        {R"(["n"])", "{}"},
    };
    for (const Case& c : cases) {
        ReadNotes notes;
        const Outer r = read_record_leniently(outer_shape(), *parse_json(c.text), notes);
        EXPECT_EQ(to_compact(write_record(outer_shape(), r)), c.read) << c.text;
    }
}

TEST(RecordReader, NamedChoice) {
    enum class Kind { measured, unknown };
    const std::vector<std::pair<std::string_view, Kind>> names{{"measured", Kind::measured}, {"unknown", Kind::unknown}};
    // An unknown name gives the fallback, here also for "Measured", since case counts. A value of
    // the wrong shape is still refused: it must be a text, or an object with a single key whose
    // value is null.
    auto read = [&](const char* t) { return read_named_choice(*parse_json(t), names, Kind::unknown); };
    EXPECT_EQ(*read(R"("measured")"), Kind::measured);
    EXPECT_EQ(*read(R"({"measured":null})"), Kind::measured);
    EXPECT_EQ(*read(R"("Measured")"), Kind::unknown);
    EXPECT_EQ(read("1").error(), "invalid type: integer `1`, expected string or map");
    EXPECT_EQ(read(R"({"a":null,"b":null})").error(), "invalid value: map, expected map with a single key");
    EXPECT_EQ(read(R"({"measured":1})").error(), "invalid type: integer `1`, expected unit");
}

// An invented record with a member of each kind of declaration, for the
// writing rules.
enum class Finish { rough, smooth };

struct Part {
    std::string name;
    Finish finish = Finish::rough;
    double size = 1.0;
    std::vector<std::string> tags;
    std::optional<uint32_t> count;
    std::optional<std::string> note;
    bool spare = false;
    std::optional<Sample> sample;
    double lo = 0.0, hi = 0.0;  // written together as "span"
    Json extra = Json::object();

    bool operator==(const Part& o) const {
        // Leaves out Sample's extra, because the sample shape used inside Part drops unknown keys
        // and nothing of it would survive a round trip.
        auto same_sample = [](const std::optional<Sample>& a, const std::optional<Sample>& b) {
            return a.has_value() == b.has_value() &&
                   (!a || (a->name == b->name && a->density == b->density && a->revision == b->revision &&
                           a->values == b->values));
        };
        return name == o.name && finish == o.finish && size == o.size && tags == o.tags && count == o.count &&
               note == o.note && spare == o.spare && same_sample(sample, o.sample) && lo == o.lo && hi == o.hi &&
               extra == o.extra;
    }
};

const RecordShape<Part>& part_shape() {
    static const std::vector<std::pair<std::string_view, Finish>> finishes{{"rough", Finish::rough},
                                                                           {"smooth", Finish::smooth}};
    // The order of this list is the order in which members are written. The key "span" stands for
    // two fields, so it brings its own reading and writing functions.
    static const RecordShape<Part> shape{
        "Part",
        {
            required("name", &Part::name, text_kind),
            defaulted("finish", &Part::finish, choice_of(finishes)),
            defaulted("size", &Part::size, f64_kind),
            defaulted("tags", &Part::tags, list_of(text_kind), left_out_when_empty),
            optional("count", &Part::count, u32_kind),
            optional("note", &Part::note, text_kind, WhenAbsent::written_null),
            defaulted("spare", &Part::spare, bool_kind, left_out_when_false),
            optional("sample", &Part::sample, record_of(sample_shape(false))),
            custom<Part>(
                "span", Presence::defaulted,
                [](const Json& v, Part& p) -> Status {
                    auto pair = read_number_pair(v);
                    // The fields are set only once the whole pair has been read, so a refused span
                    // leaves both at their defaults.
                    if (!pair) return std::move(pair).take_error();
                    p.lo = (*pair)[0];
                    p.hi = (*pair)[1];
                    return {};
                },
                [](const Part& p) -> std::optional<OrderedJson> {
                    // Giving nothing leaves the member out. That loses nothing, as both fields
                    // start at 0.0 when "span" is absent.
                    if (p.lo == 0.0 && p.hi == 0.0) return std::nullopt;
                    return OrderedJson::array({p.lo, p.hi});
                }),
        },
        &Part::extra};
    return shape;
}

std::string written(const Part& p) { return to_compact(write_record(part_shape(), p)); }

TEST(RecordWriter, MembersInDeclarationOrderWithTheirWriteRules) {
    Part bare;
    bare.name = "bare";
    // Absent and empty members left out, the null-written one null; kept keys
    // last even when they sort first, and one bearing an own key dropped.
    bare.extra = Json{{"aardvark", 1}, {"size", "kept?"}};
    // finish and size appear although they hold their defaults, because only members declared with
    // a left-out rule are dropped when empty or false.
    EXPECT_EQ(written(bare), R"({"name":"bare","finish":"rough","size":1.0,"note":null,"aardvark":1})");

    Part full;
    full.name = "full";
    full.finish = Finish::smooth;
    full.size = 2.5;
    full.tags = {"a", "b"};
    full.count = 3;
    full.note = "n";
    full.spare = true;
    full.sample = Sample{"s", 4.0, std::nullopt, {1.0, 2.0}, Json()};
    full.lo = 0.25;
    full.hi = 0.75;
    // The nested record follows its own shape's rules: its revision is none and is left out.
    EXPECT_EQ(written(full),
              R"({"name":"full","finish":"smooth","size":2.5,"tags":["a","b"],"count":3,"note":"n","spare":true,)"
              R"("sample":{"name":"s","density":4.0,"values":[1.0,2.0]},"span":[0.25,0.75]})");
}

TEST(RecordWriter, WrittenRecordsReadBackTheSame) {
    Part bare;
    bare.name = "bare";
    bare.extra = Json{{"kept", Json{{"deep", Json::array({1, "x", nullptr})}}}};
    Part full = bare;
    full.finish = Finish::smooth;
    full.size = -0.0;
    full.tags = {"t"};
    full.count = 4294967295u;
    // An empty note must come back as present and empty, not as none.
    full.note = "";
    full.spare = true;
    // The empty values list has to be written as []. Left out, it would read back as the default
    // {1.0}.
    full.sample = Sample{"s", 1e-7, 9u, {}, Json()};
    full.lo = -1.0;
    full.hi = 1e300;
    for (const Part& p : {bare, full}) {
        auto back = read_record(part_shape(), *parse_json(written(p)));
        ASSERT_TRUE(back) << back.error();
        EXPECT_TRUE(*back == p) << written(p) << " read back as " << written(*back);
    }
}

// A lenient reading keeps what reads, leaves the rest at its defaults and
// names each member it refused, down into records and lists.
TEST(RecordReader, LenientReadingKeepsWhatReadsAndNamesTheRest) {
    ReadNotes notes;
    const Part p = read_record_leniently(part_shape(), *parse_json(R"({
        "name": 7, "finish": "smooth", "size": null, "tags": ["a", 1, "b", null], "count": -1, "note": "n",
        "sample": {"name": "s", "density": "heavy", "revision": 2, "values": "x", "other": 1},
        "span": [1], "zeta": true})"), notes);
    // A required member that does not read is no failure here; it stays at its default and is
    // named in the notes.
    EXPECT_EQ(p.name, "");
    EXPECT_EQ(p.finish, Finish::smooth);
    EXPECT_EQ(p.size, 1.0);
    // Refused elements are dropped, so "b" moves up to second place, while the notes give places
    // in the input: /tags/1 and /tags/3. A null inside a list counts as refused, unlike a null
    // member such as size.
    EXPECT_EQ(p.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p.count, std::nullopt);
    EXPECT_EQ(p.note, "n");
    ASSERT_TRUE(p.sample);
    EXPECT_EQ(p.sample->name, "s");
    EXPECT_EQ(p.sample->density, 0.0);
    EXPECT_EQ(p.sample->revision, 2u);
    EXPECT_EQ(p.sample->values, std::vector<double>{1.0});
    EXPECT_EQ(p.lo, 0.0);
    // Only "zeta" is kept; "other" sits inside the sample, whose shape drops unknown keys.
    EXPECT_EQ(p.extra, (Json{{"zeta", true}}));
    EXPECT_EQ(notes.refused, (std::vector<std::string>{"/name", "/tags/1", "/tags/3", "/count", "/sample/density",
                                                       "/sample/values", "/span"}));
    // A list or record counts as read even when something within it was refused, so both was_read
    // and refused_within hold for /tags and /sample.
    for (const char* pointer : {"/finish", "/tags", "/note", "/sample", "/sample/name", "/sample/revision"})
        EXPECT_TRUE(notes.was_read(pointer)) << pointer;
    // Null and absent members are neither read nor refused.
    for (const char* pointer : {"/size", "/spare", "/sample/other"}) EXPECT_FALSE(notes.was_given(pointer)) << pointer;
    EXPECT_TRUE(notes.refused_within("/sample"));
    EXPECT_TRUE(notes.refused_within("/tags"));
    EXPECT_FALSE(notes.refused_within("/note"));
    // Matching goes by whole pointer steps: "/sam" begins the text "/sample/density" but is not a
    // parent of it.
    EXPECT_FALSE(notes.refused_within("/sam"));
}

TEST(RecordReader, LenientReadingTakesRecordsOnlyAsObjects) {
    struct Case {
        const char* text;
        std::vector<std::string> refused;
    };
    // A nested record or list of the wrong type is refused as one place. When the outermost value
    // is itself no object, as with a list or null, there is no member to name, so nothing is noted
    // and the record is left at its defaults.
    const Case cases[] = {
        // The array form is read strictly, never leniently.
        {R"({"name":"p","sample":["s",1]})", {"/sample"}},
        {R"({"name":"p","sample":"s"})", {"/sample"}},
        {R"({"name":"p","tags":{"a":"b"}})", {"/tags"}},
        {R"(["p"])", {}},
        {"null", {}},
    };
    for (const Case& c : cases) {
        ReadNotes notes;
        const Part p = read_record_leniently(part_shape(), *parse_json(c.text), notes);
        EXPECT_EQ(notes.refused, c.refused) << c.text;
        EXPECT_FALSE(p.sample) << c.text;
        EXPECT_TRUE(p.tags.empty()) << c.text;
    }
    // The name is added as a single step. Its slash must be escaped, or "b/c~d" would read as two
    // steps.
    EXPECT_EQ(pointer_within("/a", "b/c~d"), "/a/b~1c~0d");
}

}  // namespace
}  // namespace ketterly

namespace ketterly {
namespace {

TEST(RecordReader, UnknownVariantWording) {
    enum class K { a, b, c };
    // The wording follows the number of choices: one stands alone, two are joined by "or", and
    // three are listed after "one of". K is named outright because it cannot be deduced from a
    // braced list.
    EXPECT_EQ(variant_from_text<K>("x", {{"a", K::a}}).error(), "unknown variant `x`, expected `a`");
    EXPECT_EQ(variant_from_text<K>("x", {{"a", K::a}, {"b", K::b}}).error(), "unknown variant `x`, expected `a` or `b`");
    EXPECT_EQ(variant_from_text<K>("x", {{"a", K::a}, {"b", K::b}, {"c", K::c}}).error(),
              "unknown variant `x`, expected one of `a`, `b`, `c`");
    // The object form with a null value names a variant just as a plain text does.
    EXPECT_EQ(*read_variant<K>(*parse_json(R"({"b":null})"), {{"a", K::a}, {"b", K::b}}), K::b);
}

}  // namespace
}  // namespace ketterly
