#pragma once
// The flight-motor export settings kept with a design.
#include <optional>
#include <string>

#include "json/json.hpp"

namespace ketterly {

struct FlightExport {
    std::string designation;
    std::string delays;                   // as typed, e.g. "6-8-10"
    std::optional<double> diameter;       // m
    std::optional<double> length;         // m
    std::optional<double> loaded_mass;    // kg
    std::optional<std::string> curve;     // "standard" or "erosive"
    Json extra = Json::object();          // members kept from the source, written back

    friend bool operator==(const FlightExport&, const FlightExport&) = default;
};

}  // namespace ketterly
