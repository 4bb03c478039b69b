/*
 * Turns a motor, its burn results and the user's case choices into one JSON request, and reads
 * such a document back. build_case_request_doc refuses unsuitable input first, then fills a plain
 * CaseRequestDocument, taking pressures from request_pressures and liner times from
 * liner_exposure_summary. The record shapes tie each field to its JSON key and serve both writing
 * and reading, so the two directions share one description. Figures taken from the runs are
 * rounded to six significant digits as they enter the document, after the arithmetic on them is
 * done.
 */
#include "case_link/case_request.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "case_link/case_id.hpp"
#include "design/design_id.hpp"
#include "geometry/section_shape.hpp"
#include "json/document_envelope.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "support/exchange_folders.hpp"
#include "support/utc_time.hpp"

namespace ketterly {

namespace {

// The member order is also the order of the array form read_wants accepts: in
// ["screws","7075-T6","imperial",2,"peak"] the 2 is spacer_allowance. Moving a line changes what
// such an array means.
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
    // With NaN and 3 the result is 3; NaN comes out only when both are NaN. std::max alone would
    // answer by argument order, since every comparison with NaN is false.
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::max(a, b);
}

// The mirror of larger, with the same rule for NaN.
double smaller(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}

// A half goes away from zero: 1101325 becomes 1101330.
Json rounded(double x) { return Json(round_sig6(x)); }

// An absent value becomes null and not 0, so a reader can tell "did not happen" from time zero.
Json rounded_or_null(const std::optional<double>& x) { return x ? rounded(*x) : Json(nullptr); }

// When the liner is first uncovered at a station: the earlier of its radial
// and end exposure, a time that is not a number passed over.
std::optional<double> uncovering_time(const LinerExposure& liner, size_t i) {
    // An exposure list may be shorter than the list of stations; an index past its end counts as
    // no exposure.
    std::optional<double> radial = i < liner.exposed_at.size() ? liner.exposed_at[i] : std::nullopt;
    std::optional<double> end = i < liner.end_exposed_at.size() ? liner.end_exposed_at[i] : std::nullopt;
    if (radial && end) return smaller(*radial, *end);
    // A lone time is returned as it is, even NaN, which is why liner_exposure_summary tests for
    // NaN again.
    return radial ? radial : end;
}

// Looks only at the first section of the first grain. A round section whose core starts at
// diameter 0 counts as having no core; an empty grain list or a first grain without sections gives
// false.
bool first_section_has_no_core(const std::vector<Grain>& grains) {
    if (grains.empty() || grains.front().sections.empty()) return false;
    const Section& s = grains.front().sections.front();
    return s.kind == CoreShape::solid || (s.kind == CoreShape::round && s.start.core_d == 0.0);
}

// Keeps just the mode of a sizing or erosion value and drops its parameters. A value that is no
// object, or has no mode, gives null.
Json mode_of(const Json& value) {
    if (value.is_object() && value.contains("mode")) return value.at("mode");
    return nullptr;
}

// Marks optional members that are written as null when absent, so the key is there whether or not
// the value exists.
constexpr auto kNullable = WhenAbsent::written_null;

using Doc = CaseRequestDocument;

// Like the other shapes here, a function-local static: built once, on the first call, and handed
// out by reference, so it does not depend on the order in which globals are initialised.
const RecordShape<Doc::Case>& request_case_shape() {
    static const RecordShape<Doc::Case> shape{"Case",
                                              {required("id", &Doc::Case::id, text_kind),
                                               required("name", &Doc::Case::name, text_kind),
                                               required("revision", &Doc::Case::revision, u32_kind)}};
    return shape;
}

const RecordShape<Doc::Column>& column_shape() {
    using C = Doc::Column;
    static const RecordShape<C> shape{"Column",
                                      {required("aft_face_burns", &C::aft_face_burns, bool_kind),
                                       required("aft_port_d", &C::aft_port_d, f64_kind),
                                       required("end_burner", &C::end_burner, bool_kind),
                                       required("grain_count", &C::grain_count, usize_kind),
                                       required("grain_od", &C::grain_od, f64_kind),
                                       required("grains", &C::grains, json_kind),
                                       required("head_face_burns", &C::head_face_burns, bool_kind),
                                       required("propellant_mass", &C::propellant_mass, f64_kind),
                                       required("stack_length", &C::stack_length, f64_kind)}};
    return shape;
}

const RecordShape<Doc::From>& from_shape() {
    static const RecordShape<Doc::From> shape{
        "From", {required("app", &Doc::From::app, text_kind), required("version", &Doc::From::version, text_kind)}};
    return shape;
}

const RecordShape<Doc::Gas>& gas_shape() {
    using G = Doc::Gas;
    static const RecordShape<G> shape{
        "Gas",
        {required("chamber_t", &G::chamber_t, f64_kind),
         optional("condensed_mass_fraction", &G::condensed_mass_fraction, f64_kind, kNullable),
         required("gamma", &G::gamma, f64_kind), required("molar_mass", &G::molar_mass, f64_kind)}};
    return shape;
}

const RecordShape<Doc::Liner>& liner_shape() {
    static const RecordShape<Doc::Liner> shape{"Liner",
                                               {optional("erosive", &Doc::Liner::erosive, json_kind, kNullable),
                                                required("standard", &Doc::Liner::standard, json_kind)}};
    return shape;
}

const RecordShape<Doc::RequestMotor>& request_motor_shape() {
    using M = Doc::RequestMotor;
    static const RecordShape<M> shape{"RequestMotor",
                                      {optional("content_sha256", &M::content_sha256, text_kind, kNullable),
                                       optional("file", &M::file, text_kind, kNullable),
                                       required("id", &M::id, text_kind),
                                       required("name", &M::name, text_kind),
                                       optional("revision", &M::revision, u32_kind, kNullable)}};
    return shape;
}

const RecordShape<Doc::RequestNozzle>& request_nozzle_shape() {
    using N = Doc::RequestNozzle;
    static const RecordShape<N> shape{"RequestNozzle",
                                      {optional("div_half_angle", &N::div_half_angle, f64_kind, kNullable),
                                       required("efficiency", &N::efficiency, f64_kind),
                                       required("exit_d", &N::exit_d, f64_kind),
                                       required("expansion_ratio", &N::expansion_ratio, f64_kind),
                                       required("sizing", &N::sizing, json_kind),
                                       required("throat_d", &N::throat_d, f64_kind),
                                       required("throat_d_end", &N::throat_d_end, f64_kind),
                                       required("throat_erosion", &N::throat_erosion, json_kind)}};
    return shape;
}

const RecordShape<Doc::Performance>& performance_shape() {
    using P = Doc::Performance;
    static const RecordShape<P> shape{"Performance",
                                      {required("avg_thrust", &P::avg_thrust, f64_kind),
                                       required("burn_time", &P::burn_time, f64_kind),
                                       required("designation", &P::designation, text_kind),
                                       required("isp", &P::isp, f64_kind),
                                       required("peak_mass_flow", &P::peak_mass_flow, f64_kind),
                                       required("peak_thrust", &P::peak_thrust, f64_kind),
                                       required("total_impulse", &P::total_impulse, f64_kind)}};
    return shape;
}

// Two kinds of pressure meet in this record: basis is "absolute" by default, while meop_target is
// gauge and says so at the end of its own basis text.
const RecordShape<Doc::Pressure>& pressure_shape() {
    using P = Doc::Pressure;
    static const RecordShape<P> shape{"Pressure",
                                      {required("ambient_pa", &P::ambient_pa, f64_kind),
                                       required("basis", &P::basis, text_kind),
                                       optional("erosive_method", &P::erosive_method, text_kind, kNullable),
                                       required("limit", &P::limit, f64_kind),
                                       required("meop_target", &P::meop_target, f64_kind),
                                       required("meop_target_basis", &P::meop_target_basis, text_kind),
                                       optional("peak_erosive", &P::peak_erosive, f64_kind, kNullable),
                                       required("peak_standard", &P::peak_standard, f64_kind)}};
    return shape;
}

}  // namespace

