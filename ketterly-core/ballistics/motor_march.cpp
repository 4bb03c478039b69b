#include "ballistics/motor_march.hpp"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>

#include "ballistics/nozzle_flow.hpp"
#include "propellant/burn_law.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// Above this the chamber has burst in any real motor.
constexpr double kRunawayPressure = 1e9;  // Pa

double circle_area(double d) { return std::numbers::pi * (d / 2.0) * (d / 2.0); }

// The slope of a volume table at table position s (in web steps, counted from
// the middle of the first step): exact at whole positions, straight between
// them, 0 beyond the table or at a position that is not a number.
double table_slope(const std::vector<double>& volume, double s, double h) {
    const size_t n = volume.size();
    if (n < 2) return 0.0;
    s = std::max(s, 0.0);
    if (!(s < static_cast<double>(n))) return 0.0;
    const auto i = static_cast<size_t>(s);
    if (i + 1 >= n) return 0.0;
    const double a1 = (volume[i + 1] - volume[i]) / h;
    const double frac = s - static_cast<double>(i);
    if (frac == 0.0) return a1;
    const double a2 = i + 2 < n ? (volume[i + 2] - volume[i + 1]) / h : 0.0;
    return a1 + (a2 - a1) * frac;
}

// Under the base law every station burns at the one base rate, so all of
// them stand at the same whole table position at every step and a station's
// burning area is zero (+0.0 exactly) outside the positions where its table
// rises. Knowing those ranges, a step reads only the stations burning in it.
struct LiveRange {
    size_t first = 0;  // first table position with a rising table
    size_t last = 0;   // last one
    bool any = false;
};

LiveRange live_range(const std::vector<double>& volume, double h, const ChangingSteps& changes) {
    LiveRange r;
    size_t from = 0, to = volume.size() > 0 ? volume.size() - 1 : 0;
    // Two entries of the same finite bits rise by +0.0 over any positive
    // step: only the steps whose entries differ need their slopes.
    if (h > 0.0 && !volume.empty() && std::isfinite(volume.front()) && std::isfinite(volume.back())) {
        if (!changes.any) return r;
        from = changes.first;
        to = changes.last + 1;
    }
    // The first rising position from the front, the last from the back.
    const auto rises = [&](size_t i) { return std::bit_cast<uint64_t>((volume[i + 1] - volume[i]) / h) != 0; };
    size_t i = from;
    while (i < to && !rises(i)) ++i;
    if (i == to) return r;
    r.first = i;
    r.any = true;
    size_t j = to - 1;
    while (j > i && !rises(j)) --j;
    r.last = j;
    return r;
}

std::string runaway_text(std::string_view code, double t, double unaided_pressure) {
    std::string text(code);
    text += ": the pressure and the erosive ratio ran away instead of settling. At " + fixed_decimals(t, 3) +
            " s this motor would be at " + fixed_decimals(unaided_pressure / 1e6, 1) +
            " MPa with no erosion, but each pass raised the ratio, the flux and the pressure in turn, past " +
            fixed_decimals(kRunawayPressure / 1e6, 0) +
            " MPa with no steady state in sight. A motor doing this bursts: check the throat against the burning "
            "area, and whether these parameters were fitted for this propellant.";
    return text;
}

// The chamber at one Kn: equilibrium pressure held at the air outside, and the
// propellant's base rate there. A chamber cannot empty below the air outside
// it: a sliver too small to hold pressure burns out at ambient pressure and
// pushes nothing.
struct Chamber {
    double pressure = 0.0;
    double r0 = 0.0;
    bool at_ambient = false;
};

Chamber chamber_at(const Propellant& prop, double kn, double ambient) {
    Chamber c;
    const auto equilibrium = equilibrium_pressure(prop, kn);
    c.pressure = equilibrium ? *equilibrium : std::numeric_limits<double>::quiet_NaN();
    c.at_ambient = ambient > 0.0 && c.pressure <= ambient;
    if (c.at_ambient) c.pressure = ambient;
    c.r0 = std::numeric_limits<double>::quiet_NaN();
    if (auto tab = select_burn_tab(prop.tabs, c.pressure)) c.r0 = (*tab)->a * std::pow(std::max(c.pressure, 0.0), (*tab)->n);
    return c;
}

// The throat through one step: it keeps the diameter the step was computed
// with; the next step sees it eroded, never wider than the exit.
struct Throat {
    double d = 0.0;
    double area = 0.0;
    double expansion = 0.0;   // exit area over throat area
    double exit_ratio = 0.0;  // exit pressure over chamber pressure
    void set(double diameter, double exit_d, double gamma) {
        d = diameter;
        area = circle_area(d);
        expansion = (exit_d / d) * (exit_d / d);
        exit_ratio = exit_pressure_ratio(expansion, gamma);
    }
};

}  // namespace

