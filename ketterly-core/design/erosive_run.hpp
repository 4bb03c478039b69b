#pragma once
// The erosive-burning run remembered with a design.
#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace ketterly {

struct ErosiveRun {
    std::string method;                    // erosive method code, e.g. "M-TL"
    std::optional<Json> params;            // object of named parameter values
    std::optional<std::string> key;        // inputs hash the run was made with
    std::optional<uint32_t> revision;
    std::optional<double> peak_pressure;   // Pa
    std::optional<double> peak_thrust;     // N
    std::optional<std::string> designation;
    std::optional<std::string> run_utc;
    Json extra = Json::object();           // members kept from the source, written back

    friend bool operator==(const ErosiveRun&, const ErosiveRun&) = default;
};

}  // namespace ketterly