// The key "case" belongs to the field case_link, as case is a reserved word in C++. A field added
// to CaseRequestDocument is neither written nor read until it is listed here.
const RecordShape<Doc>& case_request_shape() {
    static const RecordShape<Doc> shape{
        "CaseRequest",
        {optional("case", &Doc::case_link, record_of(request_case_shape()), kNullable),
         required("column", &Doc::column, record_of(column_shape())),
         required("created_utc", &Doc::created_utc, text_kind),
         required("format", &Doc::format, text_kind),
         required("from", &Doc::from, record_of(from_shape())),
         required("gas", &Doc::gas, record_of(gas_shape())),
         required("id", &Doc::id, text_kind),
         required("liner", &Doc::liner, record_of(liner_shape())),
         required("loads_file", &Doc::loads_file, text_kind),
         required("motor", &Doc::motor, record_of(request_motor_shape())),
         required("notes", &Doc::notes, list_of(text_kind)),
         required("nozzle", &Doc::nozzle, record_of(request_nozzle_shape())),
         required("performance", &Doc::performance, record_of(performance_shape())),
         required("pressure", &Doc::pressure, record_of(pressure_shape())),
         required("version", &Doc::version, u32_kind),
         required("wants", &Doc::wants, record_of(wants_shape()))}};
    return shape;
}

