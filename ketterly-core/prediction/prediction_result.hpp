#pragma once
// The erosive prediction of one design with one method: every step of the
// march, the station profiles, totals and peaks, the standard simulation of
// the same design as baseline, and the notes the user must see with it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ballistics/sim_result.hpp"
#include "liner/liner_exposure.hpp"
#include "propellant/propellant.hpp"

namespace ketterly {

// A prediction's steps are its run's steps, with the head-to-aft drop set.
using PredictionStep = SimStep;

// Every station at one step, as 32-bit numbers.
struct PredictionSnapshot {
    double t = 0.0;
    std::vector<float> flux;    // kg/(m^2 s)
    std::vector<float> eps;
    std::vector<float> d_h;     // m
    std::vector<float> port_d;  // m
    std::vector<float> rate;    // m/s
    std::vector<float> web;     // m burned at the start of the step
};

struct BaselinePoint {
    double t = 0.0;         // s
    double pressure = 0.0;  // Pa
    double thrust = 0.0;    // N
};

struct PredictionSummary {
    std::string designation;
    double burn_time = 0.0;      // s, the whole march
    double total_impulse = 0.0;  // N s
    double avg_thrust = 0.0;     // N
    double peak_thrust = 0.0;    // N
    double peak_pressure = 0.0;  // Pa
    double avg_pressure = 0.0;   // Pa
    double throat_d_end = 0.0;   // m
    double initial_kn = 0.0;
    double peak_kn = 0.0;
    double peak_flux = 0.0;      // kg/(m^2 s)
    double peak_flux_z = 0.0;    // m
    double peak_flux_t = 0.0;    // s
    double peak_eps = 0.0;
    double peak_eps_z = 0.0;     // m
    double peak_eps_t = 0.0;     // s
    std::optional<double> peak_dp_head_to_aft;  // Pa
    double peak_dp_t = 0.0;      // s; 0 without a head-to-aft drop
    std::vector<uint32_t> caution_stations;
    unsigned max_passes = 0;
};

struct PredictionResult {
    std::string method;
    std::string method_version;
    std::vector<PredictionStep> steps;
    std::vector<PredictionSnapshot> snapshots;  // thinned
    std::vector<double> stations;               // m, nozzle-side edge of each slice
    PredictionSummary summary;
    SimSummary baseline;
    std::vector<BaselinePoint> baseline_curve;
    std::optional<ProvenanceKind> provenance_floor;
    std::optional<std::string> notice;
    std::vector<std::string> cautions;
    LinerExposure liner;
    LinerExposure liner_baseline;
};

}  // namespace ketterly

#include "ballistics/motor_march.hpp"
#include "ballistics/run_motor.hpp"
#include "burn_map/burn_map.hpp"
#include "design/motor.hpp"
#include "erosive/method_descriptor.hpp"
#include "prediction/prediction_settings.hpp"

namespace ketterly {

// What the march hands the assembly.
struct MarchRecord {
    std::vector<PredictionStep> steps;
    std::vector<PredictionSnapshot> snapshots;  // one per step, before thinning
    std::vector<uint8_t> caution;               // per station: its flux reached the caution flux
    unsigned max_passes = 0;
    double throat_d = 0.0;                      // m, at ignition, as the run sized it
    double throat_d_end = 0.0;                  // m
    MarchEnd end = MarchEnd::burnout;
    double end_t = 0.0;                         // s, when the march ended
    double end_pressure = 0.0;                  // Pa, of the step it could not take
    size_t step_limit = 0;
    bool exit_capped = false;                   // the throat eroded to the size of the exit
};

// The result from a march with at least one step: thinned snapshots,
// summary, baseline, provenance floor, notice, cautions and liner exposure.
// `baseline` is the standard run of the design the march started from.
PredictionResult assemble_prediction(const Motor& motor, const MotorRun& baseline, const MethodDescriptor& descriptor,
                                     const PredictionSettings& settings, MarchRecord march);

// The summary of the steps alone (everything but caution stations, throat
// and passes, which the march knows).
PredictionSummary summarize_steps(const std::vector<PredictionStep>& steps);

}  // namespace ketterly
