/*
 * Sizes a reference design for a propellant and a hardware profile: it derives the grain stack,
 * picks target pressures, finds a drillable throat for each, and runs the erosive methods on every
 * resulting nozzle. A request enters through size_reference_motor, which looks up the design and
 * fills in defaults before calling size_reference_design. Missing propellant data or too many
 * targets refuse the request outright; later problems become blockers or cautions on an instance
 * that is still returned. The highest ignition pressure over all nozzles and methods is then
 * compared with the case's allowable pressure.
 */
#include "reference/sizing.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "erosive/gather_inputs.hpp"
#include "erosive/ratio_error.hpp"
#include "json/write.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/erosive_set_json.hpp"
#include "propellant/gas_properties.hpp"
#include "reference/reference_geometry.hpp"
#include "support/text.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

namespace {

constexpr double pi = std::numbers::pi;

// A number in its shortest form, a whole one without a decimal point.
std::string shortest(double x) {
    std::string text = format_json_number(x);
    // Turns \"2.0\" into \"2\" and \"0.0\" into \"0\"; a text such as \"0.35\" is left alone.
    if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

void add_once(std::vector<std::string>& list, std::string text) {
    for (const auto& t : list)
        if (t == text) return;
    list.push_back(std::move(text));
}

// "M-TL could not be evaluated for this design: …", once per method: the aft
// ratio and the ignition estimate of one method mostly fail for one reason,
// which the user should read once.
struct MethodFailures {
    // The two lists grow together: texts[i] is the sentence for codes[i].
    std::vector<std::string> codes;
    std::vector<std::string> texts;

    static std::string sentence(const std::string& code, std::string_view why) {
        // The estimate's own texts start with the method's code, said already.
        const std::string prefix = code + ": ";
        // For code M-TL, a reason of \"M-TL: no data\" is cut to \"no data\", so the sentence
        // names the method once.
        if (why.starts_with(prefix)) why.remove_prefix(prefix.size());
        return with_full_stop(code + " could not be evaluated for this design: " + std::string(why));
    }
    // The first reason wins. Later failures of the same method are dropped even if their text
    // differs, at this nozzle or a later one.
    void add(const std::string& code, std::string_view why) {
        for (const auto& c : codes)
            if (c == code) return;
        codes.push_back(code);
        texts.push_back(sentence(code, why));
    }
};

// The a and n that passed the checks in sizing_law; the formulas below divide by a and by 1 - n.
struct Law {
    double a = 0.0;
    double n = 0.0;
};

Result<Law> sizing_law(const Propellant& propellant) {
    if (propellant.tabs.empty())
        return fail("This propellant has no burn-rate law, so no reference motor can be sized for it. Fit a and n "
                    "first (Help, Erosive Burning, Guide A).");
    // The first range alone gives the law for throat and pressure. The burn rate at the solved
    // pressure is looked up in all ranges.
    const BurnTab& tab = propellant.tabs.front();
    // A constant rate is tested before the general check so that it gets its own advice.
    if (tab.a > 0.0 && tab.n == 0.0)
        return fail("This propellant burns at a constant rate (n = 0), so its pressure does not follow from the "
                    "throat and a reference motor cannot be sized for a target pressure. Use a propellant with a "
                    "fitted a and n: Change… on the Propellant card.");
    // Written as a negated condition so that a NaN in a or n is refused as well. With n at 1 or
    // above, the exponent 1/(1 - n) used for the pressure would be infinite or negative.
    if (!(tab.a > 0.0 && tab.n > 0.0 && tab.n < 1.0))
        return fail("This propellant's burn-rate law (a = " + fixed_decimals(tab.a, 3) + ", n = " + shortest(tab.n) +
                    ") cannot size a motor: it needs a above zero and n between 0 and 1.");
    if (!(propellant.density > 0.0))
        return fail("This propellant has no density, so no grain mass or Kn can be worked out.");
    return Law{tab.a, tab.n};
}

// The throat rounded to a whole number of drill steps. A step that is a whole
// fraction of a metre (0.1 mm, 0.5 mm) divides rather than multiplies, so 139
// steps of 0.1 mm are 0.0139 m and not 0.013900000000000001.
double drilled(double raw, double inc) {
    // With a step of 0.1 mm, a raw throat of 13.914 mm is 139.14 steps and rounds to 139. A raw
    // value under half a step rounds to zero, which the caller turns into a blocker. The step must
    // be above zero, which the caller also sees to.
    const double steps = std::round(raw / inc);
    const double per_metre = std::round(1.0 / inc);
    // A step of 0.0001 gives 10000 per metre and takes the division. A step of 0.0003 rounds to
    // 3333 per metre, which multiplies back to 0.9999, so it takes the plain product.
    if (per_metre >= 1.0 && std::abs(per_metre * inc - 1.0) < 1e-12) return steps / per_metre;
    return steps * inc;
}

}  // namespace

// Puts one space between sentences and none at either end; an empty list gives an empty string.
std::string joined_sentences(const std::vector<std::string>& sentences) {
    std::string out;
    for (const auto& s : sentences) {
        if (!out.empty()) out += ' ';
        out += s;
    }
    return out;
}

// Aims at 4 MPa, moved to suit the propellant's fitted range. A range of 1 to 8 MPa leaves the
// centre at 4, so a base-rate design gets 2.5, 4 and 5.5 MPa and an erosive one gets 4 alone.
std::vector<double> default_target_pressures(const BurnTab& range, FiringPurpose purpose) {
    // A bound that is infinite, NaN or unusable is replaced, by 1 MPa below and 8 MPa above.
    const double lo = std::isfinite(range.min_pressure) && range.min_pressure > 0.0 ? range.min_pressure : 1e6;
    const double hi = std::isfinite(range.max_pressure) && range.max_pressure > lo ? range.max_pressure : 8e6;
    double centre = 4e6;
    if (centre < 1.25 * lo) centre = 1.25 * lo;
    // The upper limit is applied last and wins where the two conflict: for 6 to 10 MPa the centre
    // goes from 4 to 7.5 and then to 7.
    if (centre > 0.7 * hi) centre = 0.7 * hi;
    centre = std::round(centre / 5e5) * 5e5;
    // A range too narrow for the window (or for the 0.5 MPa step) still gets
    // a centre inside it.
    centre = std::clamp(centre, lo, hi);
    if (purpose == FiringPurpose::erosive_characterization) return {centre};
    // Clamping the outer targets can make them coincide with the centre: a range of 4 to 4.2 MPa
    // gives 4, 4 and 4.2.
    return {std::clamp(centre - 1.5e6, lo, hi), centre, std::clamp(centre + 1.5e6, lo, hi)};
}

// On a tie the earlier value stays, because the comparison is strict. An empty span gives no
// value, so a caller that dereferences the result must check the list first.
std::optional<double> nearest_value(std::span<const double> values, double x) {
    std::optional<double> best;
    for (double v : values)
        if (!best || std::abs(v - x) < std::abs(*best - x)) best = v;
    return best;
}

Result<double> sizing_cstar(const Propellant& propellant) {
    const double c = effective_cstar(propellant);
    // The negated test also refuses a NaN.
    if (!(c > 0.0))
        return fail("This propellant has no characteristic velocity, so Kn cannot be turned into a chamber pressure.");
    return c;
}

Result<ReferenceInstance> size_reference_design(const ReferenceDesign& design, const Propellant& propellant,
                                                const ModelInputs& inputs, const Hardware& hardware,
                                                const std::optional<std::vector<double>>& targets, UnitSystem units) {
    // Kept in a local so that the span passed on stays valid for the whole call.
    const auto models = computing_models();
    return size_reference_design(design, propellant, inputs, hardware, targets, models, units);
}

// The full sizing, with the methods passed in by the caller. The order of the steps shows in the
// result: hardware blockers come first, then those of the stack and throats, then those of the
// pressure check, and the nozzles' own last.
Result<ReferenceInstance> size_reference_design(const ReferenceDesign& design, const Propellant& propellant,
                                                const ModelInputs& inputs, const Hardware& hardware,
                                                const std::optional<std::vector<double>>& targets,
                                                std::span<const ErosiveModel* const> models, UnitSystem units) {
    auto law = sizing_law(propellant);
    if (!law) return std::move(law).take_error();
    auto cstar = sizing_cstar(propellant);
    if (!cstar) return std::move(cstar).take_error();
    const double a = law->a, n = law->n, rho = propellant.density, cstar_eff = *cstar;
    if (targets && targets->size() > kMaxTargets)
        return fail("A reference motor is sized for at most " + std::to_string(kMaxTargets) +
                    " target pressures, and this request asks for " + std::to_string(targets->size()) +
                    ". Ask for fewer.");

    const ReferenceGeometry g =
        reference_geometry(design.core_d_m, design.segments, hardware.grain_od_m, hardware.segment_gap_m);
    ReferenceInstance inst;
    inst.design_id = std::string(design.id);
    inst.purpose = design.purpose;
    inst.propellant = propellant.name;
    inst.hardware = hardware;
    inst.seg_len_m = g.seg_len;
    inst.segments = design.segments;
    inst.core_d_m = g.core_d;
    inst.grain_od_m = hardware.grain_od_m;
    inst.total_grain_len_m = g.total_len;
    // The end face is also the cross-section of the propellant, so face times length is the volume
    // of one segment. For three segments of 0.08225 m with a 0.0145 m core in a 0.05 m grain, at
    // 1800 kg/m³, this is about 0.80 kg.
    inst.grain_mass_kg = rho * design.segments * g.seg_len * g.face;
    inst.burn_area_m2 = g.ab;
    inst.burn_area_upstream_m2 = g.ab_up;
    for (auto tap : design.taps) inst.taps.emplace_back(tap);

    inst.blockers = hardware_blockers(hardware, units);
    if (g.total_len > hardware.max_grain_len_m)
        inst.blockers.push_back("The " + inst.design_id + " grain stack is " + length_words(g.total_len, 0, units) +
                                " long, and the hardware profile says the case takes " +
                                length_words(hardware.max_grain_len_m, 0, units) +
                                ". Either use a shorter case rule or raise the maximum length.");
    // An empty list means no mandrels were stated and gives no caution. Otherwise one within 0.2
    // mm of the core counts as a match. The list is known to hold a value here, so nearest_value
    // has a result to dereference.
    if (!hardware.mandrels_m.empty()) {
        bool have = false;
        for (double m : hardware.mandrels_m) have = have || std::abs(m - g.core_d) < 0.0002;
        if (!have)
            inst.cautions.push_back("This design wants a " + length_words(g.core_d, 1, units) +
                                    " core mandrel, which is not in the hardware profile's list. The nearest you "
                                    "have is " +
                                    length_words(*nearest_value(hardware.mandrels_m, g.core_d), 1, units) + ".");
    }

    // An empty list of targets is treated like a missing one. Taking the first range relies on
    // sizing_law having refused a propellant without any.
    const std::vector<double> chosen = targets && !targets->empty()
                                           ? *targets
                                           : default_target_pressures(propellant.tabs.front(), design.purpose);
    const double inc = hardware.drill_increment_m > 0.0 ? hardware.drill_increment_m : 0.0001;
    MethodFailures failures;
    std::vector<std::string> unsettled;
    // Zero stands for no ignition estimate so far, and the checks after the loop read it that way.
    double worst_p = 0.0;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const double target = chosen[i];
        // The steady-state balance solved for Kn. With a = 5e-5, n = 0.35, 1800 kg/m³ and 1500
        // m/s, a target of 4 MPa needs a Kn of about 144.9; a burning area of 0.02203 m² then asks
        // for a throat of about 13.91 mm.
        const double kn_t = std::pow(target, 1.0 - n) / (a * rho * cstar_eff);
        const double raw = std::sqrt(4.0 * g.ab / (pi * kn_t));
        const double dt = drilled(raw, inc);
        // A target of zero asks for an infinite throat: no drill makes that either.
        if (!(dt > 0.0) || !std::isfinite(dt)) {
            inst.blockers.push_back("No usable throat for a target of " + pressure_words(target, 2, units) + ".");
            continue;
        }
        ReferenceNozzle nz;
        // Numbered by the target's position, not by the nozzles kept: if the first of two targets
        // has no usable throat, the one remaining nozzle is N2.
        nz.id = "N" + std::to_string(i + 1);
        nz.target_pa = target;
        nz.throat_d_m = dt;
        nz.throat_raw_m = raw;
        const double at = pi / 4.0 * dt * dt;
        nz.kn = g.ab / at;
        // Kn and pressure are worked out again from the drilled throat, so they differ a little
        // from the target. In the example above, 13.9 mm gives a Kn of about 145.2 and about 4.01
        // MPa. Everything below uses these values.
        nz.p0_pa = std::pow(rho * nz.kn * a * cstar_eff, 1.0 / (1.0 - n));
        const double r0 = burn_rate_at(propellant.tabs, nz.p0_pa).value();
        nz.r0_mm_s = r0 * 1000.0;
        nz.g_aft = rho * r0 * g.ab_up / g.port_area;
        nz.ap_over_at = g.port_area / at;
        // Reaching the level exactly already counts, in step with the base-rate blocker and the
        // erosive caution below.
        nz.above_caution = nz.g_aft >= kCautionFlux;
        // The two purposes read the same figures in opposite ways: an erosive firing needs a high
        // mass flux and a tight port, a base-rate firing must avoid both.
        if (design.purpose == FiringPurpose::erosive_characterization) {
            // A 14.5 mm core over a 13.9 mm throat gives 1.09 and is blocked. From 1.1 up to 1.3,
            // and above 2.5, there is only a caution.
            if (nz.ap_over_at < 1.1)
                nz.blockers.push_back("Ap/At is " + fixed_decimals(nz.ap_over_at, 2) +
                                      ", below the hard floor of 1.1. The port is too small for the throat and the "
                                      "motor would choke in the core.");
            else if (nz.ap_over_at < 1.3 || nz.ap_over_at > 2.5)
                inst.cautions.push_back(inst.design_id + ": Ap/At is " + fixed_decimals(nz.ap_over_at, 2) +
                                        ", outside the 1.3 to 2.5 the design aims for. The mass flux will be higher "
                                        "or lower than intended.");
            if (nz.g_aft < kCautionFlux)
                inst.cautions.push_back(inst.design_id + ": the aft mass flux is only " + flux_words(nz.g_aft, 0, units) +
                                        ", below the " + flux_words(kCautionFlux, 0, units) +
                                        " caution level, so this firing may show no erosion to calibrate against.");
        } else {
            if (nz.ap_over_at < 4.0)
                nz.blockers.push_back("Ap/At is " + fixed_decimals(nz.ap_over_at, 2) +
                                      " and a base-rate motor needs at least 4, or the fit will contain erosive "
                                      "burning.");
            if (nz.g_aft >= kCautionFlux)
                nz.blockers.push_back("The aft mass flux is " + flux_words(nz.g_aft, 0, units) + ", at or above the " +
                                      flux_words(kCautionFlux, 0, units) +
                                      " caution level. A base-rate firing must stay below it.");
        }
        for (const ErosiveModel* model : models) {
            const std::string code(model->descriptor().code);
            const ErosiveSet* set = erosive_set_for(propellant, code);
            // A method without a set on this propellant runs with empty parameters.
            const ParamValues params = set ? split_erosive_params(*set) : ParamValues{};
            const RatioResult eps = model->erosive_ratio({inputs, params, nz.p0_pa, nz.g_aft, g.core_d, r0, g.total_len});
            if (eps) nz.eps_aft.emplace_back(code, *eps);
            else failures.add(code, ratio_error_words(eps.error(), model->descriptor()));
            // Runs even when the ratio above failed, since a method may manage one and not the
            // other. It gets the pressure and throat area of the drilled nozzle.
            IgnitionOutcome est = ignition_estimate(*model, propellant, inputs, g, nz.p0_pa, at, cstar_eff);
            if (auto* e = std::get_if<IgnitionEstimate>(&est)) {
                // The maximum runs over all nozzles and methods. On equal pressures the method
                // found first keeps its name. The pressure must be read before the estimate is
                // moved into the nozzle.
                if (e->p_ign_pa > worst_p) {
                    worst_p = e->p_ign_pa;
                    inst.worst_method = std::string(model->descriptor().name);
                }
                nz.ignition.push_back(std::move(*e));
            } else {
                const auto& f = std::get<IgnitionFailure>(est);
                // Kept apart from the failures because those hold one reason per method: an
                // earlier failed ratio would otherwise hide that the ignition did not settle.
                // Nozzles that give the same sentence share one entry.
                if (f.unsettled) add_once(unsettled, MethodFailures::sentence(code, f.text));
                failures.add(code, f.text);
            }
        }
        inst.nozzles.push_back(std::move(nz));
    }