OrderedJson write_case_request_document(const CaseRequestDocument& doc) {
    return write_record(case_request_shape(), doc);
}

// Pairs each way a document can fail with a sentence for the user. The envelope is judged before
// the members, so a version 2 document is reported as newer and not as lacking fields. The reader
// fills in {version} and {fault}.
Result<CaseRequestDocument> read_case_request_document(std::string_view bytes) {
    static constexpr DocumentRules rules{
        .envelope = {.format = kCaseRequestFormat,
                     .highest = 1,
                     .lowest = 1,
                     .other_kind = "It is not a case request.",
                     .no_version = "It is a case request with no version Ketterly knows.",
                     .newer = "It is a case request from a newer Ketterly (version {version})."},
        .not_json = "It is not valid JSON: {fault}.",
        .unreadable = "It is a case request that cannot be read: {fault}.",
    };
    return read_document(bytes, rules, case_request_shape());
}

// Checks shape and kinds only: a material of "steel" reads without complaint and is stopped by
// check_case_choices.
Result<Wants> read_wants(const Json& value) { return read_record(wants_shape(), value); }

// The first choice that fails decides the sentence, so the order of the tests matters. Texts are
// compared exactly: "Snap_ring" with a capital is refused. A new option has to be added here
// before build_case_request_doc lets it through.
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

// Works out both targets whichever one rate_for names. The subtractions use unrounded absolute
// pressures; build_case_request_doc rounds the results.
RequestPressures request_pressures(const Motor& motor, const SimSummary& standard,
                                   const std::optional<PredictionSummary>& erosive) {
    RequestPressures p;
    const double ambient = motor.limits.ambient_pressure;
    // If one of the two peaks is NaN, larger passes it over and the other run's peak is used.
    p.peak = erosive ? larger(standard.peak_pressure, erosive->peak_pressure) : standard.peak_pressure;
    p.own_limit = motor.limits.max_pressure;
    // While a case rating is in force, max_pressure may hold that rating, so the user's own limit,
    // when one is kept, takes its place. An own limit that is zero, negative or not finite is
    // ignored.
    if (motor.case_limits && motor.case_limits->own_max_pressure) {
        const double own = *motor.case_limits->own_max_pressure;
        if (own > 0.0 && std::isfinite(own)) p.own_limit = own;
    }
    // The limit is the target only when it covers the peak, equality included. With a limit of
    // 5.0e6, a peak of 6.0e6 and an ambient of 101325, the peak takes over: 6000000 - 101325 =
    // 5898675 Pa gauge, written as 5898680.
    if (p.own_limit >= p.peak) {
        p.target_limit = p.own_limit - ambient;
        p.target_limit_basis = "Ketterly's pressure limit";
    } else {
        p.target_limit = p.peak - ambient;
        p.target_limit_basis = "the predicted peak, which is over Ketterly's pressure limit";
    }
    p.target_peak = p.peak - ambient;
    // Strictly greater: when both runs peak at the same pressure, the standard simulation is
    // named.
    p.target_peak_basis = erosive && erosive->peak_pressure > standard.peak_pressure
                              ? "the erosive prediction's peak"
                              : "the standard simulation's peak";
    return p;
}

std::string utc_now_stamp() { return utc_now_text() + "Z"; }

std::uint32_t case_request_seed(std::int64_t ticks_100ns, std::uint32_t pid) {
    // The remainder of a negative count is negative in C++ and would wrap to a large unsigned
    // number, so such a count leaves before the arithmetic.
    if (ticks_100ns < 0) return 0;
    // At most 9,999,999 ticks lie within a second, so the nanoseconds reach at most 999,999,900
    // and fit in 32 bits. 2,500,000 ticks give 250,000,000.
    const auto nanos = static_cast<std::uint32_t>((ticks_100ns % 10'000'000) * 100);
    return nanos ^ pid;
}

