#pragma once
// The result of a standard simulation: summary, time steps, stations, port
// mass-flux snapshots and warnings, with their compact JSON form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"

namespace ketterly {

// One step of a run, SI units: the one record of a step, whether the run
// burns at the base law or at an erosive method's rates.
struct SimStep {
    double t = 0.0;            // s, middle of the step
    double dt = 0.0;           // s
    double web = 0.0;          // m, burned web of the fastest station at the middle of the step
    double pressure = 0.0;     // Pa, never below the air outside
    double thrust = 0.0;       // N
    double kn = 0.0;           // sum of ratio x burning area over throat area
    double burn_area = 0.0;    // m^2, geometric
    double mass_flow = 0.0;    // kg/s generated
    double max_flux = 0.0;     // kg/(m^2*s), largest along the stack
    double max_flux_z = 0.0;   // m from the head end of the stack
    double port_throat = 0.0;  // aft flow area over throat area
    double prop_mass = 0.0;    // kg left at the end of the step
    double throat_d = 0.0;     // m, during the step
    double max_eps = 0.0;      // largest erosive ratio along the port
    double max_eps_z = 0.0;    // m
    unsigned passes = 0;       // of pressure, rate and ratio within the step
    std::optional<double> dp_head_to_aft = std::nullopt;  // Pa, momentum drop alone, where a prediction works it out
    std::optional<double> p_aft = std::nullopt;           // Pa, present exactly with dp_head_to_aft
};

// The peaks along a run's steps; a tie keeps the earlier step.
struct StepPeaks {
    double kn = 0.0;
    double flux = 0.0;    // kg/(m^2*s)
    double flux_z = 0.0;  // m
    double flux_t = 0.0;  // s
    double eps = 0.0;
    double eps_z = 0.0;   // m
    double eps_t = 0.0;   // s
    double mass_flow = 0.0;  // kg/s
    std::optional<double> dp_head_to_aft;  // Pa
    double dp_t = 0.0;    // s; 0 without a head-to-aft drop
    unsigned passes = 0;
};
StepPeaks step_peaks(const std::vector<SimStep>& steps);

// Seconds of specific impulse: total impulse over the propellant's weight;
// 0 without propellant.
double specific_impulse(double total_impulse, double propellant_mass);

// The port profile along the stack at one step, one entry per station.
struct FluxSnapshot {
    double t = 0.0;
    double web = 0.0;
    std::vector<float> flux;    // kg/(m^2*s)
    std::vector<float> port_d;  // m
    std::vector<float> d_h;     // m
};

struct SimSummary {
    double throat_d = 0.0;      // m, sized throat at ignition
    double throat_d_end = 0.0;  // m, after erosion
    double burn_time = 0.0;     // s, while the thrust is above 5 % of its peak
    double total_impulse = 0.0; // N*s, the whole curve
    double avg_thrust = 0.0;    // N, impulse within the burn time over it
    double peak_thrust = 0.0;   // N
    double peak_pressure = 0.0; // Pa
    double avg_pressure = 0.0;  // Pa, over the burn time
    double initial_kn = 0.0;
    double peak_kn = 0.0;
    double isp = 0.0;              // s, total impulse over propellant weight
    double propellant_mass = 0.0;  // kg
    double volume_loading = 0.0;   // fraction
    double peak_flux = 0.0;        // kg/(m^2*s)
    double peak_flux_z = 0.0;      // m
    double peak_flux_t = 0.0;      // s
    double initial_port_throat = 0.0;
    std::string designation;       // e.g. "H128"
    bool flux_ok = false;
    bool pressure_ok = false;
    bool port_throat_ok = false;
    double initial_burn_area = 0.0;  // m^2, geometric
    double web = 0.0;                // m, spanned by the burn map
    double min_aft_port_d = 0.0;     // m
};

struct SimResult {
    SimSummary summary;
    std::vector<SimStep> steps;          // every step, in time order
    std::vector<double> stations;        // nozzle-end boundary of each burn-map slice, m
    std::vector<FluxSnapshot> snapshots; // thinned selection of the steps
    std::vector<std::string> warnings;
};

// Motor class letter and rounded average thrust ("G128"); empty without
// impulse. Each letter spans a doubling of total impulse from A at 2.5 N*s.
std::string motor_designation(double total_impulse, double avg_thrust);

// Keeps every k-th snapshot, k = max(1, count / 160), so no more than 319
// profiles reach the page.
std::vector<FluxSnapshot> thin_snapshots(std::vector<FluxSnapshot> all);
// That k for `count` snapshots: the kept ones are 0, k, 2k, ...
size_t snapshot_stride(size_t count);

// Writers, members in their fixed order; non-finite numbers become null.
// Summaries are small records that other replies embed as values.
OrderedJson write_sim_summary(const SimSummary& summary);

// The two ways a step is written, each member named once for both: the
// standard answer's steps (with the burned web and the port-to-throat ratio)
// and a prediction's (with the erosive ratio, the head-to-aft drop and aft
// pressure where worked out, and the passes), members in each one's fixed
// order.
enum class StepForm : uint8_t { standard, prediction };

// The flux profiles are the bulk of an answer (a few hundred numbers per
// snapshot), so they are appended to the compact text directly; 32-bit lists
// are written in their own shortest form.
void append_f32_list_field(std::string& out, std::string_view name, const std::vector<float>& values);
void append_flux_snapshot(std::string& out, const FluxSnapshot& snapshot);
// A step in its form, written straight to the text.
void append_sim_step(std::string& out, const SimStep& step, StepForm form);
// `"name":[...]`, the steps in their form.
void append_steps_field(std::string& out, std::string_view name, const std::vector<SimStep>& steps, StepForm form);

// The whole result as compact JSON text: summary, steps, stations, snapshots,
// warnings.
std::string sim_result_json_text(const SimResult& result);

}  // namespace ketterly