    if (design.purpose == FiringPurpose::erosive_characterization && inst.nozzles.size() == 1)
        inst.cautions.push_back("One firing fixes a point, not a slope. Fire this design and the other erosive design "
                                "from the same batch: their aft mass fluxes differ by at least 1.3 times, which is "
                                "what a calibration needs.");
    const Hardware& h = hardware;
    // A rating of 10 MPa with a safety factor of 2 allows 5 MPa. A factor that is not above zero
    // gives an allowable pressure of 0, which keeps hardware_ok false.
    inst.allowable_pa = h.safety_factor > 0.0 ? h.case_rating_pa / h.safety_factor : 0.0;
    inst.worst_p_pa = worst_p;
    if (!(worst_p > 0.0)) {
        inst.blockers.push_back(
            "The hardware check could not run: no erosive method could be evaluated for this propellant, so there is "
            "no worst case to compare with the case rating. " +
            (failures.texts.empty() ? std::string("No method is registered.") : joined_sentences(failures.texts)));
    } else if (!failures.texts.empty()) {
        const size_t used = inst.nozzles.empty() ? 0 : inst.nozzles.front().ignition.size();
        inst.cautions.push_back("The hardware check used " + std::to_string(used) + " of " +
                                std::to_string(models.size()) + " methods. " + joined_sentences(failures.texts));
    }
    // Without the first condition, a profile with no usable allowable pressure would also be
    // reported as failing against a limit of 0.
    if (inst.allowable_pa > 0.0 && worst_p > inst.allowable_pa)
        // A smaller throat raises the pressure: the throat opens, as the core does.
        inst.blockers.push_back("Hardware check failed: " + inst.worst_method + " predicts " +
                                pressure_words(worst_p, 2, units) + " at ignition, above the " +
                                pressure_words(inst.allowable_pa, 2, units) + " allowable (" +
                                pressure_words(h.case_rating_pa, 1, units) +
                                " case rating divided by a safety factor of " + fixed_decimals(h.safety_factor, 2) +
                                "). Open the core, open the throat, or use a stronger case.");
    // The worst case is the highest estimate of the methods that settled; one
    // that did not might have been higher still.
    if (worst_p > 0.0)
        for (auto& text : unsettled) inst.blockers.push_back(std::move(text));
    // Equality passes, matching the strict comparison in the blocker above. This covers the
    // pressure comparison alone: an unsettled method or a stack that is too long adds a blocker
    // and leaves it true, so readiness has to be judged from the blockers.
    inst.hardware_ok = worst_p > 0.0 && inst.allowable_pa > 0.0 && inst.allowable_pa >= worst_p;
    // Copies each nozzle's blockers up with its id in front, as in \"N1: Ap/At is 1.09\", so the
    // instance's list is complete by itself. The nozzle keeps its own.
    for (const auto& nz : inst.nozzles)
        for (const auto& b : nz.blockers) inst.blockers.push_back(nz.id + ": " + b);
    // Added to every instance returned, so the list of cautions is not empty and this text closes
    // it.
    inst.cautions.push_back(
        "This is a research test motor. The hardware check ignores the axial pressure drop and the ignition "
        "transient, so it is a planning estimate and not a peak-pressure guarantee. It does not replace a "
        "pressure-rated case design, a proof test, or your club and range safety rules.");
    return inst;
}

// Without hardware in the request the placeholder profile is used. An unknown design is refused
// before any inputs are gathered.
Result<ReferenceInstance> size_reference_motor(const Propellant& propellant, const InstanceRequest& request,
                                               UnitSystem units) {
    auto design = reference_design_by_id(request.design);
    if (!design) return std::move(design).take_error();
    const Hardware hardware = request.hardware ? *request.hardware : placeholder_hardware();
    const GatheredInputs gathered = gather_method_inputs(propellant, request.run);
    return size_reference_design(**design, propellant, gathered.inputs, hardware, request.targets, units);
}

// The pointer leads into the instance's own list, so it is valid as long as the instance lives and
// its nozzles are not changed. An id whose target had no usable throat is refused here like an
// unknown one.
Result<const ReferenceNozzle*> instance_nozzle(const ReferenceInstance& instance, std::string_view id) {
    for (const auto& nz : instance.nozzles)
        if (nz.id == id) return &nz;
    return fail("This instance has no nozzle " + std::string(id) + ".");
}

}  // namespace ketterly
