#include "ballistics/sim_result.hpp"

#include <algorithm>
#include <array>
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

// How a member of a step is written: a number (null when not finite), a
// number left out when none was worked out, or a whole count.
enum class StepValue : uint8_t { number, number_if_any, count };

// A member of a step with the text that opens it (`,"name":`), padded so it
// goes into place by one copy of a fixed size, and its place in each form
// (counted from 1; 0 where the form leaves it out).
struct StepField {
    char opening[20] = {};
    size_t size = 0;
    StepValue value = StepValue::number;
    double SimStep::*number = nullptr;
    std::optional<double> SimStep::*number_if_any = nullptr;
    unsigned SimStep::*count = nullptr;
    uint8_t place[2] = {};  // by StepForm

    constexpr StepField(std::string_view name, uint8_t standard, uint8_t prediction) : size(name.size() + 4) {
        if (size > sizeof opening) throw "a step member's name is too long";
        opening[0] = ',';
        opening[1] = '"';
        for (size_t i = 0; i < name.size(); ++i) opening[2 + i] = name[i];
        opening[2 + name.size()] = '"';
        opening[3 + name.size()] = ':';
        place[static_cast<size_t>(StepForm::standard)] = standard;
        place[static_cast<size_t>(StepForm::prediction)] = prediction;
    }
    constexpr StepField(std::string_view name, double SimStep::*m, uint8_t standard, uint8_t prediction)
        : StepField(name, standard, prediction) {
        number = m;
    }
    constexpr StepField(std::string_view name, std::optional<double> SimStep::*m, uint8_t standard,
                        uint8_t prediction)
        : StepField(name, standard, prediction) {
        value = StepValue::number_if_any;
        number_if_any = m;
    }
    constexpr StepField(std::string_view name, unsigned SimStep::*m, uint8_t standard, uint8_t prediction)
        : StepField(name, standard, prediction) {
        value = StepValue::count;
        count = m;
    }
};

// Every member of a step, each once: its name, the member, and its place in
// the standard answer's step and in a prediction's.
constexpr StepField kStepFields[] = {
    {"t", &SimStep::t, 1, 1},
    {"dt", &SimStep::dt, 2, 2},
    {"web", &SimStep::web, 3, 0},
    {"pressure", &SimStep::pressure, 4, 3},
    {"thrust", &SimStep::thrust, 5, 4},
    {"kn", &SimStep::kn, 6, 5},
    {"burn_area", &SimStep::burn_area, 7, 6},
    {"mass_flow", &SimStep::mass_flow, 8, 8},
    {"max_flux", &SimStep::max_flux, 9, 9},
    {"max_flux_z", &SimStep::max_flux_z, 10, 10},
    {"port_throat", &SimStep::port_throat, 11, 0},
    {"prop_mass", &SimStep::prop_mass, 12, 15},
    {"throat_d", &SimStep::throat_d, 13, 7},
    {"max_eps", &SimStep::max_eps, 0, 11},
    {"max_eps_z", &SimStep::max_eps_z, 0, 12},
    {"dp_head_to_aft", &SimStep::dp_head_to_aft, 0, 13},
    {"p_aft", &SimStep::p_aft, 0, 14},
    {"passes", &SimStep::passes, 0, 16},
};

constexpr size_t count_in(StepForm form) {
    size_t n = 0;
    for (const StepField& f : kStepFields) n += f.place[static_cast<size_t>(form)] > 0;
    return n;
}

// The members a form writes, in its order, by their index in kStepFields.
template <StepForm Form>
constexpr std::array<size_t, count_in(Form)> fields_of() {
    std::array<size_t, count_in(Form)> out{};
    std::array<bool, count_in(Form)> taken{};
    for (size_t i = 0; i < std::size(kStepFields); ++i) {
        const size_t place = kStepFields[i].place[static_cast<size_t>(Form)];
        if (place == 0) continue;
        if (place > out.size() || taken[place - 1]) throw "a step form's places must run from 1 without a gap";
        out[place - 1] = i;
        taken[place - 1] = true;
    }
    return out;
}

template <StepForm Form>
constexpr auto kFormFields = fields_of<Form>();

// The first member opens the object, so it must always be written.
static_assert(kStepFields[kFormFields<StepForm::standard>[0]].value != StepValue::number_if_any);
static_assert(kStepFields[kFormFields<StepForm::prediction>[0]].value != StepValue::number_if_any);

constexpr size_t kStepRoom = std::size(kStepFields) * (sizeof(StepField::opening) + kMaxJsonNumberText) + 2;
static_assert(kStepRoom <= kMaxTextRoom);

// One member at `p`, its opening copied whole and the brace put in place of
// the comma for the first; the end of what was written.
template <size_t field, bool first>
char* put_step_field(char* p, const SimStep& s) {
    constexpr const StepField& f = kStepFields[field];
    if constexpr (f.value == StepValue::number_if_any)
        if (!(s.*(f.number_if_any))) return p;
    std::memcpy(p, f.opening, sizeof f.opening);
    if constexpr (first) *p = '{';
    p += f.size;
    if constexpr (f.value == StepValue::number) return write_json_number(p, s.*(f.number));
    else if constexpr (f.value == StepValue::number_if_any) return write_json_number(p, *(s.*(f.number_if_any)));
    else return std::to_chars(p, p + kMaxJsonNumberText, s.*(f.count)).ptr;
}

// A step in its form, member after member in straight code: thousands of
// steps make up an answer.
template <StepForm Form>
void write_step(TextChunks& text, const SimStep& s) {
    char* p = room(text, kStepRoom);
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((p = put_step_field<kFormFields<Form>[I], I == 0>(p, s)), ...);
    }(std::make_index_sequence<kFormFields<Form>.size()>{});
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

void append_sim_step(std::string& out, const SimStep& s, StepForm form) {
    TextChunks text{out};
    if (form == StepForm::standard) write_step<StepForm::standard>(text, s);
    else write_step<StepForm::prediction>(text, s);
    hand_on(text);
}

void append_steps_field(std::string& out, std::string_view name, const std::vector<SimStep>& steps, StepForm form) {
    open_field(out, name);
    TextChunks text{out};
    put_char(text, '[');
    if (form == StepForm::standard) write_elements(text, steps, write_step<StepForm::standard>);
    else write_elements(text, steps, write_step<StepForm::prediction>);
    put_char(text, ']');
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
    write_elements(text, r.steps, write_step<StepForm::standard>);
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
