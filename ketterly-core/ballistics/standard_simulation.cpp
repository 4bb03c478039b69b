#include "ballistics/standard_simulation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string_view>

#include "ballistics/mass_flux_profile.hpp"
#include "ballistics/nozzle_flow.hpp"
#include "geometry/section_shape.hpp"
#include "propellant/burn_law.hpp"

namespace ketterly {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double circle_area(double d) { return std::numbers::pi * (d / 2.0) * (d / 2.0); }

// Larger of the two, keeping the running value when the candidate is not a
// number.
void raise_to(double& running, double candidate) {
    if (candidate > running) running = candidate;
}

std::vector<std::string> nozzle_warnings(const Motor& motor, const SimSummary& s, double d0, bool exit_capped) {
    std::vector<std::string> warnings;
    const double gamma = motor.propellant.gamma;
    const double pa = motor.limits.ambient_pressure;
    const double eps0 = (motor.nozzle.exit_d / d0) * (motor.nozzle.exit_d / d0);
    const double r0 = exit_pressure_ratio(eps0, gamma);
    if (s.peak_pressure > 0.0 && kSeparationPressureShare * pa > r0 * s.peak_pressure) {
        const double suggested =
            pa > 0.0 && s.avg_pressure > pa ? d0 * std::sqrt(expansion_area_ratio(s.avg_pressure, pa, gamma)) : d0;
        char mm[64];
        std::snprintf(mm, sizeof mm, "%.1f", suggested * 1000.0);
        const std::string_view lead =
            s.total_impulse <= 0.0
                ? "The nozzle exit is far too large for this throat: the exhaust overexpands so much that the nozzle "
                  "model gives no thrust at all."
                : "The nozzle overexpands enough at peak pressure that the flow may separate from the wall.";
        std::string text;
        for (std::string_view part : {lead, std::string_view(" For this throat, an exit of about "),
                                      std::string_view(mm), std::string_view(" mm suits the average pressure.")})
            text += part;
        warnings.push_back(std::move(text));
    }
    if (eps0 < 1.0) warnings.push_back("The nozzle exit is smaller than the throat.");
    if (exit_capped)
        warnings.push_back(
            "The throat erodes until it is as wide as the nozzle exit before burnout: there is no nozzle left. Check "
            "the erosion rate.");
    return warnings;
}

// The step curve's integral of `value` over [from, to]: each step holds its
// value for its whole duration.
template <class Value>
double step_integral(const std::vector<SimStep>& steps, double from, double to, Value value) {
    double sum = 0.0, start = 0.0;
    for (const auto& step : steps) {
        const double end = start + step.dt;
        const double overlap = std::min(end, to) - std::max(start, from);
        if (overlap > 0.0) sum += overlap * value(step);
        start = end;
    }
    return sum;
}

// Time at which the thrust passes `level` between the middles of steps a and b.
double crossing_time(const SimStep& a, const SimStep& b, double level) {
    return a.t + (level - a.thrust) / (b.thrust - a.thrust) * (b.t - a.t);
}

}  // namespace

ActionWindow action_window(const std::vector<SimStep>& steps, double peak_thrust) {
    const double level = kActionThrustShare * peak_thrust;
    size_t first = steps.size(), last = steps.size();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!(steps[i].thrust > level)) continue;
        if (first == steps.size()) first = i;
        last = i;
    }
    if (!(peak_thrust > 0.0) || first == steps.size()) return {};
    ActionWindow w;
    // Before the first step's middle and after the last one's the thrust is
    // taken as level; between middles it runs straight from one to the next.
    w.start = first == 0 ? 0.0 : crossing_time(steps[first - 1], steps[first], level);
    w.end = steps[last].t + steps[last].dt / 2.0;
    if (last + 1 < steps.size()) w.end = crossing_time(steps[last], steps[last + 1], level);
    w.impulse = step_integral(steps, w.start, w.end, [](const SimStep& s) { return s.thrust; });
    w.pressure_integral = step_integral(steps, w.start, w.end, [](const SimStep& s) { return s.pressure; });
    return w;
}

