#pragma once
// The three numbers a flight motor needs that a grain design does not hold:
// outside diameter, overall length and loaded mass. Each is what the user
// typed, else what the linked case offers, else a fixed estimate.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "case_link/case_design.hpp"
#include "design/grain.hpp"
#include "design/motor.hpp"
#include "design/flight_export.hpp"
#include "json/json.hpp"

namespace ketterly {

enum class DimensionSource { typed, case_design, estimate };

// "typed", "case" or "estimate".
std::string_view dimension_source_text(DimensionSource source);

struct SourcedValue {
    double value = 0.0;  // SI
    DimensionSource source = DimensionSource::estimate;

    friend bool operator==(const SourcedValue&, const SourcedValue&) = default;
};

struct MotorDimensions {
    SourcedValue diameter;     // m
    SourcedValue length;       // m
    SourcedValue loaded_mass;  // kg
};

// Typed values are taken only when finite and above zero (the export refuses
// others before it gets here). Estimates: widest grain + 6 mm, grain stack +
// 50 mm, 1.8 times the propellant mass. Never fails.
MotorDimensions resolve_motor_dimensions(const std::vector<Grain>& grains, double propellant_mass,
                                         const FlightExport& settings, const std::optional<CaseDesign>& linked_case);

// Where a motor diameter, length or loaded mass came from, in words for a file's comment:
// "as typed on the Export page", the linked case's, or Ketterly's estimate
// with its rule ("Ketterly's estimate, the widest grain plus 6 mm").
std::string diameter_source_words(DimensionSource source);
std::string length_source_words(DimensionSource source);
std::string loaded_mass_source_words(DimensionSource source);

// `name`: {"value": number or null when not finite, "source": text}.
void write_sourced_value_field(OrderedJson& answer, std::string_view name, const SourcedValue& value);

}  // namespace ketterly
