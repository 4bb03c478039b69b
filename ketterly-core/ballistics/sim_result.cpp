#include "ballistics/sim_result.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "json/compact_text.hpp"
#include "json/write.hpp"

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

size_t snapshot_stride(size_t count) { return std::max<size_t>(1, count / 160); }

std::vector<FluxSnapshot> thin_snapshots(std::vector<FluxSnapshot> all) {
    const size_t k = snapshot_stride(all.size());
    if (k == 1) return all;
    std::vector<FluxSnapshot> kept;
    kept.reserve(all.size() / k + 1);
    for (size_t i = 0; i < all.size(); i += k) kept.push_back(std::move(all[i]));
    return kept;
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

namespace {

// The members of a step in their written order.
constexpr std::pair<std::string_view, double SimStep::*> kStepFields[] = {
    {"t", &SimStep::t},
    {"dt", &SimStep::dt},
    {"web", &SimStep::web},
    {"pressure", &SimStep::pressure},
    {"thrust", &SimStep::thrust},
    {"kn", &SimStep::kn},
    {"burn_area", &SimStep::burn_area},
    {"mass_flow", &SimStep::mass_flow},
    {"max_flux", &SimStep::max_flux},
    {"max_flux_z", &SimStep::max_flux_z},
    {"port_throat", &SimStep::port_throat},
    {"prop_mass", &SimStep::prop_mass},
    {"throat_d", &SimStep::throat_d},
};

}  // namespace

OrderedJson write_sim_step(const SimStep& s) {
    OrderedJson o = OrderedJson::object();
    for (const auto& [name, member] : kStepFields) o[std::string(name)] = s.*member;
    return o;
}


void append_f32_list_field(std::string& out, std::string_view name, const std::vector<float>& values) {
    open_field(out, name);
    out += '[';
    // Written a few thousand bytes at a time through a buffer on the stack.
    char buffer[4096];
    char* p = buffer;
    // Neighbouring stations often hold the same value (every slice of an
    // untapered grain has the same port), so a repeat copies the text just
    // written instead of formatting the number again.
    char last_text[kMaxJsonNumberText];
    size_t last_size = 0;
    uint32_t last_bits = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (p > buffer + sizeof buffer - kMaxJsonNumberText - 1) {
            out.append(buffer, static_cast<size_t>(p - buffer));
            p = buffer;
        }
        if (i > 0) *p++ = ',';
        const uint32_t bits = std::bit_cast<uint32_t>(values[i]);
        if (last_size > 0 && bits == last_bits) {
            std::memcpy(p, last_text, last_size);
            p += last_size;
            continue;
        }
        char* const end = write_json_number_f32(p, values[i]);
        last_size = static_cast<size_t>(end - p);
        std::memcpy(last_text, p, last_size);
        last_bits = bits;
        p = end;
    }
    *p++ = ']';
    out.append(buffer, static_cast<size_t>(p - buffer));
}

void append_flux_snapshot(std::string& out, const FluxSnapshot& s) {
    out += '{';
    append_number_field(out, "t", s.t);
    append_number_field(out, "web", s.web);
    append_f32_list_field(out, "flux", s.flux);
    append_f32_list_field(out, "port_d", s.port_d);
    append_f32_list_field(out, "d_h", s.d_h);
    out += '}';
}

void append_sim_step(std::string& out, const SimStep& s) {
    out += '{';
    for (const auto& [name, member] : kStepFields) append_number_field(out, name, s.*member);
    out += '}';
}

void append_flux_snapshots_field(std::string& out, std::string_view name, const std::vector<FluxSnapshot>& snapshots) {
    append_list_field(out, name, snapshots, append_flux_snapshot);
}

std::string sim_result_json_text(const SimResult& r) {
    std::string out;
    // About a dozen bytes a number: reserving spares the copies of growth.
    const size_t per_snapshot = 3 * 12 * r.stations.size() + 64;
    out.reserve(1024 + 400 * r.steps.size() + 24 * r.stations.size() + per_snapshot * r.snapshots.size());
    out += '{';
    open_field(out, "summary");
    out += to_compact(write_sim_summary(r.summary));
    append_list_field(out, "steps", r.steps, append_sim_step);
    append_list_field(out, "stations", r.stations, [](std::string& o, double z) { append_json_number(o, z); });
    append_flux_snapshots_field(out, "snapshots", r.snapshots);
    append_list_field(out, "warnings", r.warnings, append_json_string);
    out += '}';
    return out;
}

}  // namespace ketterly