SimResult run_standard_simulation(const Motor& motor, const BurnMap& map, ThroatGrowth growth) {
    const Propellant& prop = motor.propellant;
    const Nozzle& nozzle = motor.nozzle;
    const Limits& limits = motor.limits;
    const auto& slices = map.slices;
    const size_t n_slices = slices.size();
    const double dw = map.web_step;

    const double d0 = sized_throat_diameter(motor, map);
    double d = d0;
    double throat_area = circle_area(d);
    const double pa = limits.ambient_pressure;
    const double divergence = (1.0 + std::cos(nozzle.div_half_angle * 0.017453292519943295)) * 0.5;
    const double exit_d = nozzle.exit_d;
    double eps = (exit_d / d0) * (exit_d / d0);
    double exit_ratio = exit_pressure_ratio(eps, prop.gamma);

    double prop_volume = 0.0;
    for (const auto& t : map.tables)
        if (!t.empty()) prop_volume += t.back();
    const double prop_mass = n_slices > 0 ? prop.density * prop_volume : 0.0;
    const size_t web_steps = n_slices > 0 && !map.tables.empty() && !map.tables[0].empty() ? map.tables[0].size() - 1 : 0;

    const std::vector<bool> coreless = coreless_section_flags(map, motor.grains);
    const std::vector<bool> end_face = end_face_burn_flags(motor.grains);
    const bool erosion_on = growth.rate > 0.0 || growth.coefficient > 0.0;

    SimResult result;
    std::vector<FluxSnapshot> snapshots;
    std::vector<double> areas(n_slices), webs(n_slices), rates(n_slices);
    double t = 0.0, burned = 0.0, peak_area = 0.0, peak_mass_flow = 0.0, peak_thrust = 0.0;
    bool exit_capped = false;

    for (size_t i = 0; i < web_steps; ++i) {
        double burn_area = 0.0;
        for (size_t j = 0; j < n_slices; ++j) {
            areas[j] = burning_area_at_step(map, j, i);
            burn_area += areas[j];
        }
        raise_to(peak_area, burn_area);
        if (burn_area <= 1e-9 * peak_area) {
            // An empty web step takes no time; after nearly all the propellant
            // has burned it ends the run.
            if (burned > 0.999 * prop_mass) break;
            continue;
        }

        const double web = (static_cast<double>(i) + 0.5) * dw;
        const double kn = burn_area / throat_area;
        const auto equilibrium = equilibrium_pressure(prop, kn);
        double pressure = equilibrium ? *equilibrium : kNaN;
        // A chamber cannot empty below the air outside it: a sliver too small
        // to hold pressure burns out at ambient pressure and pushes nothing.
        const bool at_ambient = pa > 0.0 && pressure <= pa;
        if (at_ambient) pressure = pa;
        double rate = kNaN;
        if (auto tab = select_burn_tab(prop.tabs, pressure)) rate = (*tab)->a * std::pow(std::max(pressure, 0.0), (*tab)->n);
        const double cf = pressure > 0.0 ? thrust_coefficient(prop.gamma, eps, exit_ratio, pressure, pa) * divergence : 0.0;

        std::fill(webs.begin(), webs.end(), web);
        std::fill(rates.begin(), rates.end(), rate);
        FluxProfile profile = mass_flux_profile(prop.density, map, coreless, end_face, motor.grains.size(), webs, areas, rates);

        const double dt = dw / rate;
        const double mass_flow = prop.density * burn_area * rate;
        burned += mass_flow * dt;
        const double thrust = at_ambient ? 0.0 : std::max(cf * nozzle.efficiency * pressure * throat_area, 0.0);

        result.steps.push_back(SimStep{t + dt / 2.0, dt, web, pressure, thrust, kn, burn_area, mass_flow,
                                       profile.max_flux, profile.max_flux_z, profile.aft_flow_area / throat_area,
                                       std::max(prop_mass - burned, 0.0), d});
        FluxSnapshot snap;
        snap.t = t + dt / 2.0;
        snap.web = web;
        snap.flux.assign(profile.flux.begin(), profile.flux.end());
        snap.port_d.assign(profile.port_d.begin(), profile.port_d.end());
        snap.d_h.assign(profile.d_h.begin(), profile.d_h.end());
        snapshots.push_back(std::move(snap));

        if (erosion_on) {
            // The step keeps the diameter it was computed with; the next one
            // sees the eroded throat, never wider than the exit.
            const double grown = d + (growth.rate + growth.coefficient * pressure) * dt;
            if (grown >= 0.999 * exit_d) {
                d = 0.999 * exit_d;
                exit_capped = true;
            } else {
                d = grown;
            }
            throat_area = circle_area(d);
            eps = (exit_d / d) * (exit_d / d);
            exit_ratio = exit_pressure_ratio(eps, prop.gamma);
        }

        peak_thrust = std::max(peak_thrust, thrust);
        raise_to(peak_mass_flow, mass_flow);
        t += dt;
        if (mass_flow < 0.001 * peak_mass_flow && burned > 0.9 * prop_mass) break;
    }

    result.snapshots = thin_snapshots(std::move(snapshots));
    result.stations.reserve(n_slices);
    for (const auto& s : slices) result.stations.push_back(s.z_start + s.slice_length);

    SimSummary& s = result.summary;
    double mass_flow_max = 0.0;
    for (const auto& step : result.steps) {
        s.total_impulse += step.dt * step.thrust;
        raise_to(s.peak_kn, step.kn);
        raise_to(s.peak_pressure, step.pressure);
        if (step.max_flux > s.peak_flux) {
            s.peak_flux = step.max_flux;
            s.peak_flux_z = step.max_flux_z;
            s.peak_flux_t = step.t;
        }
        raise_to(mass_flow_max, step.mass_flow);
    }
    const ActionWindow action = action_window(result.steps, peak_thrust);
    s.burn_time = action.end - action.start;
    if (s.burn_time > 0.0) {
        s.avg_thrust = action.impulse / s.burn_time;
        s.avg_pressure = action.pressure_integral / s.burn_time;
    }
    if (!result.steps.empty()) {
        s.initial_kn = result.steps.front().kn;
        s.initial_port_throat = result.steps.front().port_throat;
    }
    s.peak_thrust = peak_thrust;
    s.throat_d = d0;
    s.throat_d_end = d;
    s.propellant_mass = prop_mass;
    s.isp = prop_mass > 0.0 ? s.total_impulse / (9.80665 * prop_mass) : 0.0;

    double grain_volume = 0.0, burn_surface = 0.0, od_max = 0.0, stack_length = 0.0;
    for (const auto& g : motor.grains) {
        grain_volume += grain_propellant_volume(g);
        burn_surface += grain_burn_surface(g);
        od_max = std::max(od_max, g.od);
        stack_length += g.length;
    }
    s.volume_loading = motor.grains.empty() ? kNaN : grain_volume / (circle_area(od_max) * stack_length);
    s.initial_burn_area = burn_surface;
    s.web = web_steps > 0 ? dw * static_cast<double>(web_steps) : 0.0;  // a map without slices has an infinite step
    s.min_aft_port_d = std::sqrt(4.0 * mass_flow_max / (std::numbers::pi * limits.max_mass_flux));
    s.flux_ok = limits.max_mass_flux >= s.peak_flux;
    s.pressure_ok = limits.max_pressure >= s.peak_pressure;
    s.port_throat_ok = s.initial_port_throat >= limits.min_port_throat;
    s.designation = motor_designation(s.total_impulse, s.avg_thrust);

    result.warnings = nozzle_warnings(motor, s, d0, exit_capped);
    return result;
}

}  // namespace ketterly
