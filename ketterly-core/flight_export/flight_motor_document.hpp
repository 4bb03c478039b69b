#pragma once
// The flight-motor document the flight program (Skarrow) reads, declared
// once: the same declaration writes it, reads it back strictly, and reads it
// leniently for the copy already handed over and for the check before writing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/document_envelope.hpp"
#include "json/json.hpp"
#include "json/record.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr std::string_view kFlightMotorFormat = "brennock.flight-motor";

// The flight program reads version 1 and nothing else.
inline constexpr EnvelopeRules kFlightMotorEnvelope{
    .format = kFlightMotorFormat,
    .highest = 1,
    .lowest = 1,
    .other_kind = "it is not a Brennock flight motor",
    .no_version = "its format version is one Skarrow does not read",
    .newer = "its format version is one Skarrow does not read",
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
        std::optional<std::string> test_id;  // a test stand's curve: its test; never written here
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

// Its declaration (json/record.hpp).
const RecordShape<FlightMotorDocument>& flight_motor_shape();

}  // namespace ketterly
