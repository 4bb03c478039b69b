/*
 * Turns doubles into text by formatting first and then tidying the result: zeros, signs and
 * exponents are trimmed as strings. The range functions choose between exponent and plain form
 * with uses_exponent, and the exact variant lengthens the text until strtod returns the same
 * double. number_text instead relies on std::to_chars for the shortest digits.
 */
#include "interop/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "support/text.hpp"

namespace ketterly {

namespace {

// An exponent form ("7.000e+07", "1e-05") taken apart: the mantissa, the
// exponent's sign and its digits without leading zeros.
struct ExponentParts {
    std::string mantissa;
    bool negative = false;
    std::string digits;
};

// Needs an "e" followed by a sign, as printf and to_chars write it; callers rule out "inf"
// beforehand.
ExponentParts split_exponent(const std::string& s) {
    const auto e = s.find('e');
    ExponentParts parts{s.substr(0, e), s[e + 1] == '-', s.substr(e + 2)};
    // Stops before the last digit, so an exponent of "00" leaves "0" and not an empty string.
    parts.digits.erase(0, std::min(parts.digits.find_first_not_of('0'), parts.digits.size() - 1));
    return parts;
}

// printf's "%.*e" with the exponent's sign kept only when negative and no
// leading zeros: 7.000e+07 → 7.000e7.
std::string exponent_text(double x, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", decimals, x);
    const std::string s = text;
    if (s.find('e') == std::string::npos) return s;  // inf, -inf
    const ExponentParts parts = split_exponent(s);
    return parts.mantissa + "e" + (parts.negative ? "-" : "") + parts.digits;
}

bool uses_exponent(double x) {
    const double m = std::fabs(x);
    return x != 0.0 && (m < 0.001 || m >= 1000000.0);
}

// Exact equality is meant: the text must give back the same double.
bool reads_back(const std::string& text, double x) { return std::strtod(text.c_str(), nullptr) == x; }

}  // namespace

std::string sig_length_text(double m, int digits, UnitSystem units) {
    if (units == UnitSystem::imperial) return sig_digits_text(inches_of(m), digits) + " in";
    return sig_digits_text(m * 1000.0, digits) + " mm";
}

std::string sig_digits_text(double value, int digits) {
    if (value == 0.0 || !std::isfinite(value)) return "0";
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // For 0.0123456 and 4 digits the magnitude is -2, so 4 - 1 + 2 = 5 decimals give 0.01235. For
    // 1234.567 it is 3, giving 0 decimals and "1235".
    const int decimals = std::clamp(digits - 1 - magnitude, 0, 15);
    std::string s = fixed_decimals(value, decimals);
    // Without a point the zeros are whole-number digits: stripping them would turn "20" into "2".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        while (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

std::string whole_number_text(double value) {
    const std::string s = fixed_decimals(std::nearbyint(value), 0);
    return s == "-0" ? "0" : s;
}

std::string range_number_text(double x) {
    if (uses_exponent(x)) return exponent_text(x, 3);
    return sig_digits_text(x, 4);
}

std::string exact_range_number_text(double x) {
    if (!std::isfinite(x)) return range_number_text(x);
    if (uses_exponent(x)) {
        for (int decimals = 3; decimals < 16; ++decimals)
            if (std::string s = exponent_text(x, decimals); reads_back(s, x)) return s;
        // One digit before the point and 16 after make 17, enough to identify any double.
        return exponent_text(x, 16);
    }
    for (int digits = 4; digits < 17; ++digits)
        if (std::string s = sig_digits_text(x, digits); reads_back(s, x)) return s;
    return sig_digits_text(x, 17);
}

std::string number_text(double x) {
    char text[64];
    const double m = std::fabs(x);
    // Zero is kept out of the small-number test so that it prints as "0.0".
    if (m >= 1e16 || (m > 0.0 && m < 1e-4)) {
        // to_chars writes no terminating NUL, so the returned end marks the length.
        const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific).ptr;
        ExponentParts parts = split_exponent(std::string(text, end));
        if (parts.mantissa.find('.') == std::string::npos) parts.mantissa += ".0";
        return parts.mantissa + "e" + (parts.negative ? "-" : "+") + parts.digits;
    }
    const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed).ptr;
    std::string s(text, end);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

}  // namespace ketterly
