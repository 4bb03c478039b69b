#include "prediction/prediction_march.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "ballistics/mass_flux_profile.hpp"
#include "ballistics/nozzle_flow.hpp"
#include "ballistics/simulate_command.hpp"
#include "ballistics/throat_sizing.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/gas_properties.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// Above this the chamber has burst in any real motor.
constexpr double kRunawayPressure = 1e9;  // Pa
constexpr double kGasConstant = 8314.462618;  // J/(kmol K)

double circle_area(double d) { return std::numbers::pi * (d / 2.0) * (d / 2.0); }

// The slope of a station's volume table at web w, sampled at the middle of
// each web step and interpolated between the middles.
double station_burning_area(const std::vector<double>& volume, double w, double h) {
    const size_t n = volume.size();
    if (n < 2) return 0.0;
    const double u = std::max(w / h - 0.5, 0.0);
    if (!(u < static_cast<double>(n))) return 0.0;  // beyond the table, or not a number
    const auto i = static_cast<size_t>(u);
    if (i + 1 >= n) return 0.0;
    const double a1 = (volume[i + 1] - volume[i]) / h;
    const double a2 = i + 2 < n ? (volume[i + 2] - volume[i + 1]) / h : 0.0;
    return a1 + (a2 - a1) * (u - static_cast<double>(i));
}

// The momentum pressure drop from head to aft end at aft flux `g_aft`; none
// when the gas density cannot be worked out.
std::optional<double> head_to_aft_drop(const Propellant& prop, double pressure, double g_aft) {
    if (pressure <= 0.0 || g_aft <= 0.0) return 0.0;
    const GasStation* chamber = chamber_station(prop);
    double molar_mass = prop.molar_mass;
    if (chamber && chamber->gas_molar_mass > 0.0 && std::isfinite(chamber->gas_molar_mass))
        molar_mass = chamber->gas_molar_mass;
    if (!(molar_mass > 0.0 && std::isfinite(molar_mass))) return std::nullopt;
    if (!(prop.chamber_t > 0.0 && std::isfinite(prop.chamber_t))) return std::nullopt;
    const double density = pressure / (kGasConstant / molar_mass * prop.chamber_t);
    if (!(density > 0.0)) return std::nullopt;
    double condensed = 0.0;
    if (chamber && std::isfinite(chamber->condensed_mass_fraction) && chamber->condensed_mass_fraction >= 0.0 &&
        chamber->condensed_mass_fraction < 1.0)
        condensed = chamber->condensed_mass_fraction;
    return g_aft * g_aft * (1.0 - condensed) / density;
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

// The ratios of one station profile, carried from step to step.
struct Stations {
    std::vector<double> eps, web, area, rate, z;
    std::vector<uint8_t> caution;
    explicit Stations(const BurnMap& map)
        : eps(map.slices.size(), 1.0),
          web(map.slices.size(), 0.0),
          area(map.slices.size(), 0.0),
          rate(map.slices.size(), 0.0),
          caution(map.slices.size(), 0) {
        z.reserve(map.slices.size());
        for (const auto& s : map.slices) z.push_back(s.z_start + s.slice_length);
    }
};

template <class T>
std::vector<float> to_floats(const std::vector<T>& values) {
    return std::vector<float>(values.begin(), values.end());
}

}  // namespace

