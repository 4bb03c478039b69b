#pragma once
// The performance summary a design file keeps beside its design: the figures
// that were on screen when the design was saved.
#include <optional>
#include <string>

namespace ketterly {

struct Saved {
    std::string designation;
    double total_impulse = 0.0;            // N*s
    std::optional<double> burn_time;       // s
    std::optional<double> avg_thrust;      // N
    std::optional<double> peak_pressure;   // Pa
    std::optional<double> peak_flux;       // kg/(m^2*s)
    std::optional<double> throat_d;        // m

    friend bool operator==(const Saved&, const Saved&) = default;
};

}  // namespace ketterly
