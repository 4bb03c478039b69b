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
#include "flight_export/mass_history.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr const char* kSaveBeforeSkarrow =
    "Save the design first. Skarrow keeps track of a motor by the saved design's id and revision.";

// What the preparation hands the builder besides the design and the curve.
struct FlightBuildInput {
    std::optional<Json> params;             // the erosive method's parameter overrides
    std::optional<CaseDesign> linked_case;  // found in the case program's folder
    std::string designation;                // as typed; empty when unset
    std::string delays;                     // as typed, not yet read
    std::vector<std::string> estimated;     // "diameter_m", "length_m", "loaded_mass_kg"
    std::optional<std::string> file_name;   // the design file's name in the design library
    std::optional<std::string> method_label;  // "M-TL v1": present exactly for an erosive curve
    std::optional<std::vector<MassPoint>> mass_history;
    double loaded_mass = 0.0;  // kg
    double diameter = 0.0;     // m
    double length = 0.0;       // m
};

// The flight-motor document as written. Its objects are keyed in byte order
// when written, whatever the order declared. A measure that is not finite is
// none, written as null; the curve's and histories' points are written as
// built.
struct FlightMotorDocument {
    struct Design {
        std::string app = "Ketterly";
        std::string id;
        uint32_t revision = 0;
        std::string name;
        std::optional<std::string> file;
    };
    struct Section {  // Ketterly's own: how the curve was made
        std::string curve = "standard";
        std::optional<std::string> method;
        std::optional<Json> params;
    };
    struct Nozzle {
        std::optional<double> throat_diameter_m;
        std::optional<double> exit_diameter_m;
        std::optional<double> divergence_half_angle_deg;
        std::optional<double> efficiency;
    };
    struct Source {
        std::string kind = "ketterly_predicted";
        std::string design_id;
        uint32_t revision = 0;
    };
    struct Curve {
        Json time_s;
        Json thrust_n;
        std::optional<double> test_ambient_pa;
        Source source;
    };
    struct GrainRef {
        std::string design_id;
        uint32_t revision = 0;
        std::string name;
    };
    struct PropellantRef {
        std::string id;
        std::string name;
        std::optional<double> density_kg_m3;
    };
    struct Body {
        std::string id;
        std::string name;
        std::string manufacturer = "Ketterly";
        std::optional<double> diameter_m;
        std::optional<double> length_m;
        std::optional<double> loaded_mass_kg;
        std::optional<double> propellant_mass_kg;
        Nozzle nozzle;
        Curve curve;
        Json mass_kg_vs_t;
        std::optional<Json> cg_from_aft_m_vs_t;
        std::optional<Json> inertia_kgm2_vs_t;
        std::optional<Json> case_part;
        GrainRef grain;
        PropellantRef propellant;
        std::string provenance = "predicted";
        Json delays_s;
        std::string notes;
    };
    struct Research {
        uint64_t grain_count = 0;
        std::optional<double> grain_od_m;
        std::optional<double> grain_stack_length_m;
        std::string grain_summary;
        std::string propellant_name;
        std::optional<double> peak_chamber_pressure_pa;
        std::optional<double> average_chamber_pressure_pa;
        std::string pressure_basis = "absolute";
        std::optional<double> throat_diameter_m;
        std::optional<double> exit_diameter_m;
        // Left out when absent.
        std::optional<std::string> propellant_id;
        std::optional<std::string> propellant_class;
        std::optional<std::string> erosive_method;
        std::optional<std::string> case_name;
        std::optional<std::string> case_material;
        std::optional<double> case_od_m;
        std::optional<double> case_wall_m;
        std::optional<double> case_meop_pa;
        std::optional<std::string> case_meop_basis;
    };
    std::string format{kFlightMotorFormat};
    uint32_t version = 1;
    std::string generator;
    std::string written_utc;
    Design design;
    std::vector<std::string> estimated;
    std::string inputs_sha256;
    Research research;
    Section ketterly;
    Body motor;
};

OrderedJson write_flight_motor_document(const FlightMotorDocument& doc);
// The motor part alone, as its digest `inputs_sha256` is taken of.
OrderedJson write_flight_motor_body(const FlightMotorDocument::Body& body);
// The document read back by the same declaration: the envelope checked first,
// then every member of its kind.
Result<FlightMotorDocument> read_flight_motor_document(std::string_view bytes);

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
