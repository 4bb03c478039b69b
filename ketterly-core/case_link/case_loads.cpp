/*
 * Computes the loads a motor puts on its case and forms them into a document. build_case_loads
 * runs the standard simulation and, where the motor remembers an erosive run, predicts that again;
 * build_case_loads_doc then thins the histories, rounds the values and fills the document, and
 * case_loads_text makes the bytes. Both runs share the station list of the standard run's liner,
 * so their rows line up. The record shapes serve reader and writer alike, so the two cannot drift
 * apart.
 */
#include "case_link/case_loads.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "ballistics/run_memo.hpp"
#include "burn_map/cross_section.hpp"
#include "case_link/case_id.hpp"
#include "design/design_id.hpp"
#include "design/run_in_json.hpp"
#include "json/compact_text.hpp"
#include "json/document_envelope.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "prediction/run_prediction.hpp"
#include "support/text.hpp"
#include "support/utc_time.hpp"

namespace ketterly {

namespace {

// Upper limits on what one run puts in the document: 200 time steps for the histories and 100
// moments for the station profiles.
constexpr size_t kKeptSteps = 200;
constexpr size_t kKeptMoments = 100;
// Cells along each side of the square grid that bonded_area lays over a grain's cross-section.
constexpr size_t kRingCells = 64;

// JSON has no form for infinity or NaN, so such a value becomes null.
Json number_or_null(double x) { return std::isfinite(x) ? Json(x) : Json(nullptr); }
Json rounded(double x) { return number_or_null(round_sig6(x)); }
Json rounded_or_null(const std::optional<double>& x) { return x ? rounded(*x) : Json(nullptr); }
// Kn and burning area: a value that is not finite or is negative becomes 0.
Json rounded_non_negative(double x) { return rounded(std::isfinite(x) && x >= 0.0 ? x : 0.0); }

// case_loads_inputs_hash treats a run-in block with nothing set like no block at all, so adding an
// empty one does not change the key.
bool is_default_run_in(const RunIn& in) { return !in.t_initial && !in.t_initial_measured && in.overrides.empty(); }

// An empty object counts as no parameters, for the key as well as for the remembered run.
bool has_members(const std::optional<Json>& params) { return params && params->is_object() && !params->empty(); }

// The remembered run's state after a failed prediction.
std::string failed_state(const ErosiveRun& run, const Motor& motor) {
    // A run without key or revision cannot be placed against the design, so it is just "failed".
    // Otherwise the revisions decide: a run made at revision 3 is "failed" while the motor is at 3
    // and "stale" once it is at 4.
    if (!run.key || !run.revision) return "failed";
    if (!motor.revision) return "stale";
    return *run.revision == *motor.revision ? "failed" : "stale";
}

// The columns of a table are built from one shared index list, so entry k of each belongs to the
// same step.
template <class Get>
Json column(const std::vector<size_t>& kept, Get get) {
    Json out = Json::array();
    for (size_t i : kept) out.push_back(get(i));
    return out;
}

// One array per station of the kept moments' values; a moment without the
// station gives 0.
template <class Snap>
Json station_columns(const std::vector<Snap>& moments, const std::vector<size_t>& kept, size_t stations,
                     std::vector<float> Snap::*values) {
    // The outer list runs over stations and the inner one over moments, so row s is the history of
    // station s.
    Json out = Json::array();
    for (size_t s = 0; s < stations; ++s) {
        Json row = Json::array();
        for (size_t m : kept) {
            const auto& list = moments[m].*values;
            row.push_back(rounded(s < list.size() ? static_cast<double>(list[s]) : 0.0));
        }
        out.push_back(std::move(row));
    }
    return out;
}

void add_liner_columns(Json& run, const LinerExposure& liner) {
    auto list = [](const std::vector<double>& xs) {
        Json out = Json::array();
        for (double x : xs) out.push_back(rounded(x));
        return out;
    };
    // Unlike `list`, this keeps a station without a value in its place as null, so positions still
    // match z.
    auto optional_list = [](const std::vector<std::optional<double>>& xs) {
        Json out = Json::array();
        for (const auto& x : xs) out.push_back(rounded_or_null(x));
        return out;
    };
    run["z"] = list(liner.z);
    run["r_case"] = list(liner.r_case);
    run["touch_web"] = list(liner.touch_web);
    run["exposed_at"] = optional_list(liner.exposed_at);
    run["burn_end"] = rounded(liner.burn_end);
    // Written only when there is one entry per station, since a shorter list could not be matched
    // to z.
    if (liner.end_exposed_at.size() == liner.z.size()) run["end_exposed_at"] = optional_list(liner.end_exposed_at);
}

Json standard_run(const SimResult& sim, const LinerExposure& liner, size_t stations) {
    // The pressures are copied out because resample_indices needs them as a plain list to find the
    // peak.
    std::vector<double> pressures;
    pressures.reserve(sim.steps.size());
    for (const auto& s : sim.steps) pressures.push_back(s.pressure);
    const auto kept = resample_indices(pressures);
    // Snapshots are thinned separately from steps and have their own times in profile_t, so an
    // index into t means nothing in mass_flux or d_h.
    const auto moments = spread_indices(sim.snapshots.size(), kKeptMoments);
    Json run = Json::object();
    run["label"] = "standard";
    run["t"] = column(kept, [&](size_t i) { return rounded(sim.steps[i].t); });
    run["pressure"] = column(kept, [&](size_t i) { return rounded(sim.steps[i].pressure); });
    run["kn"] = column(kept, [&](size_t i) { return rounded_non_negative(sim.steps[i].kn); });
    run["burn_area"] = column(kept, [&](size_t i) { return rounded_non_negative(sim.steps[i].burn_area); });
    run["profile_t"] = column(moments, [&](size_t i) { return rounded(sim.snapshots[i].t); });
    run["mass_flux"] = station_columns(sim.snapshots, moments, stations, &FluxSnapshot::flux);
    run["d_h"] = station_columns(sim.snapshots, moments, stations, &FluxSnapshot::d_h);
    run["peak_thrust"] = rounded(sim.summary.peak_thrust);
    add_liner_columns(run, liner);
    return run;
}

Json erosive_run_value(const PredictionResult& p, size_t stations) {
    std::vector<double> pressures;
    pressures.reserve(p.steps.size());
    for (const auto& s : p.steps) pressures.push_back(s.pressure);
    const auto kept = resample_indices(pressures);
    const auto moments = spread_indices(p.snapshots.size(), kKeptMoments);
    Json run = Json::object();
    run["label"] = "erosive";
    run["method"] = p.method;
    run["method_version"] = p.method_version;
    run["t"] = column(kept, [&](size_t i) { return rounded(p.steps[i].t); });
    run["pressure"] = column(kept, [&](size_t i) { return rounded(p.steps[i].pressure); });
    // Kn is worked out here from the throat at that very step: a burning area of 0.0628318 over a
    // throat 0.02 wide (area 0.000314159) gives 200. A throat of zero width gives no finite ratio
    // and so becomes 0.
    run["kn"] = column(kept, [&](size_t i) {
        const double r = p.steps[i].throat_d / 2.0;
        return rounded_non_negative(p.steps[i].burn_area / (std::numbers::pi * r * r));
    });
    run["burn_area"] = column(kept, [&](size_t i) { return rounded_non_negative(p.steps[i].burn_area); });
    run["profile_t"] = column(moments, [&](size_t i) { return rounded(p.snapshots[i].t); });
    run["mass_flux"] = station_columns(p.snapshots, moments, stations, &PredictionSnapshot::flux);
    run["d_h"] = station_columns(p.snapshots, moments, stations, &PredictionSnapshot::d_h);
    run["peak_thrust"] = rounded(p.summary.peak_thrust);
    add_liner_columns(run, p.liner);
    return run;
}

Json gas_value(const Propellant& prop) {
    Json gas = Json::object();
    // Null when the propellant has no chamber station. The members read through it are then null,
    // while chamber_t, gamma and molar_mass still come from the propellant itself.
    const GasStation* chamber = prop.gas && prop.gas->chamber ? &*prop.gas->chamber : nullptr;
    auto station = [&](double GasStation::*field) { return chamber ? number_or_null(chamber->*field) : Json(nullptr); };
    gas["chamber_t"] = number_or_null(prop.chamber_t);
    gas["condensed_mass_fraction"] = station(&GasStation::condensed_mass_fraction);
    gas["cp"] = station(&GasStation::cp);
    gas["gamma"] = number_or_null(prop.gamma);
    gas["molar_mass"] = number_or_null(prop.molar_mass);
    gas["prandtl"] = station(&GasStation::prandtl);
    gas["viscosity"] = station(&GasStation::viscosity);
    return gas;
}

Json propellant_value(const Propellant& prop) {
    Json out = Json::object();
    // Percentages can be turned into mass fractions only on this basis; on another one the metal,
    // binder and curative are left out.
    if (prop.composition && prop.composition->basis == "mass_percent") {
        const Composition& c = *prop.composition;
        // Sums each ingredient whose role is metal: 15 and 3 percent give 0.18. The clamp keeps
        // odd totals between 0 and 1.
        double metal = 0.0;
        for (const auto& ing : c.ingredients)
            if (equals_ignoring_ascii_case(ing.role, "metal")) metal += ing.percent;
        if (std::isfinite(metal)) out["aluminum_mass_fraction"] = rounded(std::clamp(metal / 100.0, 0.0, 1.0));
        if (c.binder) out["binder"] = c.binder->ingredient;
        // The first curative in the list is the one named.
        for (const auto& ing : c.ingredients) {
            if (equals_ignoring_ascii_case(ing.role, "curative")) {
                out["curative"] = ing.name;
                break;
            }
        }
    }
    // One unusable law drops the whole list, since the remaining ones would leave a gap in the
    // pressure range unmentioned. The comparisons also fail for NaN, so such a law counts as
    // unusable.
    const bool laws_usable =
        !prop.tabs.empty() && std::all_of(prop.tabs.begin(), prop.tabs.end(), [](const BurnTab& t) {
            return t.a > 0.0 && std::isfinite(t.a) && std::fabs(t.n) < 1.0 && t.max_pressure > t.min_pressure;
        });
    if (laws_usable) {
        Json laws = Json::array();
        for (const auto& t : prop.tabs) {
            Json law = Json::object();
            law["a"] = number_or_null(t.a);
            law["n"] = number_or_null(t.n);
            law["p_max"] = number_or_null(t.max_pressure);
            law["p_min"] = number_or_null(t.min_pressure);
            laws.push_back(std::move(law));
        }
        out["burn_rate"] = std::move(laws);
    }
    if (prop.density > 0.0 && std::isfinite(prop.density)) out["density"] = prop.density;
    out["name"] = prop.name;
    // Three cases: no id at all, an id with its revision, and an id alone.
    if (!prop.id) out["source"] = "typed in Ketterly";
    else if (prop.revision) out["source"] = "Ombrant " + *prop.id + " rev " + std::to_string(*prop.revision);
    else out["source"] = "Ombrant " + *prop.id;
    return out;
}

// For the typed members of the document, where an absent optional takes the place of null.
std::optional<double> finite(double x) { return std::isfinite(x) ? std::optional<double>(x) : std::nullopt; }
std::optional<double> rounded_value(double x) { return finite(round_sig6(x)); }

// An absent member with this setting is written as null, so the document shows the member even
// when there is no value.
constexpr auto kNullable = WhenAbsent::written_null;

// Built on the first call and kept for the rest of the program, as the outer shape takes it in
// through record_of.
const RecordShape<ErosiveStatus>& status_shape() {
    using S = ErosiveStatus;
    static const RecordShape<S> shape{"ErosiveStatus",
                                      {optional("method", &S::method, text_kind, kNullable),
                                       optional("reason", &S::reason, text_kind, kNullable),
                                       required("state", &S::state, text_kind)}};
    return shape;
}

const RecordShape<CaseLoadsDocument::Case>& loads_case_shape() {
    using C = CaseLoadsDocument::Case;
    static const RecordShape<C> shape{
        "Case", {required("id", &C::id, text_kind), required("revision", &C::revision, u32_kind)}};
    return shape;
}

const RecordShape<CaseLoadsDocument::LoadsMotor>& loads_motor_shape() {
    using M = CaseLoadsDocument::LoadsMotor;
    static const RecordShape<M> shape{"LoadsMotor",
                                      {optional("grain_od", &M::grain_od, f64_kind, kNullable),
                                       required("id", &M::id, text_kind),
                                       required("name", &M::name, text_kind),
                                       optional("revision", &M::revision, u32_kind, kNullable),
                                       optional("stack_length", &M::stack_length, f64_kind, kNullable)}};
    return shape;
}

const RecordShape<CaseLoadsDocument::LoadsNozzle>& loads_nozzle_shape() {
    using N = CaseLoadsDocument::LoadsNozzle;
    // `sizing` takes a JSON value of whatever kind, because sizing_mode may hand over null.
    static const RecordShape<N> shape{"LoadsNozzle",
                                      {optional("exit_d", &N::exit_d, f64_kind, kNullable),
                                       required("sizing", &N::sizing, json_kind),
                                       optional("throat_d", &N::throat_d, f64_kind, kNullable),
                                       optional("throat_d_end", &N::throat_d_end, f64_kind, kNullable)}};
    return shape;
}

const RecordShape<CaseLoadsDocument>& loads_shape() {
    using D = CaseLoadsDocument;
    // The gas and propellant blocks are only required to be objects, and the runs are taken as
    // they are: their members are not checked when a document is read.
    static const RecordShape<D> shape{
        "CaseLoads",
        {optional("ambient_pa", &D::ambient_pa, f64_kind, kNullable),
         optional("case", &D::case_link, record_of(loads_case_shape()), kNullable),
         required("created_utc", &D::created_utc, text_kind),
         required("erosive_status", &D::erosive_status, record_of(status_shape())),
         required("format", &D::format, text_kind),
         required("gas", &D::gas, json_object_kind),
         required("generator", &D::generator, text_kind),
         required("motor", &D::motor, record_of(loads_motor_shape())),
         required("notes", &D::notes, list_of(text_kind)),
         required("nozzle", &D::nozzle, record_of(loads_nozzle_shape())),
         required("pressure_basis", &D::pressure_basis, text_kind),
         required("propellant", &D::propellant, json_object_kind),
         required("runs", &D::runs, json_kind),
         required("time_base", &D::time_base, text_kind),
         required("version", &D::version, u32_kind)}};
    return shape;
}

}  // namespace

OrderedJson write_case_loads_document(const CaseLoadsDocument& doc) { return write_record(loads_shape(), doc); }

Result<CaseLoadsDocument> read_case_loads_document(std::string_view bytes) {
    // Lowest and highest are both 1, so version 1 is the only one read. The separate sentences
    // tell a foreign file, a missing version and a newer document apart.
    static constexpr DocumentRules rules{
        .envelope = {.format = kCaseLoadsFormat,
                     .highest = 1,
                     .lowest = 1,
                     .other_kind = "It is not a case-loads document.",
                     .no_version = "It is a case-loads document with no version Ketterly knows.",
                     .newer = "It is a case-loads document from a newer Ketterly (version {version})."},
        .not_json = "It is not valid JSON: {fault}.",
        .unreadable = "It is a case-loads document that cannot be read: {fault}.",
    };
    return read_document(bytes, rules, loads_shape());
}

ErosiveStatus current_erosive_status(std::string_view method) {
    return ErosiveStatus{"current", std::string(method), std::nullopt};
}

double round_sig6(double x) {
    // Zero has no logarithm, and a value that is not finite has no digits to round.
    if (x == 0.0 || !std::isfinite(x)) return x;
    // Halves away from zero. The power of ten is kept whole (exact up to
    // 1e22) so that the result is the double nearest the six-digit decimal.
    const double d = std::floor(std::log10(std::fabs(x)));
    double y;
    // d is the decimal exponent. For 0.0123456789 it is -2, p is 10^7, and 123457 / 10^7 gives
    // 0.0123457. For 1234567 it is 6, q is 10, and 123457 * 10 gives 1234570.
    if (d <= 5.0) {
        const double p = std::pow(10.0, 5.0 - d);
        y = std::round(x * p) / p;
    } else {
        const double q = std::pow(10.0, d - 5.0);
        y = std::round(x / q) * q;
    }
    // A value of 1e-310 gets here: 10^315 overflows to infinity, and infinity over infinity is
    // NaN.
    if (std::isfinite(y) && y != 0.0) return y;
    // Near the ends of the double range the scale overflows and the sum above
    // gives no number; there the value is rounded through its decimal text.
    char text[40];
    // Five decimals after the leading digit are six significant digits. The longest text has 13
    // characters, well within the buffer.
    std::snprintf(text, sizeof text, "%.5e", x);
    const double z = std::strtod(text, nullptr);
    return std::isfinite(z) ? z : x;
}

std::vector<size_t> spread_indices(size_t n, size_t count) {
    std::vector<size_t> out;
    // Few enough samples are kept whole, and an empty input gives an empty list.
    if (n <= count) {
        out.resize(n);
        for (size_t i = 0; i < n; ++i) out[i] = i;
        return out;
    }
    // With n above count the step is greater than 1, so no index comes twice, and both ends are
    // kept. For 400 samples and a count of 200 it is 399/199, about 2.005. The count must be at
    // least 2 here, or the divisor is zero.
    const double step = static_cast<double>(n - 1) / static_cast<double>(count - 1);
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto index = static_cast<size_t>(std::round(static_cast<double>(i) * step));
        // Guards the last index against a rounding error in the product.
        out.push_back(std::min(index, n - 1));
    }
    return out;
}

