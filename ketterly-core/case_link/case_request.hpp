#pragma once
// The case request: the document with which Ketterly asks the case program to
// design a case around a motor and rate it for a pressure. Built here as a
// JSON value from values passed in; sending it is the app's work.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ballistics/sim_result.hpp"
#include "case_link/case_loads.hpp"
#include "design/motor.hpp"
#include "json/json.hpp"
#include "liner/liner_exposure.hpp"
#include "prediction/prediction_result.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr std::string_view kCaseRequestFormat = "brennock.case-request";

// The user's choices for the case.
struct Wants {
    std::string retention;          // "snap_ring", "screws", "compare"
    std::string material;           // "6061-T6", "7075-T6", "7075-T73"
    std::string hardware;           // "imperial", "metric"
    double spacer_allowance = 0.0;  // m of tube beyond the grain stack
    std::string rate_for;           // "limit", "peak"

    friend bool operator==(const Wants&, const Wants&) = default;
};

// An object (spacer_allowance 0 when absent, unknown keys ignored) or the
// array of the five values in order. The values are checked apart.
Result<Wants> read_wants(const Json& value);

// None when the case program can take the choices, else the sentence why not.
std::optional<std::string> check_case_choices(const Wants& wants);

// The pressures a request is rated from, all absolute Pa but the targets.
struct RequestPressures {
    double peak = 0.0;       // the standard peak, or the erosive one when higher
    double own_limit = 0.0;  // the user's own limit while a case rating is in force, else the design's
    double target_limit = 0.0;       // gauge
    std::string target_limit_basis;
    double target_peak = 0.0;        // gauge
    std::string target_peak_basis;
};

// The peak, the own limit and the two targets with their basis texts. The
// preview shows these; the request takes the one its `rate_for` names.
RequestPressures request_pressures(const Motor& motor, const SimSummary& standard,
                                   const std::optional<PredictionSummary>& erosive);

// The liner summary: earliest uncovering, longest bare time (both with their
// station's z, or null) and the burn end, each to six significant digits.
Json liner_exposure_summary(const LinerExposure& liner);

// The UTC time text "YYYY-MM-DDTHH:MM:SS" followed by "Z".
std::string utc_now_stamp();

// The seed of a request id: the nanoseconds within the second XOR the process
// id; 0 for a clock before 1970 (`ticks` in 100 ns since 1970 then negative).
std::uint32_t case_request_seed(std::int64_t ticks_100ns, std::uint32_t pid);

// What build_case_request_doc needs besides the design and the runs.
struct RequestStamp {
    std::string id;          // the request id ("wnq_...")
    std::string created;     // utc_now_stamp
    std::string app_version; // the program's version text
};

// The request document as written. Its objects are keyed in byte order when
// written, whatever the order declared.
struct CaseRequestDocument {
    struct Case {
        std::string id;
        std::string name;
        uint32_t revision = 0;
    };
    struct Column {
        bool aft_face_burns = false;
        double aft_port_d = 0.0;  // m
        bool end_burner = false;
        uint64_t grain_count = 0;
        double grain_od = 0.0;  // m
        Json grains;            // as the design file writes them
        bool head_face_burns = false;
        double propellant_mass = 0.0;  // kg
        double stack_length = 0.0;     // m
    };
    struct From {
        std::string app = "Ketterly";
        std::string version;
    };
    struct Gas {
        double chamber_t = 0.0;
        std::optional<double> condensed_mass_fraction;
        double gamma = 0.0;
        double molar_mass = 0.0;
    };
    struct Liner {
        std::optional<Json> erosive;
        Json standard;
    };
    struct RequestMotor {
        std::optional<std::string> content_sha256;
        std::optional<std::string> file;
        std::string id;
        std::string name;
        std::optional<uint32_t> revision;
    };
    struct RequestNozzle {
        std::optional<double> div_half_angle;  // degrees; none for an ideal exit
        double efficiency = 0.0;
        double exit_d = 0.0;
        double expansion_ratio = 0.0;
        Json sizing;  // the sizing's mode
        double throat_d = 0.0;
        double throat_d_end = 0.0;
        Json throat_erosion;  // the erosion's mode
    };
    struct Performance {
        double avg_thrust = 0.0;
        double burn_time = 0.0;
        std::string designation;
        double isp = 0.0;
        double peak_mass_flow = 0.0;
        double peak_thrust = 0.0;
        double total_impulse = 0.0;
    };
    struct Pressure {
        double ambient_pa = 0.0;
        std::string basis = "absolute";
        std::optional<std::string> erosive_method;
        double limit = 0.0;
        double meop_target = 0.0;  // gauge
        std::string meop_target_basis;
        std::optional<double> peak_erosive;
        double peak_standard = 0.0;
    };
    std::optional<Case> case_link;
    Column column;
    std::string created_utc;
    std::string format{kCaseRequestFormat};
    From from;
    Gas gas;
    std::string id;
    Liner liner;
    std::string loads_file;
    RequestMotor motor;
    std::vector<std::string> notes;
    RequestNozzle nozzle;
    Performance performance;
    Pressure pressure;
    uint32_t version = 1;
    Wants wants;
};

// Its declaration (json/record.hpp), which writes it and reads it back.
template <class R>
struct RecordShape;
const RecordShape<CaseRequestDocument>& case_request_shape();

OrderedJson write_case_request_document(const CaseRequestDocument& doc);
// The document read back by the same declaration: the envelope checked first,
// then every member of its kind.
Result<CaseRequestDocument> read_case_request_document(std::string_view bytes);

// The request document, its objects keyed in byte order. The runs are those of
// the case loads written with it: the standard simulation, its liner exposure
// and, when one was run, the erosive prediction. Refuses the choices
// first, then a design without a design id.
Result<Json> build_case_request_doc(const Motor& motor, const std::optional<std::string>& design_file,
                                    const CaseLoadsInputs& runs, const Wants& wants, const RequestStamp& stamp);

// The document as written into the case program's inbox: two-space indented,
// one line feed at the end.
std::string case_request_text(const Json& document);

}  // namespace ketterly
