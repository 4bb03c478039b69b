#include "ballistics/standard_simulation.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string_view>

#include "ballistics/mass_flux_profile.hpp"
#include "ballistics/motor_march.hpp"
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

// Every step's flux profile as 32-bit rows of three flat lists, held until
// the march ends and its step count says which rows the answer keeps: no
// lists of their own for each step, most of which would be thrown away.
struct ProfileRows {
    std::vector<double> t, web;
    std::vector<float> flux, port_d, d_h;
    std::vector<size_t> flux_at, port_d_at, d_h_at;  // where each row starts, and one past the last

    // Room for `rows` rows of `width` stations up front, unless that is more
    // than a few megabytes: a design that fine grows its lists as it goes.
    ProfileRows(size_t rows, size_t width) {
        if (width > 0 && rows > (size_t{1} << 21) / width) rows = 0;
        for (auto* list : {&t, &web}) list->reserve(rows);
        for (auto* list : {&flux, &port_d, &d_h}) list->reserve(rows * width);
        for (auto* at : {&flux_at, &port_d_at, &d_h_at}) {
            at->reserve(rows + 1);
            at->push_back(0);
        }
    }
    size_t size() const { return t.size(); }
    void add(const MarchStep& step, const FluxProfile& profile) {
        t.push_back(step.t);
        web.push_back(step.web);
        const auto append = [](std::vector<float>& to, std::vector<size_t>& at, const std::vector<double>& from) {
            to.insert(to.end(), from.begin(), from.end());
            at.push_back(to.size());
        };
        append(flux, flux_at, profile.flux);
        append(port_d, port_d_at, profile.port_d);
        append(d_h, d_h_at, profile.d_h);
    }
    FluxSnapshot snapshot(size_t i) const {
        const auto row = [i](const std::vector<float>& from, const std::vector<size_t>& at) {
            return std::vector<float>(from.begin() + static_cast<std::ptrdiff_t>(at[i]),
                                      from.begin() + static_cast<std::ptrdiff_t>(at[i + 1]));
        };
        return FluxSnapshot{t[i], web[i], row(flux, flux_at), row(port_d, port_d_at), row(d_h, d_h_at)};
    }
};

}  // namespace

SimResult run_standard_simulation(const Motor& motor, const BurnMap& map, ThroatGrowth growth) {
    const Limits& limits = motor.limits;
    const double d0 = sized_throat_diameter(motor, map);
    SimResult result;
    // The base law takes at most one step per web step of the tables.
    ProfileRows rows(map.tables.empty() ? 0 : map.tables.front().size(), map.slices.size());
    auto marched = march_motor(motor, map, d0, growth, MarchRates{},
                               [&rows](const MarchStep& step, const MarchStations& at) { rows.add(step, at.profile); });
    MarchOutcome march = marched ? std::move(*marched) : MarchOutcome{};
    if (!marched) march.throat_d_end = d0;
    result.steps.reserve(march.steps.size());
    for (const MarchStep& m : march.steps)
        result.steps.push_back(SimStep{m.t, m.dt, m.web, m.pressure, m.thrust, m.kn, m.burn_area, m.mass_flow,
                                       m.max_flux, m.max_flux_z, m.port_throat, m.prop_mass, m.throat_d});
    const size_t stride = snapshot_stride(rows.size());
    result.snapshots.reserve(rows.size() / stride + 1);
    for (size_t i = 0; i < rows.size(); i += stride) result.snapshots.push_back(rows.snapshot(i));
    result.stations.reserve(map.slices.size());
    for (const auto& slice : map.slices) result.stations.push_back(slice.z_start + slice.slice_length);

    SimSummary& s = result.summary;
    const BurnHeadline headline = burn_headline(result.steps);
    double mass_flow_max = 0.0;
    for (const auto& step : result.steps) {
        raise_to(s.peak_kn, step.kn);
        if (step.max_flux > s.peak_flux) {
            s.peak_flux = step.max_flux;
            s.peak_flux_z = step.max_flux_z;
            s.peak_flux_t = step.t;
        }
        raise_to(mass_flow_max, step.mass_flow);
    }
    s.total_impulse = headline.total_impulse;
    s.peak_pressure = headline.peak_pressure;
    s.peak_thrust = headline.peak_thrust;
    s.burn_time = headline.burn_time;
    s.avg_thrust = headline.avg_thrust;
    s.avg_pressure = headline.avg_pressure;
    s.designation = headline.designation;
    if (!result.steps.empty()) {
        s.initial_kn = result.steps.front().kn;
        s.initial_port_throat = result.steps.front().port_throat;
    }
    s.throat_d = d0;
    s.throat_d_end = march.throat_d_end;
    const double prop_mass = march.propellant_mass;
    s.propellant_mass = prop_mass;
    s.isp = prop_mass > 0.0 ? s.total_impulse / (9.80665 * prop_mass) : 0.0;
    const size_t web_steps = !map.tables.empty() && !map.tables[0].empty() ? map.tables[0].size() - 1 : 0;
    const double dw = map.web_step;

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

    result.warnings = nozzle_warnings(motor, headline, d0, march.exit_capped);
    return result;
}

}  // namespace ketterly