// Keeps the peak pressure in the thinned history, which even spacing alone could step over. One
// kept index is moved onto the peak, so the length stays the same and the list stays sorted.
std::vector<size_t> resample_indices(const std::vector<double>& pressures) {
    const size_t n = pressures.size();
    std::vector<size_t> kept = spread_indices(n, kKeptSteps);
    if (n == 0) return kept;
    // Of equal peaks the last one is taken. std::strong_order ranks NaN too, so the search has a
    // definite result for whatever values come in.
    size_t peak = 0;
    for (size_t i = 1; i < n; ++i)
        if (std::strong_order(pressures[i], pressures[peak]) >= 0) peak = i;
    if (std::binary_search(kept.begin(), kept.end(), peak)) return kept;
    // b is the first kept index past the peak. The first and last samples are kept already, so the
    // peak lies between two kept neighbours and b is neither 0 nor the list's size.
    const size_t b = static_cast<size_t>(std::upper_bound(kept.begin(), kept.end(), peak) - kept.begin());
    // At either end the inner neighbour gives way, so the first and last samples stay. Elsewhere
    // the nearer one does, the earlier on a tie: with 100 and 103 kept and the peak at 101, 100
    // becomes 101.
    if (b == 1) kept[1] = peak;
    else if (b == kept.size() - 1) kept[b - 1] = peak;
    else if (peak - kept[b - 1] <= kept[b] - peak) kept[b - 1] = peak;
    else kept[b] = peak;
    return kept;
}

