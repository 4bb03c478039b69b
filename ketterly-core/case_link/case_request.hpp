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
