#pragma once
// The nozzle of a motor design with the rule that sizes its throat and the
// model of its throat erosion.
#include <cstdint>
#include <string_view>

namespace ketterly {

enum class ThroatSizingMode : uint8_t { fixed, initial_kn, peak_kn, peak_pressure };

// How the throat is sized. `value` is the target Kn (initial_kn, peak_kn) or
// the target peak chamber pressure in Pa (peak_pressure); unused for fixed.
struct ThroatSizing {
    ThroatSizingMode mode = ThroatSizingMode::fixed;
    double value = 0.0;

    friend bool operator==(const ThroatSizing&, const ThroatSizing&) = default;
};

enum class ThroatErosionMode : uint8_t { none, rate, pressure, measured };

// How the throat widens during the burn. `value` is the mode's own number:
// rate (m/s) for rate, coefficient (m/(s*Pa)) for pressure, end_d (m) for
// measured; unused for none.
struct ThroatErosion {
    ThroatErosionMode mode = ThroatErosionMode::none;
    double value = 0.0;

    friend bool operator==(const ThroatErosion&, const ThroatErosion&) = default;
};

struct Nozzle {
    double throat_d = 0.0;        // m; the throat when sizing is fixed
    double exit_d = 0.0;          // m
    double efficiency = 0.95;     // fraction; scales the thrust
    double div_half_angle = 0.0;  // degrees
    ThroatSizing sizing;
    ThroatErosion erosion;

    friend bool operator==(const Nozzle&, const Nozzle&) = default;
};

// JSON words of the modes: "fixed", "initial_kn", "peak_kn", "peak_pressure";
// "none", "rate", "pressure", "measured".
constexpr std::string_view throat_sizing_mode_text(ThroatSizingMode mode) {
    switch (mode) {
        case ThroatSizingMode::fixed: return "fixed";
        case ThroatSizingMode::initial_kn: return "initial_kn";
        case ThroatSizingMode::peak_kn: return "peak_kn";
        case ThroatSizingMode::peak_pressure: return "peak_pressure";
    }
    return "fixed";
}
constexpr std::string_view throat_erosion_mode_text(ThroatErosionMode mode) {
    switch (mode) {
        case ThroatErosionMode::none: return "none";
        case ThroatErosionMode::rate: return "rate";
        case ThroatErosionMode::pressure: return "pressure";
        case ThroatErosionMode::measured: return "measured";
    }
    return "none";
}
// The member that carries an erosion mode's number: "rate", "coefficient",
// "end_d" (empty for none).
constexpr std::string_view throat_erosion_member(ThroatErosionMode mode) {
    switch (mode) {
        case ThroatErosionMode::none: return "";
        case ThroatErosionMode::rate: return "rate";
        case ThroatErosionMode::pressure: return "coefficient";
        case ThroatErosionMode::measured: return "end_d";
    }
    return "";
}

}  // namespace ketterly
