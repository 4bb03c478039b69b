#include "ballistics/sim_result.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace ketterly {

std::string motor_designation(double total_impulse, double avg_thrust) {
    if (!(total_impulse > 0.0)) return "";  // no impulse, or not a number
    int places = 0;
    if (total_impulse > 2.5) {
        const double steps = std::ceil(std::log2(total_impulse / 2.5));
        places = steps >= 25.0 ? 25 : static_cast<int>(steps);
    }
    std::string text(1, static_cast<char>('A' + places));
    // Halves away from zero; a value that is not a number counts as 0 and an
    // absurd one saturates rather than overflowing.
    double rounded = std::round(avg_thrust);
    if (std::isnan(rounded)) rounded = 0.0;
    const int64_t thrust = rounded >= 9.2e18    ? INT64_MAX
                           : rounded <= -9.2e18 ? INT64_MIN
                                                : static_cast<int64_t>(rounded);
    text += std::to_string(thrust);
    return text;
}

std::vector<FluxSnapshot> thin_snapshots(std::vector<FluxSnapshot> all) {
    const size_t k = std::max<size_t>(1, all.size() / 160);
    if (k == 1) return all;
    std::vector<FluxSnapshot> kept;
    kept.reserve(all.size() / k + 1);
    for (size_t i = 0; i < all.size(); i += k) kept.push_back(std::move(all[i]));
    return kept;
}

namespace {

// The double whose shortest text is the shortest text of the 32-bit value, so
// the one number writer prints the 32-bit form.
double as_f32_number(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return static_cast<double>(value);
    *end = '\0';
    return std::strtod(buf, nullptr);
}

}  // namespace

OrderedJson write_f32_list(const std::vector<float>& values) {
    OrderedJson list = OrderedJson::array();
    for (float v : values) list.push_back(as_f32_number(v));
    return list;
}

OrderedJson write_sim_summary(const SimSummary& s) {
    OrderedJson o = OrderedJson::object();
    o["throat_d"] = s.throat_d;
    o["throat_d_end"] = s.throat_d_end;
    o["burn_time"] = s.burn_time;
    o["total_impulse"] = s.total_impulse;
    o["avg_thrust"] = s.avg_thrust;
    o["peak_thrust"] = s.peak_thrust;
    o["peak_pressure"] = s.peak_pressure;
    o["avg_pressure"] = s.avg_pressure;
    o["initial_kn"] = s.initial_kn;
    o["peak_kn"] = s.peak_kn;
    o["isp"] = s.isp;
    o["propellant_mass"] = s.propellant_mass;
    o["volume_loading"] = s.volume_loading;
    o["peak_flux"] = s.peak_flux;
    o["peak_flux_z"] = s.peak_flux_z;
    o["peak_flux_t"] = s.peak_flux_t;
    o["initial_port_throat"] = s.initial_port_throat;
    o["designation"] = s.designation;
    o["flux_ok"] = s.flux_ok;
    o["pressure_ok"] = s.pressure_ok;
    o["port_throat_ok"] = s.port_throat_ok;
    o["initial_burn_area"] = s.initial_burn_area;
    o["web"] = s.web;
    o["min_aft_port_d"] = s.min_aft_port_d;
    return o;
}

OrderedJson write_sim_step(const SimStep& s) {
    OrderedJson o = OrderedJson::object();
    o["t"] = s.t;
    o["dt"] = s.dt;
    o["web"] = s.web;
    o["pressure"] = s.pressure;
    o["thrust"] = s.thrust;
    o["kn"] = s.kn;
    o["burn_area"] = s.burn_area;
    o["mass_flow"] = s.mass_flow;
    o["max_flux"] = s.max_flux;
    o["max_flux_z"] = s.max_flux_z;
    o["port_throat"] = s.port_throat;
    o["prop_mass"] = s.prop_mass;
    o["throat_d"] = s.throat_d;
    return o;
}

OrderedJson write_flux_snapshot(const FluxSnapshot& s) {
    OrderedJson o = OrderedJson::object();
    o["t"] = s.t;
    o["web"] = s.web;
    o["flux"] = write_f32_list(s.flux);
    o["port_d"] = write_f32_list(s.port_d);
    o["d_h"] = write_f32_list(s.d_h);
    return o;
}

OrderedJson write_flux_snapshots(const std::vector<FluxSnapshot>& snapshots) {
    OrderedJson list = OrderedJson::array();
    for (const auto& s : snapshots) list.push_back(write_flux_snapshot(s));
    return list;
}

OrderedJson write_sim_result(const SimResult& r) {
    OrderedJson o = OrderedJson::object();
    o["summary"] = write_sim_summary(r.summary);
    OrderedJson steps = OrderedJson::array();
    for (const auto& s : r.steps) steps.push_back(write_sim_step(s));
    o["steps"] = std::move(steps);
    o["stations"] = r.stations;
    o["snapshots"] = write_flux_snapshots(r.snapshots);
    o["warnings"] = r.warnings;
    return o;
}

}  // namespace ketterly