std::optional<std::string> unmarchable(const Motor& motor, const BurnMap& map) {
    if (motor.propellant.tabs.empty())
        return "The propellant has no burn-rate range, so there is no base burn rate to predict with.";
    // A map without web steps would make the step limit wrap round to a huge
    // count; there is nothing to march over.
    if (map.tables.empty() || map.tables.front().empty() || map.slices.size() != map.tables.size())
        return "The burn map of this design has no web steps, so there is nothing to predict.";
    return std::nullopt;
}

namespace {
thread_local size_t marches_begun = 0;
}  // namespace

size_t marches_on_this_thread() { return marches_begun; }

Result<MarchOutcome> march_motor(const Motor& motor, const BurnMap& map, double throat_d, ThroatGrowth growth,
                                 const MarchRates& rates, const MarchObserver& observe) {
    ++marches_begun;
    const Propellant& prop = motor.propellant;
    const ErosiveModel* model = rates.model == &base_law_model() ? nullptr : rates.model;
    if (auto refusal = unmarchable(motor, map)) return fail(std::move(*refusal));
    static const ModelInputs no_inputs;
    static const ParamValues no_params;
    const ModelInputs& inputs = rates.inputs ? *rates.inputs : no_inputs;
    const ParamValues& params = rates.params ? *rates.params : no_params;
    const PreparedParams prepared = model ? model->prepare(params) : PreparedParams{};

    const size_t n = map.slices.size();
    const double h = map.web_step;
    const double pa = motor.limits.ambient_pressure;
    const double exit_d = motor.nozzle.exit_d;
    const double divergence = (1.0 + std::cos(motor.nozzle.div_half_angle * 0.017453292519943295)) * 0.5;
    const bool erosion_on = growth.rate > 0.0 || growth.coefficient > 0.0;
    const std::vector<bool> coreless = coreless_section_flags(map, motor.grains);
    const std::vector<bool> end_face = end_face_burn_flags(motor.grains);

    MarchOutcome out;
    double volume = 0.0;
    for (const auto& table : map.tables)
        if (!table.empty()) volume += table.back();
    out.propellant_mass = prop.density * volume;
    const double m0 = out.propellant_mass;
    const size_t table_steps = map.tables.front().size() - 1;
    out.step_limit = 8 * table_steps;

    Throat throat;
    throat.set(throat_d, exit_d, prop.gamma);

    // Each station's web is held in web steps, so that stations that keep
    // pace with the fastest advance by exactly one step and read their table
    // at its own entries.
    std::vector<double> steps_burned(n, 0.0), half(n, 0.5);
    std::vector<double> eps(n, 1.0), area(n, 0.0), rate(n, 0.0), start_web(n, 0.0), middle_web(n, 0.0);
    std::vector<double> z(n);
    for (size_t j = 0; j < n; ++j) z[j] = map.slices[j].z_start + map.slices[j].slice_length;
    // A burning end face burns back at the rate of the slice it is in, and
    // each slice it crosses reads its face's part of the table at the face's
    // web: so the face is counted once as it passes from slice to slice, even
    // when neighbouring slices have burned different webs.
    constexpr size_t kNoFace = static_cast<size_t>(-1);
    const bool faces_known = map.face_tables.size() == n;
    std::vector<size_t> face_of(n, kNoFace);
    if (faces_known)
        for (size_t f = 0; f < map.end_faces.size(); ++f)
            for (size_t j : map.end_faces[f].slices)
                if (j < n && !map.face_tables[j].empty()) face_of[j] = f;
    std::vector<double> face_steps(map.end_faces.size(), 0.0), face_half(map.end_faces.size(), 0.5);
    // Under the base law every ratio stays 1 and every station (and face)
    // advances one whole web step at each step: they all stand at `position`,
    // and only the stations whose tables rise there are read.
    const bool uniform = model == nullptr;
    double position = 0.0, widest = 0.0;
    std::vector<LiveRange> live;
    std::vector<size_t> by_first, burning;
    size_t next_live = 0;
    FluxProfile profile;
    PortGeometryCarry port;
    if (uniform) {
        live.reserve(n);
        // The port geometry reads the same changing steps of the tables.
        port.table_changes.reserve(n);
        for (size_t j = 0; j < n; ++j) {
            port.table_changes.push_back(changing_steps(map.tables[j]));
            live.push_back(live_range(map.tables[j], h, port.table_changes.back()));
            widest = std::max(widest, static_cast<double>(map.tables[j].size()));
            if (live.back().any) by_first.push_back(j);
        }
        std::stable_sort(by_first.begin(), by_first.end(),
                         [&](size_t a, size_t b) { return live[a].first < live[b].first; });
    }
    double t = 0.0, burned = 0.0, peak_area = 0.0, peak_mass_flow = 0.0;

    for (;;) {
        // Each station's burning area is read at the middle of the web it
        // burns through in this step.
        double burn_area = 0.0;
        bool past_every_table = true;
        if (uniform) {
            // A station outside its rising range reads +0.0, which leaves
            // the sum as it is: the burning ones are summed in station order.
            const auto k = static_cast<size_t>(position);
            size_t kept = 0;
            for (size_t j : burning) {
                if (live[j].last < k)
                    area[j] = 0.0;
                else
                    burning[kept++] = j;
            }
            burning.resize(kept);
            bool joined = false;
            for (; next_live < by_first.size() && live[by_first[next_live]].first <= k; ++next_live) {
                const size_t j = by_first[next_live];
                if (live[j].last >= k) {
                    burning.push_back(j);
                    joined = true;
                }
            }
            if (joined) std::sort(burning.begin(), burning.end());
            // `position` is the whole number k, inside each burning station's
            // rising range: the slope there is exact, the step from entry k.
            for (size_t j : burning) {
                const std::vector<double>& table = map.tables[j];
                area[j] = (table[k + 1] - table[k]) / h;
                burn_area += area[j];
            }
            past_every_table = !(position + 1.0 < widest);
        }
        for (size_t j = 0; j < n && !uniform; ++j) {
            const double s = steps_burned[j] + half[j] - 0.5;
            const double entries = static_cast<double>(map.tables[j].size());
            if (s + 1.0 < entries) past_every_table = false;
            area[j] = table_slope(map.tables[j], s, h);
            if (const size_t f = face_of[j]; f != kNoFace) {
                const double sf = face_steps[f] + face_half[f] - 0.5;
                if (sf != s) {
                    const auto& face = map.face_tables[j];
                    area[j] = std::max(area[j] - table_slope(face, s, h) + table_slope(face, sf, h), 0.0);
                    if (sf + 1.0 < entries) past_every_table = false;
                }
            }
            burn_area += area[j];
        }
        if (burn_area > peak_area) peak_area = burn_area;
        if (burn_area <= 1e-9 * peak_area) {
            // An empty web step takes no time; after nearly all the propellant
            // has burned, or past the end of every table, it ends the run.
            if (burned > 0.999 * m0 || past_every_table) break;
            if (uniform) {
                position += 1.0;
                continue;
            }
            for (double& s : steps_burned) s += 1.0;
            for (double& s : face_steps) s += 1.0;
            continue;
        }
        if (out.steps.size() >= out.step_limit) {
            out.end = MarchEnd::step_limit;
            break;
        }
        if (rates.stop && rates.stop->cancelled()) return fail(std::string(kRunStoppedText));
        if (uniform) {
            std::fill(start_web.begin(), start_web.end(), position * h);
            std::fill(middle_web.begin(), middle_web.end(), (position + 0.5) * h);
        } else {
            for (size_t j = 0; j < n; ++j) {
                start_web[j] = steps_burned[j] * h;
                middle_web[j] = (steps_burned[j] + half[j]) * h;
            }
        }

        // Passes until the ratios settle. The webs stay put within a step, so
        // the port geometry does too; only the rates, and so the flux, change.
        if (uniform)
            update_port_geometry_at_one_web(map, coreless, end_face, motor.grains.size(), middle_web.front(),
                                            middle_web, area, port);
        else
            update_port_geometry(map, coreless, end_face, motor.grains.size(), middle_web, area, port);
        const PortGeometry& geometry = port.geometry;
        unsigned passes = 0;
        Chamber chamber;
        double eroded_area = 0.0;
        for (;;) {
            // With every ratio 1 the eroded area is the burning area.
            eroded_area = uniform ? burn_area : 0.0;
            for (size_t j = 0; j < n && !uniform; ++j) eroded_area += eps[j] * area[j];
            chamber = chamber_at(prop, eroded_area / throat.area, pa);
            ++passes;
            if (model && (chamber.pressure > kRunawayPressure || !std::isfinite(chamber.pressure))) {
                const Chamber unaided = chamber_at(prop, burn_area / throat.area, pa);
                return fail(runaway_text(model->descriptor().code, t, unaided.pressure));
            }
            if (!(chamber.r0 > 0.0)) break;
            if (uniform)
                std::fill(rate.begin(), rate.end(), chamber.r0);
            else
                for (size_t j = 0; j < n; ++j) rate[j] = eps[j] * chamber.r0;
            fill_mass_flux(prop.density, map, geometry, area, rate, profile);
            if (!model) break;
            double largest_change = 0.0;
            for (size_t j = 0; j < n; ++j) {
                const RatioResult ratio = model->prepared_ratio(
                    {inputs, params, chamber.pressure, profile.flux[j], profile.d_h[j], chamber.r0, rates.port_length},
                    prepared);
                if (!ratio)
                    return fail(std::string(model->descriptor().code) + ": " + ratio_error_text(ratio.error()));
                const double change = std::abs(*ratio - eps[j]);
                if (change > largest_change) largest_change = change;
                eps[j] = *ratio;
            }
            if (rates.settle_tolerance >= largest_change || passes >= rates.pass_limit) break;
        }
        if (!(chamber.r0 > 0.0)) {
            out.end = MarchEnd::no_base_rate;
            out.end_pressure = chamber.pressure;
            break;
        }
        out.max_passes = std::max(out.max_passes, passes);

        double eps_max = 0.0;
        size_t fastest = 0;
        MarchStep step;
        if (uniform) {
            // The rates are already the base rate; the head-end station is the first of the fastest.
            eps_max = 1.0;
            step.max_eps = 1.0;
            step.max_eps_z = z[0];
        }
        for (size_t j = 0; j < n && !uniform; ++j) {
            rate[j] = eps[j] * chamber.r0;
            if (eps[j] > eps_max) {
                eps_max = eps[j];
                fastest = j;
                step.max_eps = eps[j];
                step.max_eps_z = z[j];
            }
        }
        if (!(eps_max > 0.0)) {
            out.end = MarchEnd::no_fastest_rate;
            out.end_pressure = chamber.pressure;
            break;
        }
        if (model) {
            // The ratios changed in the last pass; the flux reported is theirs.
            eroded_area = 0.0;
            for (size_t j = 0; j < n; ++j) eroded_area += eps[j] * area[j];
        }
        const double pressure = chamber.pressure;
        const double r_max = eps_max * chamber.r0;
        const double dt = h / r_max;
        const double mass_flow = prop.density * eroded_area * chamber.r0;
        double thrust = 0.0;
        if (!chamber.at_ambient && pressure > 0.0) {
            const double cf =
                thrust_coefficient(prop.gamma, throat.expansion, throat.exit_ratio, pressure, pa) * divergence;
            thrust = std::max(cf * motor.nozzle.efficiency * pressure * throat.area, 0.0);
        }
        burned += mass_flow * dt;

        step.t = t + dt / 2.0;
        step.dt = dt;
        step.web = middle_web[fastest];
        step.pressure = pressure;
        step.thrust = thrust;
        step.kn = eroded_area / throat.area;
        step.burn_area = burn_area;
        step.mass_flow = mass_flow;
        step.max_flux = profile.max_flux;
        step.max_flux_z = profile.max_flux_z;
        step.port_throat = profile.aft_flow_area / throat.area;
        step.prop_mass = std::max(m0 - burned, 0.0);
        step.throat_d = throat.d;
        step.passes = passes;
        out.steps.push_back(step);
        if (observe) observe(step, MarchStations{profile, eps, rate, start_web, middle_web});

        // Each station burns its share of the fastest one's step.
        if (uniform) position += 1.0;
        for (size_t j = 0; j < n && !uniform; ++j) {
            const double advance = eps[j] == eps_max ? 1.0 : eps[j] / eps_max;
            steps_burned[j] += advance;
            half[j] = advance / 2.0;
        }
        for (size_t f = 0; f < map.end_faces.size() && !uniform; ++f) {
            const EndFace& face = map.end_faces[f];
            const double back = (face_steps[f] + face_half[f]) * h / face.slice_length;
            const double last = static_cast<double>(face.slices.size() - 1);
            const size_t k = back > 0.0 ? static_cast<size_t>(std::min(back, last)) : 0;
            const size_t j = face.slices[k];
            const double advance = j >= n || eps[j] == eps_max ? 1.0 : eps[j] / eps_max;
            face_steps[f] += advance;
            face_half[f] = advance / 2.0;
        }
        if (erosion_on) {
            const double grown = throat.d + (growth.rate + growth.coefficient * pressure) * dt;
            if (grown >= 0.999 * exit_d) {
                throat.set(0.999 * exit_d, exit_d, prop.gamma);
                out.exit_capped = true;
            } else {
                throat.set(grown, exit_d, prop.gamma);
            }
        }
        if (mass_flow > peak_mass_flow) peak_mass_flow = mass_flow;
        t += dt;
        if (mass_flow < 0.001 * peak_mass_flow && burned > 0.9 * m0) {
            out.end = MarchEnd::end_of_burn;
            break;
        }
    }
    out.end_t = t;
    out.throat_d_end = throat.d;
    return out;
}

std::vector<std::string> nozzle_warnings(const Motor& motor, const BurnHeadline& s, double d0, bool exit_capped) {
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

}  // namespace ketterly
