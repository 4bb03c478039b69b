#include "ballistics/run_motor.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "ballistics/mass_flux_profile.hpp"
#include "geometry/section_shape.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double circle_area(double d) { return std::numbers::pi * (d / 2.0) * (d / 2.0); }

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

// The figures of a run: the burn's headline, the peaks of its steps, the
// design's own figures and the verdicts of its limits.
SimSummary run_summary(const Motor& motor, const BurnMap& map, double d0, const MarchOutcome& march,
                       const std::vector<SimStep>& steps, const BurnHeadline& headline) {
    const Limits& limits = motor.limits;
    SimSummary s;
    const StepPeaks peaks = step_peaks(steps);
    set_burn_figures(s, steps, peaks, headline);
    if (!steps.empty()) s.initial_port_throat = steps.front().port_throat;
    s.throat_d = d0;
    s.throat_d_end = march.throat_d_end;
    s.propellant_mass = march.propellant_mass;
    s.isp = specific_impulse(s.total_impulse, s.propellant_mass);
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
    s.min_aft_port_d = std::sqrt(4.0 * peaks.mass_flow / (std::numbers::pi * limits.max_mass_flux));
    judge_limits(s, limits);
    return s;
}

}  // namespace

Result<std::shared_ptr<const BurnMap>> motor_burn_map(const Motor& motor, const MapSource& from,
                                                      const CancelToken* stop) {
    // A map the caller holds is kept by the caller: the pointer only lends it.
    if (from.map) return std::shared_ptr<const BurnMap>(std::shared_ptr<const BurnMap>(), from.map);
    if (auto problem = validate_motor(motor)) return fail(std::move(*problem));
    const Resolution resolution = from.resolution.value_or(motor.limits.resolution);
    if (from.maps) return from.maps->map_for(motor.grains, resolution);
    auto built = build_burn_map(motor.grains, resolution, stop);
    if (!built) return std::move(built).take_error();
    return std::make_shared<const BurnMap>(std::move(*built));
}

Result<MotorRun> run_motor(const Motor& motor, const RunRequest& request) {
    auto shared = motor_burn_map(motor, request.from, request.rates.stop);
    if (!shared) return std::move(shared).take_error();
    MotorRun run;
    run.map = std::move(*shared);
    const BurnMap& map = *run.map;
    const bool prediction = request.rates.model != nullptr;
    // A prediction says why it cannot march before the throat, which needs
    // both, is sized.
    if (prediction)
        if (auto refusal = unmarchable(motor, map)) return fail(std::move(*refusal));
    if (request.throat) {
        run.throat = *request.throat;
    } else {
        auto d0 = usable_throat_diameter(motor, map);
        if (!d0) return std::move(d0).take_error();
        run.throat = SizedThroat{*d0, resolve_throat_erosion(motor, map, *d0, request.rates.stop)};
    }
    const double d0 = run.throat.diameter;

    // The base law takes at most one step per web step of the tables.
    const bool keep_rows = request.flux_snapshots;
    ProfileRows rows(keep_rows && !map.tables.empty() ? map.tables.front().size() : 0, map.slices.size());
    MarchObserver observe;
    if (keep_rows || request.observe)
        observe = [&rows, keep_rows, &request](const MarchStep& step, const MarchStations& at) {
            if (keep_rows) rows.add(step, at.profile);
            if (request.observe) request.observe(step, at);
        };
    auto marched = march_motor(motor, map, d0, run.throat.growth, request.rates, observe);
    if (marched) {
        run.march = std::move(*marched);
    } else {
        // A stopped run has no answer: its empty result would read as a
        // design that never takes a step.
        if (request.rates.stop && request.rates.stop->cancelled()) return fail(std::string(kRunStoppedText));
        if (prediction) return std::move(marched).take_error();
        run.march.throat_d_end = d0;  // the standard run answers an empty result
    }

    SimResult& result = run.result;
    result.steps = std::move(run.march.steps);
    run.march.steps = {};
    const size_t stride = snapshot_stride(rows.size());
    result.snapshots.reserve(rows.size() / stride + 1);
    for (size_t i = 0; i < rows.size(); i += stride) result.snapshots.push_back(rows.snapshot(i));
    result.stations.reserve(map.slices.size());
    for (const auto& slice : map.slices) result.stations.push_back(slice.z_start + slice.slice_length);
    const BurnHeadline headline = burn_headline(result.steps);
    result.summary = run_summary(motor, map, d0, run.march, result.steps, headline);
    result.warnings = nozzle_warnings(motor, headline, d0, run.march.exit_capped);
    return run;
}

void judge_limits(SimSummary& s, const Limits& limits) {
    s.flux_ok = limits.max_mass_flux >= s.peak_flux;
    s.pressure_ok = limits.max_pressure >= s.peak_pressure;
    s.port_throat_ok = s.initial_port_throat >= limits.min_port_throat;
}

}  // namespace ketterly
