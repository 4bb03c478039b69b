#pragma once
// Running a motor, the one way every result of a design is computed: the
// design validated, its burn map built (or taken from where the caller keeps
// it), the throat sized and checked, its erosion resolved once, and the march
// taken at the base law or at an erosive method's rates. The figures of the
// run (peaks, specific impulse, the verdicts of the design's limits) are
// worked out here, once.
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "ballistics/motor_march.hpp"
#include "ballistics/sim_result.hpp"
#include "ballistics/throat_sizing.hpp"
#include "burn_map/burn_map.hpp"
#include "burn_map/burn_map_memo.hpp"
#include "design/motor.hpp"
#include "support/result.hpp"

namespace ketterly {

// The throat at ignition and how it grows: what a second run of the same
// design on the same map takes over instead of sizing and fitting again.
struct SizedThroat {
    double diameter = 0.0;  // m, usable
    ThroatGrowth growth;
};

// Where a run's burn map comes from: `map`, one the caller already holds for
// this design and has validated it for; else the one `maps` keeps (or builds
// and keeps); else built for this run alone. `resolution`, when set, builds
// at that resolution instead of the design's own.
struct MapSource {
    const BurnMap* map = nullptr;
    BurnMapMemo* maps = nullptr;
    std::optional<Resolution> resolution;
};

struct RunRequest {
    // The stations' rates; the defaults are the base law. A request with a
    // model (even the base law's) is a prediction: it refuses a motor that
    // cannot be marched or never takes a step, where the standard run answers
    // an empty result. The stop is looked at by a burn map built for this run
    // alone, by the throat-erosion fit's marches and by the march; a run it
    // ends fails with the stop's sentence, whatever the kind of run.
    MarchRates rates;
    // Sees every step with its stations before the next one.
    MarchObserver observe;
    // Keep the thinned port profiles of the steps (the snapshots of the
    // standard answer).
    bool flux_snapshots = true;
    MapSource from;
    // The throat of an earlier run of this design on this map.
    std::optional<SizedThroat> throat;
};

struct MotorRun {
    std::shared_ptr<const BurnMap> map;
    SizedThroat throat;
    MarchOutcome march;  // how the march ended; its steps are in result.steps
    SimResult result;    // summary, steps, stations, snapshots, nozzle warnings
};

// The first step of a run alone, for callers that run one design many times
// on its map: the design validated (unless `from` lends a map) and its map
// taken as `from` says. A raised `stop` ends a map built for this call alone
// (a memo's map is always built whole).
Result<std::shared_ptr<const BurnMap>> motor_burn_map(const Motor& motor, const MapSource& from = {},
                                                      const CancelToken* stop = nullptr);

// Fails with the validation message, the burn map's refusal, the sizing's
// refusal, the stop's sentence or, for a prediction, the march's; computes
// nothing further.
Result<MotorRun> run_motor(const Motor& motor, const RunRequest& request = {});

// Sets the summary's verdicts from its peaks and initial port-to-throat ratio.
void judge_limits(SimSummary& summary, const Limits& limits);

// The burn's figures that a run's summary and a prediction's carry under the
// same names: the headline, the peaks of Kn and flux, and the initial Kn.
template <class Summary>
auto burn_figures(Summary& s) {
    return std::tie(s.designation, s.burn_time, s.total_impulse, s.avg_thrust, s.peak_thrust, s.peak_pressure,
                    s.avg_pressure, s.initial_kn, s.peak_kn, s.peak_flux, s.peak_flux_z, s.peak_flux_t);
}

// Those figures worked out from a run's steps.
template <class Summary>
void set_burn_figures(Summary& s, const std::vector<SimStep>& steps, const StepPeaks& peaks, BurnHeadline headline) {
    s.peak_kn = peaks.kn;
    s.peak_flux = peaks.flux;
    s.peak_flux_z = peaks.flux_z;
    s.peak_flux_t = peaks.flux_t;
    s.burn_time = headline.burn_time;
    s.total_impulse = headline.total_impulse;
    s.avg_thrust = headline.avg_thrust;
    s.avg_pressure = headline.avg_pressure;
    s.peak_thrust = headline.peak_thrust;
    s.peak_pressure = headline.peak_pressure;
    s.designation = std::move(headline.designation);
    if (!steps.empty()) s.initial_kn = steps.front().kn;
}

}  // namespace ketterly
