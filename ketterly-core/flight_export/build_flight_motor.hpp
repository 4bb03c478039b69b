#pragma once
// A saved motor design and its predicted thrust curve turned into the
// flight-motor document the flight program (Skarrow) reads: refused with one
// sentence when the design is not saved or the flight program would not fly
// its numbers, otherwise assembled, checked against the flight program's own
// rules and returned with the advisories for the user. Writes nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ballistics/sim_result.hpp"
#include "case_link/case_design.hpp"
#include "design/grain.hpp"
#include "design/motor.hpp"
#include "flight_export/flight_motor_check.hpp"
#include "flight_export/flight_motor_document.hpp"
#include "flight_export/mass_history.hpp"
#include "json/json.hpp"
#include "support/result.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

inline constexpr const char* kSaveBeforeSkarrow =
    "Save the design first. Skarrow keeps track of a motor by the saved design's id and revision.";

// What the preparation hands the builder besides the design and the curve.
struct FlightBuildInput {
    std::optional<Json> params;             // the erosive method's parameter overrides
    std::optional<CaseDesign> linked_case;  // found in the case program's folder
    std::string linked_case_unread;         // without one: why the linked case's file could not be read
    std::string designation;                // as typed; empty when unset
    std::string delays;                     // as typed, not yet read
    std::vector<std::string> estimated;     // "diameter_m", "length_m", "loaded_mass_kg"
    std::optional<std::string> file_name;   // the design file's name in the design library
    std::optional<std::string> method_label;  // "M-TL v1": present exactly for an erosive curve
    std::optional<std::vector<MassPoint>> mass_history;
    double loaded_mass = 0.0;  // kg
    double diameter = 0.0;     // m
    double length = 0.0;       // m
    UnitSystem units = UnitSystem::si;  // of the refusals and advisories; the document is SI
};

struct BuiltFlightMotor {
    std::vector<std::string> advisories;  // for the user, not part of the document
    Json document;
};

Result<BuiltFlightMotor> build_flight_motor(const Motor& motor, const SimResult& curve, const FlightBuildInput& input,
                                            std::string_view generator, std::string_view written_utc);

// "2 grains: round + tapered finocyl"
std::string grain_summary_text(const std::vector<Grain>& grains);

// "M-TL v1" -> "M-TL": the label up to its first " v".
std::string method_without_version(std::string_view label);

// The delays of the document: empty, "0", "P" and "p" are a plugged motor.
Result<std::vector<double>> flight_delays(std::string_view text);

}  // namespace ketterly
