#pragma once
// Design limits, ambient pressure and the computing resolution of the burn map.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ketterly {

// Fineness of the burn map, coarse to fine (the ordinal orders the levels).
enum class Resolution : uint8_t { draft, normal, fine };

// A default-constructed Limits holds the default limits a design receives
// when it states none: 1 lb/(in^2*s) of mass flux and 1000 psi.
struct Limits {
    double max_mass_flux = 703.0695796391593;  // kg/(m^2*s)
    double max_pressure = 6894757.293168;      // Pa
    double min_port_throat = 1.0;              // port area over throat area
    double ambient_pressure = 101325.0;        // Pa; 0 or below means vacuum
    Resolution resolution = Resolution::normal;
    std::optional<double> max_stack_length;    // m; kept with the design only

    friend bool operator==(const Limits&, const Limits&) = default;
};

// "draft", "normal", "fine".
constexpr std::string_view resolution_text(Resolution resolution) {
    switch (resolution) {
        case Resolution::draft: return "draft";
        case Resolution::normal: return "normal";
        case Resolution::fine: return "fine";
    }
    return "normal";
}

}  // namespace ketterly
