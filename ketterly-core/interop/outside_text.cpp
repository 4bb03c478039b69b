/*
 * Trims text and turns it into numbers under strict rules that do not depend on the locale, giving
 * nothing back for input that is not wholly a finite decimal number.
 */
#include "interop/outside_text.hpp"

#include <charconv>
#include <cmath>

namespace ketterly {

std::string_view trim_ascii_space(std::string_view text) {
    // A fixed set of six characters; a no-break space is not trimmed.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<double> decimal_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view body = text;
    if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
    bool digits = false, point = false;
    std::size_t i = 0;
    for (; i < body.size(); ++i) {
        const char c = body[i];
        if (c >= '0' && c <= '9') digits = true;
        else if (c == '.' && !point) point = true;
        else break;
    }
    // Takes "5." and ".5" but not "." or "+-5", and stops "inf" and "nan", which from_chars would
    // accept.
    if (!digits) return std::nullopt;
    if (i < body.size()) {
        if (body[i] != 'e' && body[i] != 'E') return std::nullopt;
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        const std::size_t exponent_start = i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i;
        if (i == exponent_start || i != body.size()) return std::nullopt;
    }
    double value = 0.0;
    // from_chars takes a leading minus but no plus, so the plus is skipped.
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    // "1e400" is well formed but too large, so it is refused.
    if (ec == std::errc::result_out_of_range || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace ketterly