// Identifies the inputs a prediction was made from. Only what is put into `v` counts, so renaming
// the motor leaves the key as it was, while a change to what is added here, or to its form, gives
// new keys for unchanged designs.
std::string case_loads_inputs_hash(const Motor& motor, std::string_view method, const std::optional<Json>& params) {
    Json v = Json::object();
    v["grains"] = grain_to_value(motor.grains);
    v["nozzle"] = nozzle_to_value(motor.nozzle);
    v["propellant"] = propellant_to_value(motor.propellant);
    v["ambient_pressure"] = number_or_null(motor.limits.ambient_pressure);
    v["resolution"] = resolution_to_value(motor.limits.resolution);
    v["erosive_inputs"] = motor.erosive_inputs && !is_default_run_in(*motor.erosive_inputs)
                              ? to_value(write_run_in(*motor.erosive_inputs))
                              : Json(nullptr);
    v["method"] = std::string(method);
    v["params"] = has_members(params) ? *params : Json(nullptr);
    return sha256_hex(to_compact_bare_exponent(to_ordered(v)));
}

// Passes on only the sizing's mode, or null when its JSON has none.
Json sizing_mode(const ThroatSizing& sizing) {
    const Json v = throat_sizing_to_value(sizing);
    auto it = v.is_object() ? v.find("mode") : v.end();
    return v.is_object() && it != v.end() ? *it : Json(nullptr);
}

