#pragma once
// The constant-flux taper: one grain's round core reshaped into a chain of
// conical sections whose radii are rescaled, pass by pass, until the peak
// mass flux along the grain sits near a target.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ballistics/sim_result.hpp"
#include "design/motor.hpp"
#include "json/json.hpp"
#include "support/cancel_token.hpp"
#include "support/result.hpp"

namespace ketterly {

struct FluxTaperRequest {
    Motor motor;
    uint64_t grain = 0;       // head end first
    double target = 0.0;      // peak mass flux, kg/(m^2*s)
    double min_core_d = 0.0;  // m
    uint64_t points = 0;      // stations asked for
};

// A taper's most passes, and the largest relative radius change of a pass
// below which the radii count as settled.
inline constexpr size_t kMaxTaperPasses = 10;
inline constexpr double kTaperSettled = 0.002;

struct FluxTaperResult {
    Motor motor;                        // the tapered design
    std::optional<SimSummary> summary;  // that design simulated at its own resolution; none when Stop ended that run
    size_t passes = 0;                  // simulations the rescaling was based on
    bool converged = false;  // the last pass moved no radius by kTaperSettled or more
    bool stopped = false;    // cancelled before the passes or the design's own run were done
    std::optional<double> last_change;  // the last pass's largest relative change; none without a pass
};

// `points` within 2 to 40.
size_t taper_station_count(uint64_t points);

// Round, solid, or a moon whose offset is 0 at both ends, in every section.
bool is_round_grain(const Grain& grain);

// The core radius at each of m evenly spaced stations of the grain, read off
// its sections, head end first.
std::vector<double> initial_taper_radii(const Grain& grain, size_t m);

// A copy of the motor whose chosen grain holds m - 1 round cones of length
// L / (m - 1) through the radii. m >= 2 and the grain exists.
Motor build_taper_core(const Motor& motor, size_t grain, double length, size_t m, const std::vector<double>& radii);

// One rescaling of the radii from a simulation's peak flux at each station.
struct TaperStep {
    std::vector<double> radii;
    double change = 0.0;  // largest relative change; NaN changes are passed over
};

// `offset` is the grain's head end in the stack; a station reads the peak
// flux of the first simulation station at or past it that lies beyond the
// grain's head end. Each radius moves by
// (peak flux / target)^0.35, the ratio held within 0.5 to 2, and stays
// within [r_min, r_max]. A zero radius (a station with no core, where a
// factor cannot open it) is set to r_min, and its change counts 1 when it
// opens and 0 when r_min is 0 too. The result must have stations.
TaperStep rescale_taper_radii(const SimResult& result, double offset, double length, std::vector<double> radii,
                              double target, double r_min, double r_max);

// Fails for a design that does not validate, a missing or non-round grain, a
// smallest core above 95 % of the grain's outside diameter, a simulation
// without flux stations, and a tapered design that does not validate.
Result<FluxTaperResult> flux_taper(const FluxTaperRequest& request, const CancelToken& cancel);

// {"motor","summary","passes","converged","stopped","last_change"}, the
// summary null when there is none.
OrderedJson write_flux_taper_result(const FluxTaperResult& result);
std::string flux_taper_json_text(const FluxTaperResult& result);

}  // namespace ketterly
