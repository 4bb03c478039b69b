#pragma once
// The thrust curve a flight motor or a thrust-curve file carries: the
// standard simulation, or the design's erosive prediction in the same form.
#include <optional>
#include <string>
#include <string_view>

#include "ballistics/sim_result.hpp"
#include "design/motor.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr const char* kNoErosivePredictionToSend =
    "There is no erosive prediction for this design to send. Run one on the Burn page, or choose Without erosive "
    "burning on the Export page.";

struct ExportCurve {
    std::optional<Json> params;               // the erosive method's parameter overrides; none for the standard curve
    SimResult curve;                          // summary and steps as the standard simulation gives them
    std::optional<std::string> method_label;  // "{method} v{version}" for an erosive curve
};

// The curve of the choice: exactly "erosive" asks for the erosive prediction
// of the page's request `erosive` (refused while there is none to send), any
// other text the standard simulation. A standard simulation the caller has
// already run may be handed in so that it is not run twice. Refuses a design
// that does not validate with the validation's sentence.
Result<ExportCurve> curve_for_export(const Motor& motor, std::string_view choice, const std::optional<Json>& erosive,
                                     const SimResult* standard = nullptr);

}  // namespace ketterly