// Estimates how much of the grains' outer surface has propellant against it. For each slice it
// samples the cross-section on a grid, takes the share of propellant among the cells along the
// rim, and applies that share to the slice's outer side area.
double bonded_area(const Motor& motor, const std::vector<BurnSlice>& slices) {
    if (motor.grains.empty()) return 0.0;
    const size_t last = motor.grains.size() - 1;
    // Slices carry positions along the whole stack, so each grain's start is taken as the smallest
    // z among its own slices. Infinity lets the first slice set it.
    std::vector<double> grain_start(motor.grains.size(), INFINITY);
    for (const auto& s : slices) {
        // A slice that names a grain past the end is counted to the last one, which keeps the
        // index in range.
        const size_t g = std::min<size_t>(s.grain_index, last);
        grain_start[g] = std::min(grain_start[g], s.z_start);
    }
    double sum = 0.0;
    for (const auto& s : slices) {
        const size_t g = std::min<size_t>(s.grain_index, last);
        const Grain& grain = motor.grains[g];
        const double r_out = grain.od / 2.0, h = grain.od / static_cast<double>(kRingCells);
        // The middle of the slice, measured from the grain's own start and held within its length.
        const double at = std::clamp(s.z_start + s.slice_length / 2.0 - grain_start[g], 0.0, grain.length);
        const std::vector<float> field = cross_section_field(grain, at, kRingCells);
        size_t ring = 0, bonded = 0;
        for (size_t i = 0; i < kRingCells; ++i) {
            for (size_t j = 0; j < kRingCells; ++j) {
                // Cell centres relative to the grain's axis, hence the half cell.
                const double x = (static_cast<double>(j) + 0.5) * h - r_out;
                const double y = (static_cast<double>(i) + 0.5) * h - r_out;
                const double r = std::hypot(x, y);
                // Keeps a band one and a half cells wide just inside the rim: for an od of 0.064,
                // h is 0.001 and the band runs from 0.0305 to 0.032. The negated form also skips a
                // radius that is NaN.
                if (!(r > r_out - 1.5 * h && r < r_out)) continue;
                ++ring;
                // The field is stored row by row. A cell that is finite in it counts as bonded.
                const size_t cell = i * kRingCells + j;
                if (cell < field.size() && std::isfinite(field[cell])) ++bonded;
            }
        }
        // Without rim cells, as for an od of zero, there is no share to take and the division
        // below would fail.
        if (ring == 0) continue;
        // A slice 0.05 long with an od of 0.064 has a side area of 0.01005; with three quarters of
        // the rim bonded it adds 0.00754.
        sum += s.slice_length * std::numbers::pi * grain.od * static_cast<double>(bonded) / static_cast<double>(ring);
    }
    return sum;
}

