/*
 * Turns the text of the delays box into numbers and holds the typed export settings to their
 * rules, handing back a sentence for the user at the first fault. The settings check ends by
 * running the same delay parser, dropping its list and passing its refusal on unchanged.
 */
#include "flight_export/flight_export_check.hpp"

#include <cmath>

#include "interop/outside_text.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

bool is_delay_separator(char c) { return c == '-' || c == ',' || c == ' '; }

Error delays_refusal(std::string_view trimmed) {
    std::string text = "\"";
    text.append(trimmed);
    text += "\" is not a list of delays. Enter seconds separated by dashes, such as 6-8-10, or P for a plugged motor.";
    return fail(std::move(text));
}

}  // namespace

Result<std::vector<double>> parse_delays(std::string_view text) {
    const std::string_view trimmed = trim_unicode_space(text);
    // These forms count only as the whole trimmed text: "0" gives no delays, while "00" goes on to
    // the loop and gives one delay of zero.
    if (trimmed.empty() || trimmed == "0" || trimmed == "P" || trimmed == "p") return std::vector<double>{};
    std::vector<double> delays;
    size_t i = 0;
    while (i < trimmed.size()) {
        // Separators only separate: a dash before the first number is not a minus sign.
        if (is_delay_separator(trimmed[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < trimmed.size() && !is_delay_separator(trimmed[end])) ++end;
        const auto value = decimal_number(trimmed.substr(i, end - i));
        // One bad piece refuses the whole text. "1e-5" is cut at its dash into "1e" and "5", and
        // fails on "1e".
        if (!value || *value < 0.0) return delays_refusal(trimmed);
        delays.push_back(*value);
        i = end;
    }
    return delays;
}

std::optional<std::string> check_flight_export_inputs(const FlightExport& settings) {
    const std::pair<const std::optional<double>*, const char*> typed[] = {
        {&settings.diameter, "motor diameter"},
        {&settings.length, "motor length"},
        {&settings.loaded_mass, "loaded mass"},
    };
    for (const auto& [value, name] : typed) {
        // An unset value passes. The isfinite test turns away infinity, which the comparison alone
        // would let through.
        if (*value && !(std::isfinite(**value) && **value > 0.0)) {
            return "The " + std::string(name) +
                   " typed on the Export page is not a number above zero. Type it again, or clear the box to use the "
                   "linked case's or Ketterly's estimate.";
        }
    }
    // The match is exact, so "Erosive" with a capital is refused.
    if (settings.curve && *settings.curve != "standard" && *settings.curve != "erosive") {
        return "\"" + *settings.curve +
               "\" is not a thrust curve Ketterly writes. Choose With or Without erosive burning on the Export page.";
    }
    if (auto delays = parse_delays(settings.delays); !delays) return delays.error();
    return std::nullopt;
}

}  // namespace ketterly
