#include "case_link/case_request.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "case_link/case_id.hpp"
#include "design/design_id.hpp"
#include "geometry/section_shape.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "support/utc_time.hpp"

namespace ketterly {

namespace {

const RecordShape<Wants>& wants_shape() {
    static const RecordShape<Wants> shape{
        "Wants",
        {
            required("retention", &Wants::retention, text_kind),
            required("material", &Wants::material, text_kind),
            required("hardware", &Wants::hardware, text_kind),
            defaulted("spacer_allowance", &Wants::spacer_allowance, f64_kind),
            required("rate_for", &Wants::rate_for, text_kind),
        }};
    return shape;
}

// The larger of two numbers, passing over one that is not a number.
double larger(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::max(a, b);
}

double smaller(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}

Json rounded(double x) { return Json(round_sig6(x)); }

Json rounded_or_null(const std::optional<double>& x) { return x ? rounded(*x) : Json(nullptr); }

// When the liner is first uncovered at a station: the earlier of its radial
// and end exposure, a time that is not a number passed over.
std::optional<double> uncovering_time(const LinerExposure& liner, size_t i) {
    std::optional<double> radial = i < liner.exposed_at.size() ? liner.exposed_at[i] : std::nullopt;
    std::optional<double> end = i < liner.end_exposed_at.size() ? liner.end_exposed_at[i] : std::nullopt;
    if (radial && end) return smaller(*radial, *end);
    return radial ? radial : end;
}

bool first_section_has_no_core(const std::vector<Grain>& grains) {
    if (grains.empty() || grains.front().sections.empty()) return false;
    const Section& s = grains.front().sections.front();
    return s.kind == CoreShape::solid || (s.kind == CoreShape::round && s.start.core_d == 0.0);
}

Json mode_of(const Json& value) {
    if (value.is_object() && value.contains("mode")) return value.at("mode");
    return nullptr;
}

}  // namespace

Result<Wants> read_wants(const Json& value) { return read_record(wants_shape(), value); }

std::optional<std::string> check_case_choices(const Wants& w) {
    if (w.retention != "snap_ring" && w.retention != "screws" && w.retention != "compare")
        return w.retention + " is not a closure style Wendle designs.";
    if (w.material != "6061-T6" && w.material != "7075-T6" && w.material != "7075-T73")
        return w.material + " is not a tube material Wendle offers.";
    if (w.hardware != "metric" && w.hardware != "imperial") return w.hardware + " is not imperial or metric.";
    // Written so that NaN fails too.
    if (!(w.spacer_allowance >= 0.0 && w.spacer_allowance < 10.0))
        return std::string("The spacer allowance must be from 0 up to 10 m.");
    if (w.rate_for != "peak" && w.rate_for != "limit") return w.rate_for + " is not limit or peak.";
    return std::nullopt;
}

RequestPressures request_pressures(const Motor& motor, const SimSummary& standard,
                                   const std::optional<PredictionSummary>& erosive) {
    RequestPressures p;
    const double ambient = motor.limits.ambient_pressure;
    p.peak = erosive ? larger(standard.peak_pressure, erosive->peak_pressure) : standard.peak_pressure;
    p.own_limit = motor.limits.max_pressure;
    if (motor.case_limits && motor.case_limits->own_max_pressure) {
        const double own = *motor.case_limits->own_max_pressure;
        if (own > 0.0 && std::isfinite(own)) p.own_limit = own;
    }
    if (p.own_limit >= p.peak) {
        p.target_limit = p.own_limit - ambient;
        p.target_limit_basis = "Ketterly's pressure limit";
    } else {
        p.target_limit = p.peak - ambient;
        p.target_limit_basis = "the predicted peak, which is over Ketterly's pressure limit";
    }
    p.target_peak = p.peak - ambient;
    p.target_peak_basis = erosive && erosive->peak_pressure > standard.peak_pressure
                              ? "the erosive prediction's peak"
                              : "the standard simulation's peak";
    return p;
}

std::string utc_now_stamp() { return utc_now_text() + "Z"; }

std::uint32_t case_request_seed(std::int64_t ticks_100ns, std::uint32_t pid) {
    if (ticks_100ns < 0) return 0;
    const auto nanos = static_cast<std::uint32_t>((ticks_100ns % 10'000'000) * 100);
    return nanos ^ pid;
}

Json liner_exposure_summary(const LinerExposure& liner) {
    std::optional<double> first_t, first_z;
    for (size_t i = 0; i < liner.z.size(); ++i) {
        const auto t = uncovering_time(liner, i);
        if (!t || std::isnan(*t)) continue;
        if (!first_t || *t < *first_t) {
            first_t = *t;
            first_z = liner.z[i];
        }
    }
    const auto worst = worst_liner_exposure(liner);
    Json out = Json::object();
    out["burn_end"] = rounded(liner.burn_end);
    out["first_exposed_t"] = rounded_or_null(first_t);
    out["first_exposed_z"] = rounded_or_null(first_z);
    out["longest_exposed_s"] = worst ? rounded(worst->first) : Json(nullptr);
    out["longest_exposed_z"] = worst ? rounded(worst->second) : Json(nullptr);
    return out;
}

Result<Json> build_case_request_doc(const Motor& motor, const std::optional<std::string>& design_file,
                                    const CaseLoadsInputs& runs, const Wants& wants, const RequestStamp& stamp) {
    if (auto refused = check_case_choices(wants)) return fail(*refused);
    if (!motor.id || !is_design_id(*motor.id))
        return fail("Save the design first: Wendle links the case to the design's id.");

    const SimSummary& standard = runs.simulation.summary;
    const PredictionResult* erosive = runs.prediction ? &*runs.prediction : nullptr;
    const std::optional<PredictionSummary> erosive_summary =
        erosive ? std::optional<PredictionSummary>(erosive->summary) : std::nullopt;
    const RequestPressures p = request_pressures(motor, standard, erosive_summary);
    const bool by_limit = wants.rate_for == "limit";
    const double ambient = motor.limits.ambient_pressure;

    Json doc = Json::object();
    if (motor.case_ref)
        doc["case"] = Json{{"id", motor.case_ref->id},
                           {"name", motor.case_ref->name},
                           {"revision", motor.case_ref->revision}};
    else
        doc["case"] = nullptr;

    const auto& grains = motor.grains;
    double grain_od = 0.0, stack = 0.0, volume = 0.0;
    for (const Grain& g : grains) {
        if (!std::isnan(g.od)) grain_od = std::max(grain_od, g.od);
        stack += g.length;
        volume += grain_propellant_volume(g);
    }
    const double throat_d = standard.throat_d;
    const double port_area = M_PI * (throat_d / 2.0) * (throat_d / 2.0) * standard.initial_port_throat;
    Json column = Json::object();
    column["aft_face_burns"] = !grains.empty() && !grains.back().inhibit_bottom;
    column["aft_port_d"] = rounded(std::sqrt(4.0 * port_area / M_PI));
    column["end_burner"] = first_section_has_no_core(grains);
    column["grain_count"] = grains.size();
    column["grain_od"] = rounded(grain_od);
    column["grains"] = grain_to_value(grains);
    column["head_face_burns"] = !grains.empty() && !grains.front().inhibit_top;
    column["propellant_mass"] = rounded(volume * motor.propellant.density);
    column["stack_length"] = rounded(stack);
    doc["column"] = std::move(column);

    doc["created_utc"] = stamp.created;
    doc["format"] = "brennock.case-request";
    doc["from"] = Json{{"app", "Ketterly"}, {"version", stamp.app_version}};

    const Propellant& prop = motor.propellant;
    Json gas = Json::object();
    gas["chamber_t"] = prop.chamber_t;
    gas["condensed_mass_fraction"] = prop.gas && prop.gas->chamber
                                         ? Json(prop.gas->chamber->condensed_mass_fraction)
                                         : Json(nullptr);
    gas["gamma"] = prop.gamma;
    gas["molar_mass"] = prop.molar_mass;
    doc["gas"] = std::move(gas);

    doc["id"] = stamp.id;
    doc["liner"] = Json{{"erosive", erosive ? liner_exposure_summary(erosive->liner) : Json(nullptr)},
                        {"standard", liner_exposure_summary(runs.liner)}};
    doc["loads_file"] = "CaseLoads/" + *motor.id + ".json";

    Json m = Json::object();
    m["content_sha256"] = motor.content_sha256 ? Json(*motor.content_sha256) : Json(nullptr);
    m["file"] = design_file ? Json(*design_file) : Json(nullptr);
    m["id"] = *motor.id;
    m["name"] = motor.name;
    m["revision"] = motor.revision ? Json(*motor.revision) : Json(nullptr);
    doc["motor"] = std::move(m);

    doc["notes"] = Json::array({
        "Pressures are absolute Pa except meop_target, which is gauge.",
        "throat_d is the throat the simulation used, after any sizing rule; the .kty file's nozzle.throat_d can "
        "differ when the throat is sized by Kn or pressure.",
        "div_half_angle null means Ketterly models an ideal (bell) exit.",
        "The burn's profiles are in loads_file, written with this request.",
    });

    const Nozzle& nz = motor.nozzle;
    double throat_end = throat_d;
    if (std::isfinite(standard.throat_d_end)) throat_end = larger(throat_end, standard.throat_d_end);
    if (erosive && std::isfinite(erosive->summary.throat_d_end))
        throat_end = larger(throat_end, erosive->summary.throat_d_end);
    Json nozzle = Json::object();
    nozzle["div_half_angle"] =
        nz.div_half_angle > 0.0 && std::isfinite(nz.div_half_angle) ? Json(nz.div_half_angle) : Json(nullptr);
    nozzle["efficiency"] = nz.efficiency;
    nozzle["exit_d"] = rounded(nz.exit_d);
    nozzle["expansion_ratio"] = rounded((nz.exit_d / throat_d) * (nz.exit_d / throat_d));
    nozzle["sizing"] = mode_of(throat_sizing_to_value(nz.sizing));
    nozzle["throat_d"] = rounded(throat_d);
    nozzle["throat_d_end"] = rounded(throat_end);
    nozzle["throat_erosion"] = mode_of(throat_erosion_to_value(nz.erosion));
    doc["nozzle"] = std::move(nozzle);

    double peak_flow = 0.0;
    for (const SimStep& s : runs.simulation.steps) peak_flow = larger(peak_flow, s.mass_flow);
    if (erosive)
        for (const PredictionStep& s : erosive->steps) peak_flow = larger(peak_flow, s.mass_flow);
    Json perf = Json::object();
    perf["avg_thrust"] = rounded(standard.avg_thrust);
    perf["burn_time"] =
        rounded(erosive ? larger(standard.burn_time, erosive->summary.burn_time) : standard.burn_time);
    perf["designation"] = erosive ? erosive->summary.designation : standard.designation;
    perf["isp"] = rounded(standard.isp);
    perf["peak_mass_flow"] = rounded(peak_flow);
    perf["peak_thrust"] =
        rounded(erosive ? larger(standard.peak_thrust, erosive->summary.peak_thrust) : standard.peak_thrust);
    perf["total_impulse"] = rounded(standard.total_impulse);
    doc["performance"] = std::move(perf);

    const double target = by_limit ? p.target_limit : p.target_peak;
    const std::string& basis = by_limit ? p.target_limit_basis : p.target_peak_basis;
    Json pressure = Json::object();
    pressure["ambient_pa"] = ambient;
    pressure["basis"] = "absolute";
    pressure["erosive_method"] = erosive ? Json(erosive->method) : Json(nullptr);
    pressure["limit"] = rounded(p.own_limit);
    // The targets are gauge already: the target pressure less the ambient.
    pressure["meop_target"] = rounded(target);
    pressure["meop_target_basis"] = basis + ", gauge";
    pressure["peak_erosive"] = erosive ? rounded(erosive->summary.peak_pressure) : Json(nullptr);
    pressure["peak_standard"] = rounded(standard.peak_pressure);
    doc["pressure"] = std::move(pressure);

    doc["version"] = 1;
    doc["wants"] = Json{{"hardware", wants.hardware},
                        {"material", wants.material},
                        {"rate_for", wants.rate_for},
                        {"retention", wants.retention},
                        {"spacer_allowance", wants.spacer_allowance}};
    return doc;
}

std::string case_request_text(const Json& document) { return to_pretty(document) + "\n"; }

}  // namespace ketterly
