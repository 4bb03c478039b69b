/*
 * Tables of inputs and expected strings pin down the number formats, with cases placed at the
 * edges where one form gives way to another. Where exactness is promised, the text is also parsed
 * again and compared with the input.
 */
#include "interop/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ketterly {
namespace {

TEST(NumberText, YamlFloatsAlwaysHaveAPointAndReadBack) {
    struct Case {
        double x;
        const char* text;
    };
    // The edges of the plain form are 0.0001, still plain, and 9999999999999998.0, the last double
    // below 1e16.
    const Case cases[] = {
        {0.1, "0.1"},
        {45.0, "45.0"},
        {1e-5, "1.0e-5"},
        {3.5e-5, "3.5e-5"},
        {2e16, "2.0e+16"},
        {1e9, "1000000000.0"},
        {0.001 / 39.37, "2.5400050800101604e-5"},
        {101325.0, "101325.0"},
        {0.0001, "0.0001"},
        {70000000.0, "70000000.0"},
        {1.5e-7, "1.5e-7"},
        {-2.5e20, "-2.5e+20"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {9999999999999998.0, "9999999999999998.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number_text(c.x), c.text) << c.x;
        // Zero and minus zero compare equal here, so only the text check above tells them apart.
        EXPECT_EQ(std::strtod(number_text(c.x).c_str(), nullptr), c.x) << c.x;
    }
}

TEST(SigDigitsText, RoundsToSignificantDigitsWithoutExponents) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    // 9.99996 rounds up to "10.000" and is then trimmed to "10". Plus or minus 1e-20 vanishes at
    // the limit of 15 decimals and must leave neither a sign nor a row of zeros.
    const Case cases[] = {
        {1234.567, 4, "1235"},
        {0.0123456, 4, "0.01235"},
        {20.0, 4, "20"},
        {9.99996, 4, "10"},
        {123456789.0, 4, "123456789"},
        {-3.14159, 3, "-3.14"},
        {1e-20, 4, "0"},
        {-1e-20, 4, "0"},
        {0.0, 4, "0"},
        {std::numeric_limits<double>::quiet_NaN(), 4, "0"},
        {std::numeric_limits<double>::infinity(), 4, "0"},
        {20.294117647, 5, "20.294"},
        {0.5, 1, "0.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(sig_digits_text(c.value, c.digits), c.text) << c.value;
}

TEST(RangeNumberText, ExponentFormOutsideAThousandthToAMillion) {
    struct Case {
        double x;
        const char* text;
        const char* exact;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // 1.000001 and 10000.25 need seven digits to read back, so the two columns differ there.
    const Case cases[] = {
        {1e-8, "1.000e-8", "1.000e-8"},
        {7e7, "7.000e7", "7.000e7"},
        {1e-4, "1.000e-4", "1.000e-4"},
        {0.0, "0", "0"},
        {6.6, "6.6", "6.6"},
        {1.000001, "1", "1.000001"},
        {-0.99, "-0.99", "-0.99"},
        {5e-9, "5.000e-9", "5.000e-9"},
        {1.2345678e-9, "1.235e-9", "1.2345678e-9"},
        {10000.25, "10000", "10000.25"},
        {inf, "inf", "inf"},
        {-inf, "-inf", "-inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(range_number_text(c.x), c.text) << c.x;
        EXPECT_EQ(exact_range_number_text(c.x), c.exact) << c.x;
    }
}

TEST(WholeNumberText, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(whole_number_text(2.5), "2");
    EXPECT_EQ(whole_number_text(3.5), "4");
    EXPECT_EQ(whole_number_text(1535.49), "1535");
    // Rounding gives minus zero, whose sign must not be printed.
    EXPECT_EQ(whole_number_text(-0.4), "0");
}

}  // namespace
}  // namespace ketterly