Result<PredictionResult> predict_erosive_burn(const Motor& motor, const BurnMap& map, const ErosiveModel& model,
                                              const PredictionSettings& settings) {
    const Propellant& prop = motor.propellant;
    const MethodDescriptor& descriptor = model.descriptor();
    if (prop.tabs.empty())
        return fail("The propellant has no burn-rate range, so there is no base burn rate to predict with.");
    // A map without web steps would make the step limit wrap round to a huge
    // count; there is nothing to march over.
    if (map.tables.empty() || map.tables.front().empty() || map.slices.size() != map.tables.size())
        return fail("The burn map of this design has no web steps, so there is nothing to predict.");

    // Set-up.
    Result<double> sized = usable_throat_diameter(motor, map);
    if (!sized) return std::move(sized).take_error();
    double throat_d = *sized;
    const ThroatGrowth growth = resolve_throat_erosion(motor, map, throat_d);
    const bool erosion_on = growth.rate > 0.0 || growth.coefficient > 0.0;
    const double divergence = (1.0 + std::cos(motor.nozzle.div_half_angle * 0.017453292519943295)) / 2.0;
    const std::vector<bool> coreless = coreless_section_flags(map, motor.grains);
    const std::vector<bool> end_face = end_face_burn_flags(motor.grains);
    double volume = 0.0;
    for (const auto& table : map.tables)
        if (!table.empty()) volume += table.back();
    const double m0 = volume * prop.density;
    // The constants are read once; the stations of every pass share them.
    const PreparedParams prepared = model.prepare(settings.params);
    double l_port = 0.0;
    if (settings.port_length && *settings.port_length > 0.0 && std::isfinite(*settings.port_length)) {
        l_port = *settings.port_length;
    } else {
        for (const auto& g : motor.grains) l_port += g.length;
    }
    const double exit_d = motor.nozzle.exit_d;
    double throat_area = circle_area(throat_d);
    double area_ratio = (exit_d / throat_d) * (exit_d / throat_d);
    double exit_ratio = exit_pressure_ratio(area_ratio, prop.gamma);
    const size_t step_limit = 8 * (map.tables.front().size() - 1);

    const double h = map.web_step;
    const size_t n = map.slices.size();
    Stations st(map);
    FluxProfile profile;
    MarchRecord march;
    march.step_limit = step_limit;
    double t = 0.0, burned = 0.0, peak_area = 0.0, peak_mdot = 0.0;
    march.end = MarchEnd::burnout;

    for (;;) {
        double ab = 0.0;
        for (size_t j = 0; j < n; ++j) {
            st.area[j] = station_burning_area(map.tables[j], st.web[j], h);
            ab += st.area[j];
        }
        if (ab > peak_area) peak_area = ab;
        if (peak_area * 1e-9 >= ab) break;  // burnt out
        if (march.steps.size() >= step_limit) {
            march.end = MarchEnd::step_limit;
            break;
        }

        // Passes until the ratios settle. The webs stay put within a step, so
        // the port geometry does too; only the rates, and so the flux, change.
        const PortGeometry geometry =
            port_geometry(map, coreless, end_face, motor.grains.size(), st.web, st.area);
        unsigned passes = 0;
        double pressure = 0.0, kn = 0.0, r0 = 0.0;
        for (;;) {
            double eroded_area = 0.0;
            for (size_t j = 0; j < n; ++j) eroded_area += st.eps[j] * st.area[j];
            kn = eroded_area / throat_area;
            pressure = *equilibrium_pressure(prop, kn);  // fails only without a range, refused above
            ++passes;
            const BurnTab& tab = **select_burn_tab(prop.tabs, pressure);
            if (pressure > kRunawayPressure || !std::isfinite(pressure)) {
                const double unaided = *equilibrium_pressure(prop, ab / throat_area);
                return fail(runaway_text(descriptor.code, t, unaided));
            }
            r0 = tab.a * std::pow(std::max(pressure, 0.0), tab.n);
            if (!(r0 > 0.0)) break;
            for (size_t j = 0; j < n; ++j) st.rate[j] = st.eps[j] * r0;
            fill_mass_flux(prop.density, map, geometry, st.area, st.rate, profile);
            double largest_change = 0.0;
            for (size_t j = 0; j < n; ++j) {
                const RatioResult ratio = model.prepared_ratio(
                    {settings.inputs, settings.params, pressure, profile.flux[j], profile.d_h[j], r0, l_port},
                    prepared);
                if (!ratio) return fail(std::string(descriptor.code) + ": " + ratio_error_text(ratio.error()));
                const double change = std::abs(*ratio - st.eps[j]);
                if (change > largest_change) largest_change = change;
                st.eps[j] = *ratio;
            }
            if (settings.settle_tolerance >= largest_change || passes >= settings.pass_limit) break;
        }
        if (!(r0 > 0.0)) {
            march.end = MarchEnd::no_base_rate;
            march.end_pressure = pressure;
            break;
        }
        march.max_passes = std::max(march.max_passes, passes);

        double r_max = 0.0, mass_rate = 0.0;
        for (size_t j = 0; j < n; ++j) {
            st.rate[j] = st.eps[j] * r0;
            if (st.rate[j] > r_max) r_max = st.rate[j];
            mass_rate += st.rate[j] * st.area[j];
        }
        if (!(r_max > 0.0)) {
            march.end = MarchEnd::no_fastest_rate;
            march.end_pressure = pressure;
            break;
        }
        const double mdot = prop.density * mass_rate;
        double thrust = 0.0;
        if (pressure > 0.0) {
            const double cf =
                thrust_coefficient(prop.gamma, area_ratio, exit_ratio, pressure, motor.limits.ambient_pressure);
            thrust = std::max(cf * divergence * motor.nozzle.efficiency * pressure * throat_area, 0.0);
        }

        PredictionStep step;
        for (size_t j = 0; j < n; ++j) {
            if (st.eps[j] > step.max_eps) {
                step.max_eps = st.eps[j];
                step.max_eps_z = st.z[j];
            }
            if (profile.flux[j] >= settings.caution_flux) st.caution[j] = 1;
        }
        const double g_aft = profile.flux.empty() ? 0.0 : profile.flux.back();
        step.dp_head_to_aft = head_to_aft_drop(prop, pressure, g_aft);
        if (step.dp_head_to_aft) step.p_aft = std::max(pressure - *step.dp_head_to_aft, 0.0);
        const double dt = h / r_max;
        step.t = t + dt / 2.0;
        step.dt = dt;
        step.pressure = pressure;
        step.thrust = thrust;
        step.kn = kn;
        step.burn_area = ab;
        step.throat_d = throat_d;
        step.mass_flow = mdot;
        step.max_flux = profile.max_flux;
        step.max_flux_z = profile.max_flux_z;
        step.prop_mass = std::max(m0 - (burned + dt * mdot), 0.0);
        step.passes = passes;
        burned += dt * mdot;
        march.steps.push_back(step);

        march.snapshots.push_back({step.t, to_floats(profile.flux), to_floats(st.eps), to_floats(profile.d_h),
                                   to_floats(profile.port_d), to_floats(st.rate), to_floats(st.web)});

        for (size_t j = 0; j < n; ++j) st.web[j] += st.rate[j] * dt;
        if (mdot > peak_mdot) peak_mdot = mdot;
        t += dt;
        if (erosion_on) {
            throat_d = std::min(throat_d + (growth.rate + growth.coefficient * pressure) * dt, 0.999 * exit_d);
            throat_area = circle_area(throat_d);
            area_ratio = (exit_d / throat_d) * (exit_d / throat_d);
            exit_ratio = exit_pressure_ratio(area_ratio, prop.gamma);
        }
        if (mdot < 0.001 * peak_mdot && burned > 0.9 * m0) {
            march.end = MarchEnd::end_of_burn;
            break;
        }
    }

    if (march.steps.empty()) return fail("the motor does not burn, so there is nothing to predict");
    march.end_t = t;
    march.caution = std::move(st.caution);
    march.throat_d_end = throat_d;
    return assemble_prediction(motor, map, descriptor, settings, std::move(march));
}

Result<PredictionResult> predict_design(const Motor& motor, const ErosiveModel& model,
                                        const PredictionSettings& settings) {
    Result<BurnMap> map = validated_burn_map(motor);
    if (!map) return std::move(map).take_error();
    return predict_erosive_burn(motor, *map, model, settings);
}

PredictionSettings prediction_settings_for_fit(std::string_view method, ParamValues params, ModelInputs inputs) {
    PredictionSettings settings;
    settings.inputs = std::move(inputs);
    settings.method = std::string(method);
    settings.params = std::move(params);
    return settings;
}

}  // namespace ketterly
