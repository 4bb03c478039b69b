#include "ballistics/sim_result.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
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

StepPeaks step_peaks(const std::vector<SimStep>& steps) {
    StepPeaks p;
    for (const SimStep& step : steps) {
        if (step.kn > p.kn) p.kn = step.kn;
        if (step.max_flux > p.flux) {
            p.flux = step.max_flux;
            p.flux_z = step.max_flux_z;
            p.flux_t = step.t;
        }
        if (step.max_eps > p.eps) {
            p.eps = step.max_eps;
            p.eps_z = step.max_eps_z;
            p.eps_t = step.t;
        }
        if (step.mass_flow > p.mass_flow) p.mass_flow = step.mass_flow;
        if (step.dp_head_to_aft && *step.dp_head_to_aft > p.dp_head_to_aft.value_or(0.0)) {
            p.dp_head_to_aft = step.dp_head_to_aft;
            p.dp_t = step.t;
        }
        p.passes = std::max(p.passes, step.passes);
    }
    return p;
}

double specific_impulse(double total_impulse, double propellant_mass) {
    constexpr double kStandardGravity = 9.80665;  // m/s^2
    return propellant_mass > 0.0 ? total_impulse / (kStandardGravity * propellant_mass) : 0.0;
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

// A member of a step with the text that opens it (`,"name":`), padded so it
// goes into place by one copy of a fixed size.
struct StepField {
    char opening[16] = {};
    size_t size = 0;
    double SimStep::*member = nullptr;

    constexpr StepField(std::string_view name, double SimStep::*m) : size(name.size() + 4), member(m) {
        if (size > sizeof opening) throw "a step member's name is too long";
        opening[0] = ',';
        opening[1] = '"';
        for (size_t i = 0; i < name.size(); ++i) opening[2 + i] = name[i];
        opening[2 + name.size()] = '"';
        opening[3 + name.size()] = ':';
    }
    constexpr std::string_view name() const { return {opening + 2, size - 4}; }
};

// The members of a step in their written order.
constexpr StepField kStepFields[] = {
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

constexpr size_t kStepRoom = std::size(kStepFields) * (16 + kMaxJsonNumberText) + 2;
static_assert(kStepRoom <= kMaxTextRoom);

void write_step(TextChunks& text, const SimStep& s) {
    char* p = room(text, kStepRoom);
    bool first = true;
    for (const StepField& f : kStepFields) {
        std::memcpy(p, f.opening, sizeof f.opening);
        if (first) *p = '{';  // the first member opens the object instead of following one
        first = false;
        p = write_json_number(p + f.size, s.*f.member);
    }
    *p++ = '}';
    text.end = p;
}

// The elements of a 32-bit list, without its brackets, as many at a time as
// the buffer holds.
void write_f32_elements(TextChunks& text, const std::vector<float>& values) {
    size_t i = 0;
    while (i < values.size()) {
        char* p = room(text, kMaxTextRoom);
        if (i > 0) *p++ = ',';
        const F32Items items =
            write_json_numbers_f32(p, text.buffer + sizeof text.buffer, values.data() + i, values.size() - i);
        text.end = items.end;
        i += items.count;
    }
}

void write_f32_list(TextChunks& text, const std::vector<float>& values) {
    put_char(text, '[');
    write_f32_elements(text, values);
    put_char(text, ']');
}

void write_snapshot(TextChunks& text, const FluxSnapshot& s) {
    char* p = put(room(text, 2 * kMaxJsonNumberText + 32), "{\"t\":");
    p = write_json_number(p, s.t);
    p = put(p, ",\"web\":");
    p = write_json_number(p, s.web);
    text.end = put(p, ",\"flux\":");
    write_f32_list(text, s.flux);
    text.end = put(room(text, 16), ",\"port_d\":");
    write_f32_list(text, s.port_d);
    text.end = put(room(text, 16), ",\"d_h\":");
    write_f32_list(text, s.d_h);
    put_char(text, '}');
}

}  // namespace

OrderedJson write_sim_step(const SimStep& s) {
    OrderedJson o = OrderedJson::object();
    for (const StepField& f : kStepFields) o[std::string(f.name())] = s.*f.member;
    return o;
}

void append_f32_list_field(std::string& out, std::string_view name, const std::vector<float>& values) {
    open_field(out, name);
    TextChunks text{out};
    write_f32_list(text, values);
    hand_on(text);
}

void append_flux_snapshot(std::string& out, const FluxSnapshot& s) {
    TextChunks text{out};
    write_snapshot(text, s);
    hand_on(text);
}

void append_sim_step(std::string& out, const SimStep& s) {
    TextChunks text{out};
    write_step(text, s);
    hand_on(text);
}

std::string sim_result_json_text(const SimResult& r) {
    std::string out;
    // About a dozen bytes a number: reserving spares the copies of growth.
    const size_t per_snapshot = 3 * 12 * r.stations.size() + 64;
    out.reserve(1024 + 400 * r.steps.size() + 24 * r.stations.size() + per_snapshot * r.snapshots.size());
    out += '{';
    open_field(out, "summary");
    out += to_compact(write_sim_summary(r.summary));
    TextChunks text{out};
    text.end = put(text.end, ",\"steps\":[");
    write_elements(text, r.steps, write_step);
    text.end = put(room(text, 16), "],\"stations\":[");
    for (size_t i = 0; i < r.stations.size(); ++i) {
        char* p = room(text, kMaxJsonNumberText + 1);
        if (i > 0) *p++ = ',';
        text.end = write_json_number(p, r.stations[i]);
    }
    text.end = put(room(text, 16), "],\"snapshots\":[");
    write_elements(text, r.snapshots, write_snapshot);
    put_char(text, ']');
    hand_on(text);
    append_list_field(out, "warnings", r.warnings, append_json_string);
    out += '}';
    return out;
}

}  // namespace ketterly
