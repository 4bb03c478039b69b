#pragma once
// The thrust curve a flight motor or a thrust-curve file carries: the
// standard simulation, or the design's erosive prediction in the same form.
#include <optional>
#include <string>
#include <string_view>

#include "ballistics/run_memo.hpp"
#include "ballistics/sim_result.hpp"
#include "design/motor.hpp"
#include "design/run_in.hpp"
#include "flight_export/mass_history.hpp"
#include "flight_export/written_flight_motor.hpp"
#include "json/json.hpp"
#include "prediction/prediction_request.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr const char* kNoErosivePredictionToSend =
    "There is no erosive prediction for this design to send. Run one on the Burn page, or choose Without erosive "
    "burning on the Export page.";

struct ExportCurve {
    std::optional<Json> params;               // the erosive method's parameter overrides; none for the standard curve
    SimResult curve;                          // summary and steps as the standard simulation gives them
    std::optional<std::string> method_label;  // "{method} v{version}" for an erosive curve
    // The propellant through the burn: always with the standard curve, and
    // with an erosive one whose snapshots can be read against the burn map.
    std::optional<std::vector<MassPoint>> mass_history;
};

// The erosive prediction an erosive curve is made from.
struct ErosiveRequest {
    std::string method;
    std::optional<Json> params;    // parameter overrides (an empty object only as a sent copy kept it)
    std::optional<RunIn> inputs;

    bool operator==(const ErosiveRequest&) const = default;
};

// Which erosive prediction to send. A copy already sent with an erosive
// curve keeps its method (so a save never quietly changes what the flight
// program flies): the page's request is taken only when it names no other
// method. Without such a copy: the page's request when it names a method,
// else the run saved with the design (the base law alone, "M-SRV", is no
// erosive prediction), else none.
std::optional<ErosiveRequest> flight_erosive_method(const Motor& motor, const std::optional<Live>& live,
                                                    const std::optional<WrittenFlightMotor>& written = std::nullopt);

// The curve of the choice: exactly "erosive" asks for the erosive prediction
// `flight_erosive_method` chooses (refused while there is none, when it
// cannot be run, or when it rests on made-up data: an erosive curve is never
// replaced by the standard one), any other text the standard simulation. The
// standard run, and the map and baseline of an erosive curve with it, come
// as `standard` says, so that neither the run nor its burn map is computed
// twice. Refuses a design that does not validate with the validation's
// sentence.
Result<ExportCurve> curve_for_export(const Motor& motor, std::string_view choice, const std::optional<Live>& live,
                                     const StandardRunSource& standard = {},
                                     const std::optional<WrittenFlightMotor>& written = std::nullopt);

}  // namespace ketterly