// Only a failed standard run fails the whole call. A failed erosive prediction is noted in the
// status, and the loads are still given.
Result<CaseLoadsInputs> build_case_loads(const Motor& motor, bool liner_bonded, RunMemo* memo) {
    auto kept = standard_run(motor, {.memo = memo});
    if (!kept) return std::move(kept).take_error();
    // Refers into what `kept` holds, so `kept` has to outlive the uses below.
    const MotorRun& standard = **kept;
    CaseLoadsInputs in;
    in.simulation = standard.result;
    in.liner = standard_liner_exposure(motor, standard);

    const std::optional<ErosiveRun>& remembered = motor.erosive_run;
    // Without a remembered method, or with this one, no prediction is made and the status keeps
    // its default.
    if (remembered && !is_blank(remembered->method) && remembered->method != "M-SRV") {
        // The standard run is handed on along with the motor's current inputs, so the result
        // matches the design as it is now.
        auto prediction = run_erosive_prediction(motor, remembered->method, remembered->params, motor.erosive_inputs,
                                                 nullptr, {.run = &standard});
        if (prediction) {
            ErosiveRun fresh;
            fresh.method = remembered->method;
            if (has_members(remembered->params)) fresh.params = remembered->params;
            // The key and revision are taken from the motor as it is now, so a later reader can
            // tell whether this run still fits the design.
            fresh.key = case_loads_inputs_hash(motor, remembered->method, remembered->params);
            fresh.revision = motor.revision;
            fresh.run_utc = utc_now_text() + "Z";
            fresh.peak_pressure = prediction->summary.peak_pressure;
            fresh.peak_thrust = prediction->summary.peak_thrust;
            fresh.designation = prediction->summary.designation;
            fresh.extra = remembered->extra;
            in.erosive_run = std::move(fresh);
            in.erosive_status = current_erosive_status(remembered->method);
            // Moved last, because the summary was still being read above.
            in.prediction = std::move(*prediction);
        } else {
            // The remembered run is kept unchanged, and the status tells why it could not be made
            // afresh.
            in.erosive_run = remembered;
            in.erosive_status = ErosiveStatus{failed_state(*remembered, motor), remembered->method, prediction.error()};
        }
    }
    if (liner_bonded) in.bonded_area = bonded_area(motor, standard.map->slices);
    return in;
}