// Scans the stations for the earliest exposure and asks worst_liner_exposure for the longest, so
// the two may name different stations.
Json liner_exposure_summary(const LinerExposure& liner) {
    std::optional<double> first_t, first_z;
    for (size_t i = 0; i < liner.z.size(); ++i) {
        const auto t = uncovering_time(liner, i);
        // NaN must be dropped here: kept as the first time it would stay, because no later time
        // compares less than NaN.
        if (!t || std::isnan(*t)) continue;
        // Strictly less keeps the first of equal times: stations at z 0.1 and 0.2 both uncovered
        // at 1.5 s give a first_exposed_z of 0.1.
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
    // The pair holds the duration first and the station's z second.
    out["longest_exposed_s"] = worst ? rounded(worst->first) : Json(nullptr);
    out["longest_exposed_z"] = worst ? rounded(worst->second) : Json(nullptr);
    return out;
}

// The caller must pass runs made from this same motor, since the grain geometry and gas come from
// the motor while pressures, throat and thrust come from the runs.
Result<Json> build_case_request_doc(const Motor& motor, const std::optional<std::string>& design_file,
                                    const CaseLoadsInputs& runs, const Wants& wants, const RequestStamp& stamp) {
    if (auto refused = check_case_choices(wants)) return fail(*refused);
    // The id also names the loads file further down, so its form is checked before it is joined
    // into a path. Past this point motor.id can be dereferenced.
    if (!motor.id || !is_design_id(*motor.id))
        return fail("Save the design first: Wendle links the case to the design's id.");

    const SimSummary& standard = runs.simulation.summary;
    // Points into runs and is used only within this call; null means no prediction was run.
    const PredictionResult* erosive = runs.prediction ? &*runs.prediction : nullptr;
    const std::optional<PredictionSummary> erosive_summary =
        erosive ? std::optional<PredictionSummary>(erosive->summary) : std::nullopt;
    const RequestPressures p = request_pressures(motor, standard, erosive_summary);
    const bool by_limit = wants.rate_for == "limit";
    const double ambient = motor.limits.ambient_pressure;

    CaseRequestDocument doc;
    // Filled by position in the order id, name, revision, whereas CaseRef itself holds the
    // revision before the name.
    if (motor.case_ref) doc.case_link = Doc::Case{motor.case_ref->id, motor.case_ref->name, motor.case_ref->revision};

    const auto& grains = motor.grains;
    // All three stay 0 for a motor without grains. A NaN diameter is passed over in the search for
    // the largest.
    double grain_od = 0.0, stack = 0.0, volume = 0.0;
    for (const Grain& g : grains) {
        if (!std::isnan(g.od)) grain_od = std::max(grain_od, g.od);
        stack += g.length;
        volume += grain_propellant_volume(g);
    }
    const double throat_d = standard.throat_d;
    // initial_port_throat is the port area over the throat area. Turned back into a diameter, this
    // gives throat_d times the root of the ratio: 0.01 m and 4 give an aft port of 0.02 m.
    const double port_area = M_PI * (throat_d / 2.0) * (throat_d / 2.0) * standard.initial_port_throat;
    // The first grain is the head end, the last the aft end. The emptiness tests come first
    // because front and back must not be called on an empty vector. The members must stay in the
    // struct's order, as designated initializers require.
    doc.column = {
        .aft_face_burns = !grains.empty() && !grains.back().inhibit_bottom,
        .aft_port_d = round_sig6(std::sqrt(4.0 * port_area / M_PI)),
        .end_burner = first_section_has_no_core(grains),
        .grain_count = grains.size(),
        .grain_od = round_sig6(grain_od),
        .grains = grain_to_value(grains),
        .head_face_burns = !grains.empty() && !grains.front().inhibit_top,
        .propellant_mass = round_sig6(volume * motor.propellant.density),
        .stack_length = round_sig6(stack),
    };
    doc.created_utc = stamp.created;
    // from.app, like format and version, keeps the default set in the struct.
    doc.from.version = stamp.app_version;

    const Propellant& prop = motor.propellant;
    // The condensed fraction is given only when the propellant has gas data with a chamber state;
    // null otherwise, which a reader cannot mistake for a true 0.
    doc.gas = {
        .chamber_t = prop.chamber_t,
        .condensed_mass_fraction = prop.gas && prop.gas->chamber
                                       ? std::optional<double>(prop.gas->chamber->condensed_mass_fraction)
                                       : std::nullopt,
        .gamma = prop.gamma,
        .molar_mass = prop.molar_mass,
    };
    doc.id = stamp.id;
    // The prediction carries its own liner record; runs.liner belongs to the standard simulation.
    if (erosive) doc.liner.erosive = liner_exposure_summary(erosive->liner);
    doc.liner.standard = liner_exposure_summary(runs.liner);
    // A relative path, so the loads must be written under this same folder and name for a reader
    // to find them.
    doc.loads_file = std::string(exchange::kCaseLoads) + "/" + *motor.id + ".json";
    // Filled by position: content hash, file, id, name, revision. The first two are both optional
    // texts, so swapping them would still compile.
    doc.motor = {motor.content_sha256, design_file, *motor.id, motor.name, motor.revision};
    // These travel inside the document for its reader; a change to a unit or meaning described
    // here needs its note changed too.
    doc.notes = {
        "Pressures are absolute Pa except meop_target, which is gauge.",
        "throat_d is the throat the simulation used, after any sizing rule; the .kty file's nozzle.throat_d can "
        "differ when the throat is sized by Kn or pressure.",
        "div_half_angle null means Ketterly models an ideal (bell) exit.",
        "The burn's profiles are in loads_file, written with this request.",
    };

    const Nozzle& nz = motor.nozzle;
    // Ends as the widest of the starting throat and the end throats of the runs. larger drops NaN
    // but would keep an infinity, hence the isfinite tests. A start of 0.01 with ends of 0.0105
    // and 0.011 gives 0.011.
    double throat_end = throat_d;
    if (std::isfinite(standard.throat_d_end)) throat_end = larger(throat_end, standard.throat_d_end);
    if (erosive && std::isfinite(erosive->summary.throat_d_end))
        throat_end = larger(throat_end, erosive->summary.throat_d_end);
    // An angle that is zero, negative or not finite becomes null, which the notes define as an
    // ideal exit. The expansion ratio is the square of the diameter ratio, taken before rounding:
    // 0.03 m over 0.01 m gives 9.
    doc.nozzle = {
        .div_half_angle = nz.div_half_angle > 0.0 && std::isfinite(nz.div_half_angle)
                              ? std::optional<double>(nz.div_half_angle)
                              : std::nullopt,
        .efficiency = nz.efficiency,
        .exit_d = round_sig6(nz.exit_d),
        .expansion_ratio = round_sig6((nz.exit_d / throat_d) * (nz.exit_d / throat_d)),
        .sizing = mode_of(throat_sizing_to_value(nz.sizing)),
        .throat_d = round_sig6(throat_d),
        .throat_d_end = round_sig6(throat_end),
        .throat_erosion = mode_of(throat_erosion_to_value(nz.erosion)),
    };

    // Covers the steps of both runs; a NaN flow is passed over, and no steps at all leave 0.
    double peak_flow = 0.0;
    for (const SimStep& s : runs.simulation.steps) peak_flow = larger(peak_flow, s.mass_flow);
    if (erosive)
        for (const PredictionStep& s : erosive->steps) peak_flow = larger(peak_flow, s.mass_flow);
    // With a prediction, burn time, peak flow and peak thrust are the larger of the two runs and
    // the designation is the prediction's. Average thrust, isp and total impulse remain those of
    // the standard simulation.
    doc.performance = {
        .avg_thrust = round_sig6(standard.avg_thrust),
        .burn_time = round_sig6(erosive ? larger(standard.burn_time, erosive->summary.burn_time) : standard.burn_time),
        .designation = erosive ? erosive->summary.designation : standard.designation,
        .isp = round_sig6(standard.isp),
        .peak_mass_flow = round_sig6(peak_flow),
        .peak_thrust =
            round_sig6(erosive ? larger(standard.peak_thrust, erosive->summary.peak_thrust) : standard.peak_thrust),
        .total_impulse = round_sig6(standard.total_impulse),
    };

    // The targets are gauge already: the target pressure less the ambient.
    doc.pressure = {
        .ambient_pa = ambient,
        .erosive_method = erosive ? std::optional<std::string>(erosive->method) : std::nullopt,
        .limit = round_sig6(p.own_limit),
        .meop_target = round_sig6(by_limit ? p.target_limit : p.target_peak),
        .meop_target_basis = (by_limit ? p.target_limit_basis : p.target_peak_basis) + ", gauge",
        .peak_erosive = erosive ? std::optional<double>(round_sig6(erosive->summary.peak_pressure)) : std::nullopt,
        .peak_standard = round_sig6(standard.peak_pressure),
    };
    doc.wants = wants;
    // to_value turns the ordered record into plain Json, whose objects sort their keys, so the
    // order of the assignments above does not show in the text.
    return to_value(write_case_request_document(doc));
}

std::string case_request_text(const Json& document) { return to_pretty(document) + "\n"; }

}  // namespace ketterly
