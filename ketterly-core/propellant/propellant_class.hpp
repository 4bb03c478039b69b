#pragma once
// Judgements about a propellant used by the erosive-burning side and the
// flight export: its family, the burn-law basis an erosive method's inputs
// rest on, and the notices when the design's burn rate has left the published
// law or a method's calibration.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "propellant/propellant.hpp"

namespace ketterly {

enum class PropellantClass { ap_composite, kn_sugar, unknown };

// "ap_composite", "kn_sugar"; empty for unknown, which has no text.
std::string_view propellant_class_text(PropellantClass c);

// The family from a mass-percent composition when there is one, else from the name.
PropellantClass classify_propellant(const Propellant& propellant);

// What an erosive method's burn-rate-law input rests on.
struct BurnLawBasis {
    bool range_usable = false;
    std::array<double, 2> pressure_range{};  // low, high; Pa
    std::optional<double> temperature;       // K
    std::optional<double> fit_quality;       // the law's r2
    std::optional<std::string> note;
    double a = 0.0;  // mm/s at the reference pressure
    double n = 0.0;
    double reference_pressure = 0.0;  // Pa
    uint32_t test_count = 0;
    ProvenanceKind provenance = ProvenanceKind::estimated;

    bool operator==(const BurnLawBasis&) const = default;
};

// The published law while the first range still agrees with it, else the
// first range itself with a note. Absent when the propellant has no range.
std::optional<BurnLawBasis> burn_law_temperature_basis(const Propellant& propellant);

// Up to two notices for an erosive method (code such as "M-TL"): the design's
// a and n no longer match the published law; the method's constants were
// calibrated against another law.
std::vector<std::string> burn_law_basis_notices(const Propellant& propellant, std::string_view method);

}  // namespace ketterly