Result<Json> build_case_loads_doc(const Motor& motor, const CaseLoadsInputs& inputs, std::string_view created_utc,
                                  std::string_view generator) {
    // The status is brought in line with the runs written: a prediction makes it current, and a
    // "current" without one falls back to the default.
    ErosiveStatus status = inputs.erosive_status;
    if (inputs.prediction) status = current_erosive_status(inputs.prediction->method);
    else if (status.state == "current") status = ErosiveStatus{};
    // The document names its motor by id, so a design without a valid one is refused before
    // anything is built.
    if (!motor.id || !is_design_id(*motor.id)) return fail(std::string(kSaveFirstForLoads));

    const size_t stations = inputs.liner.z.size();
    Json runs = Json::array();
    runs.push_back(standard_run(inputs.simulation, inputs.liner, stations));
    if (inputs.prediction) runs.push_back(erosive_run_value(*inputs.prediction, stations));
    // The area depends on the motor alone, so each run gets the same value. Zero or a value that
    // is not finite leaves the member out.
    if (inputs.bonded_area && std::isfinite(*inputs.bonded_area) && *inputs.bonded_area > 0.0) {
        for (auto& r : runs) r["bonded_area"] = rounded(*inputs.bonded_area);
    }

    // A diameter that is NaN is skipped, but a length that is NaN spoils the sum, and stack_length
    // is then written as null.
    double widest = 0.0, stack = 0.0;
    for (const auto& g : motor.grains) {
        if (!std::isnan(g.od)) widest = std::max(widest, g.od);
        stack += g.length;
    }
    const SimSummary& sum = inputs.simulation.summary;
    // The widest throat that either run reaches: 0.020 at the start, 0.021 after the standard run
    // and 0.0215 after the erosive one give 0.0215.
    double throat_end = sum.throat_d;
    if (std::isfinite(sum.throat_d_end)) throat_end = std::max(throat_end, sum.throat_d_end);
    if (inputs.prediction && std::isfinite(inputs.prediction->summary.throat_d_end))
        throat_end = std::max(throat_end, inputs.prediction->summary.throat_d_end);

    CaseLoadsDocument doc;
    doc.ambient_pa = finite(motor.limits.ambient_pressure);
    if (motor.case_ref) doc.case_link = CaseLoadsDocument::Case{motor.case_ref->id, motor.case_ref->revision};
    doc.created_utc = std::string(created_utc);
    doc.erosive_status = std::move(status);
    doc.gas = gas_value(motor.propellant);
    doc.generator = std::string(generator);
    // Filled by position, so this order must follow the members' declaration, as must that of
    // doc.nozzle below.
    doc.motor = {rounded_value(widest), *motor.id, motor.name, motor.revision, rounded_value(stack)};
    // These sentences travel with the numbers and must stay true of the code above, such as Kn
    // being geometric in both runs.
    doc.notes = {
        "Pressures are absolute Pa, as Ketterly's simulation produces them; subtract ambient_pa for gauge.",
        "The runs' time bases are independent: interpolate each against its own t or profile_t, never by index.",
        "chamber_t is the ideal flame temperature. exposed_at is the radial web reaching the liner; end_exposed_at "
        "is an uninhibited grain end face regressing past the station. The liner is uncovered at the earlier of "
        "the two.",
        "Ketterly never burns a grain's outer surface: it is taken as cast against, or sleeved by, the liner.",
        "kn is the geometric Kn (burn_area over the throat area at that step) in every run, erosive included.",
    };
    doc.nozzle = {rounded_value(motor.nozzle.exit_d), sizing_mode(motor.nozzle.sizing), rounded_value(sum.throat_d),
                  rounded_value(throat_end)};
    doc.propellant = propellant_value(motor.propellant);
    doc.runs = std::move(runs);
    return to_value(write_case_loads_document(doc));
}

// Ends with a newline, so the text can be stored as a file as it is.
std::string case_loads_text(const Json& doc) { return to_compact_bare_exponent(to_ordered(doc)) + "\n"; }

// Appends one member to an object the caller has open. Method and reason are written as null when
// absent, as they are in the document's own erosive_status.
void write_case_state(std::string& out, std::string_view key, const ErosiveStatus& status) {
    open_field(out, key);
    out += "{";
    open_field(out, "state");
    append_json_string(out, status.state);
    open_field(out, "method");
    if (status.method) append_json_string(out, *status.method);
    else out += "null";
    open_field(out, "reason");
    if (status.reason) append_json_string(out, *status.reason);
    else out += "null";
    out += "}";
}

}  // namespace ketterly
