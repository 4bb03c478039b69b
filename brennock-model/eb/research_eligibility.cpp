/*
 * Decides whether a propellant carries what a research model card asks for, and says in words what
 * is wrong where it does not. Each requirement of the card goes through row_check to a small check
 * function, whose result becomes one row; the failing rows then settle the availability. Missing
 * and invalid rows fail, while caveats and info are shown without blocking. Burn-law cautions and
 * a summary of the firings are added beside the rows and do not affect the verdict. The writers at
 * the end turn the result into JSON, and nothing here alters the propellant.
 */
#include "eb/research_eligibility.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eb/requirements.hpp"
#include "json/write.hpp"
#include "erosive/erosive_model.hpp"
#include "erosive/model_support.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/gas_properties.hpp"
#include "support/text.hpp"

namespace ketterly {
namespace {

using erosive_detail::plain_decimal;
using erosive_detail::positive_finite;

// The outcome of one check before it is tied to a row. The default is satisfied with no message,
// which is why a check that finds nothing wrong ends in `return {}`.
struct Check {
    CheckKind kind = CheckKind::satisfied;
    std::string message;
};

// Missing means the value was never supplied; invalid means something is there but cannot be used.
// Both fail the assessment, but they ask the user for different things.
Check missing(std::string message) { return {CheckKind::missing, std::move(message)}; }
Check invalid(std::string message) { return {CheckKind::invalid, std::move(message)}; }

// Fixed-point text with rounding, so 99.96 at one decimal reads 100.0. snprintf never writes past
// the buffer: an enormous value is cut at 63 characters.
std::string with_decimals(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// ---- characterization ---------------------------------------------------------

Check burn_law_check(const Propellant& p) {
    // Every tab has to be usable, so one bad tab fails the whole law. n need only be finite, which
    // lets zero and negative values through.
    if (p.tabs.empty()) return missing("No burn law. Fit one from firings on Ombrant's Burn Rate page.");
    for (const BurnTab& tab : p.tabs)
        if (!positive_finite(tab.a) || !std::isfinite(tab.n))
            return invalid("The burn law has an a or n that is not a usable number.");
    return {};
}

// The three chamber-gas inputs share how an absent record or station reads.
template <class Usable>
Check gas_check(const Propellant& p, Usable usable) {
    // The order matters: the record and then its chamber station must be known to exist before
    // `usable` is handed the station. Absence at either level is missing, while a station that
    // `usable` rejects is invalid.
    if (!p.gas)
        return missing(
            "Required thermophysical properties unavailable: this propellant has no gas transport properties. "
            "Ombrant 0.42.0 and later export them; publish the propellant again from Ombrant and reload it.");
    if (!p.gas->chamber)
        return missing("Required thermophysical properties unavailable: Ombrant sent no chamber values for this "
                       "propellant.");
    if (!usable(*p.gas->chamber)) return invalid("A chamber gas property is not a usable number.");
    return {};
}

// One unusable value among the four is enough to fail the row.
bool transport_usable(const GasStation& s) {
    return positive_finite(s.cp) && positive_finite(s.viscosity) && positive_finite(s.conductivity) &&
           positive_finite(s.prandtl);
}

// The condensed fraction may be 0 but must stay below 1, because at 1.0 there would be no gas left
// for a gas molar mass to describe. So 0.0 and 0.35 pass, and 1.0 and -0.1 do not.
bool composition_usable(const GasStation& s) {
    const double f = s.condensed_mass_fraction;
    return positive_finite(s.gas_molar_mass) && std::isfinite(f) && f >= 0.0 && f < 1.0;
}

// Deliberately narrower than transport_usable, for a model that takes nothing but viscosity from
// the gas record.
bool viscosity_usable(const GasStation& s) { return positive_finite(s.viscosity); }

// None when the composition can be read; else the row every composition input gets.
std::optional<Check> composition_problem(const Propellant& p) {
    // Run first by the particle-size, binder and bonding-agent checks, which dereference
    // p.composition as soon as this returns none. An unfamiliar basis is refused before any
    // ingredient is read.
    if (!p.composition)
        return missing("This propellant carries no composition. Ombrant 0.43.0 and later export it; publish the "
                       "propellant again from Ombrant and reload it.");
    if (p.composition->basis != "mass_percent")
        return invalid("The composition is given as \"" + p.composition->basis +
                       "\", which Ketterly does not understand; update Ketterly.");
    return std::nullopt;
}

// Matches the full name anywhere in the ingredient's name, whatever its case, so "Ammonium
// Perchlorate, 200 micron" counts and a bare "AP" does not. Letters are raised by hand for a to z
// alone, which leaves the result independent of the locale and other bytes untouched.
bool is_ammonium_perchlorate(const CompIngredient& line) {
    std::string upper(line.name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper.find("AMMONIUM PERCHLORATE") != std::string::npos;
}

// The first failing test of one AP line; each test goes over every grade
// before the next one starts.
std::optional<Check> ap_line_problem(const CompIngredient& line, const std::string& for_line) {
    // `for_line` is empty or the ingredient's name in brackets with a leading space, so it can be
    // appended directly after the quoted label.
    auto fraction = [&](const GradeFraction& g) { return "\"" + g.label + "\"" + for_line; };
    if (line.grades.empty())
        return missing("AP particle-size distribution missing" + for_line +
                       ". Split the AP into its grades on Ombrant's Batch Sheet, or list each grade as its own "
                       "ingredient.");
    // Comes before the sum so that a negative or non-finite percentage is reported by its own
    // label instead of as a wrong total.
    for (const GradeFraction& g : line.grades)
        if (!positive_finite(g.percent)) return invalid("AP size fraction " + fraction(g) + " has no usable percentage.");
    double sum = 0.0;
    for (const GradeFraction& g : line.grades) sum += g.percent;
    // The total may be off by half a point either way, so 99.5 and 100.5 pass and 99.4 fails. An
    // absent grades_complete counts as false and fails the line whatever the sum is.
    if (!line.grades_complete.value_or(false) || std::abs(sum - 100.0) > 0.5)
        return invalid("AP size fractions do not total 100%" + for_line + " (they total " + with_decimals(sum, 1) +
                       "%).");
    // A basis of unrecorded fails even when a number is present, since nothing says where that
    // number came from.
    for (const GradeFraction& g : line.grades)
        if (!(g.microns && positive_finite(*g.microns)) || g.size_basis == SizeBasis::unrecorded)
            return missing("AP size fraction " + fraction(g) + " has no particle size recorded.");
    // Reached with a usable size in hand, yet refused: a size parsed from a label is not accepted
    // as a measurement.
    for (const GradeFraction& g : line.grades)
        if (g.size_basis == SizeBasis::inferred)
            return invalid("The size of AP fraction " + fraction(g) +
                           " was read from its free-text label, so it is a guess at what was meant. Type the size in "
                           "Ombrant, or use a library grade entry.");
    // Tested last, so a fraction with an unknown basis and no size is reported as having no size.
    for (const GradeFraction& g : line.grades)
        if (g.size_basis == SizeBasis::unknown)
            return invalid("The size of AP fraction " + fraction(g) +
                           " has a basis Ketterly does not recognise; update Ketterly.");
    return std::nullopt;
}

// Every AP line must pass by itself. The percentages are totalled per line, so two AP ingredients
// each need grades adding up to 100; they are not pooled.
Check ap_size_check(const Propellant& p) {
    if (auto problem = composition_problem(p)) return *problem;
    std::vector<const CompIngredient*> lines;
    for (const CompIngredient& line : p.composition->ingredients)
        if (is_ammonium_perchlorate(line)) lines.push_back(&line);
    // Invalid rather than missing, because no further data would help: the model does not apply to
    // this propellant.
    if (lines.empty())
        return invalid("This propellant has no ammonium perchlorate, and this model is for AP composite propellants.");
    // Stops at the first line with a problem, so fixing one may reveal another on the next
    // assessment. The ingredient's name is added only when there are several AP lines to tell
    // apart.
    for (const CompIngredient* line : lines)
        if (auto problem = ap_line_problem(*line, lines.size() > 1 ? " (" + line->name + ")" : std::string()))
            return *problem;
    return {};
}

// Three steps of certainty: no binder record and a blank name are missing, while a name that
// nobody confirmed is invalid even though it may be right.
Check binder_check(const Propellant& p) {
    if (auto problem = composition_problem(p)) return *problem;
    const auto& binder = p.composition->binder;
    if (!binder) return missing("Binder identity unknown: name the binder on Ombrant's curative calculator.");
    if (is_blank(binder->ingredient)) return missing("Binder identity unknown.");
    if (!binder->confirmed)
        return invalid("The binder, " + binder->ingredient +
                       ", was picked by Ombrant as the one ingredient classed as a binder; nobody confirmed it. Name "
                       "it on Ombrant's curative calculator.");
    return {};
}

Check bonding_agent_check(const Propellant& p) {
    if (auto problem = composition_problem(p)) return *problem;
    // What counts is that somebody recorded an answer, so `none` satisfies the row as fully as
    // `present` does. `unknown` leaves the switch for the message below, which also catches a
    // value outside the enum.
    switch (p.composition->bonding_agent.status) {
        case BondingStatus::present:
        case BondingStatus::none: return {};
        case BondingStatus::unrecorded:
            return missing("Bonding-agent status unknown: nobody recorded whether there is one. In Ombrant, list the "
                           "bonding agent, or tick that there is none.");
        case BondingStatus::unknown: break;
    }
    return invalid("The bonding-agent status has a value Ketterly does not recognise; update Ketterly.");
}

// ---- the model's own inputs ---------------------------------------------------

bool property_positive(const Propellant& p, std::string_view key) {
    // An absent property and one that is zero, negative or not finite both give false, so the rows
    // built on this report either case as not recorded.
    auto value = propellant_property(p, key);
    return value && positive_finite(*value);
}

// Always a caveat and so never a failure: this row cannot keep a prediction from running.
Check grain_temperature_check(const Propellant& p) {
    const GrainTemperature t = grain_temperature_at_firing(p);
    // Worded the same whether the temperature came from the record or the
    // default: either way it stands in for the run's own condition.
    return {CheckKind::caveat, "Grain temperature at firing defaulted to " + with_decimals(t.kelvin, 2) +
                                   " K. It is a run condition, not a propellant property: set it on this prediction, "
                                   "or record it per test in Tamsel."};
}

// Sends each input to its check. `code` matters to the model_constants case alone; the other cases
// read just the propellant.
Check row_check(ResearchInput input, const std::optional<std::string_view>& code, const Propellant& p) {
    using I = ResearchInput;
    switch (input) {
        case I::burn_law: return burn_law_check(p);
        // A density of zero or below reads as missing, not invalid, and the flame temperature
        // below is treated the same way.
        case I::density: return positive_finite(p.density) ? Check{} : missing("No propellant density.");
        case I::flame_temperature: return positive_finite(p.chamber_t) ? Check{} : missing("No flame temperature.");
        case I::gas_transport: return gas_check(p, transport_usable);
        case I::gas_composition: return gas_check(p, composition_usable);
        case I::gas_viscosity: return gas_check(p, viscosity_usable);
        case I::ap_size_distribution: return ap_size_check(p);
        case I::binder_identity: return binder_check(p);
        case I::bonding_agent_status: return bonding_agent_check(p);
        // The class default of 1000 K in the message is advice to the reader. It is not
        // substituted here, so the row stays missing until a value is recorded.
        case I::surface_temperature:
            if (property_positive(p, "T_surface")) return {};
            return missing(
                "Burning-surface temperature not recorded. Enter it in Ombrant under Erosive Burning, Solid thermal "
                "properties, with where the value came from; or enter it here as an override for this prediction. "
                "The AP-composite class default is about 1000 K.");
        case I::solid_specific_heat:
            if (property_positive(p, "c_solid")) return {};
            return missing(
                "Solid propellant specific heat not recorded. Enter it in Ombrant under Erosive Burning, Solid "
                "thermal properties, or let Ombrant estimate it from the ingredients; or enter it here as an "
                "override for this prediction.");
        case I::initial_grain_temperature: return grain_temperature_check(p);
        // Goes through the public model_constants_row, so the row inside an assessment and the
        // same row asked for by itself cannot drift apart in wording.
        case I::model_constants: {
            EligibilityRow row = model_constants_row(code, p);
            return {row.kind, std::move(row.message)};
        }
        case I::requirements_documented:
            return {CheckKind::info,
                    "This model's requirement list is published in Ketterly's method registry, and is a provisional "
                    "reading of what such a model needs rather than of the paper itself."};
    }
    // A new ResearchInput needs its own case above; without one it would arrive here and read as
    // satisfied.
    return {};
}

// ---- constants ----------------------------------------------------------------

bool constant_set(const ErosiveSet* set, std::string_view name) {
    // Answers false for no set, parameters that are not an object, an absent name, a value stored
    // as text and a number that is not finite. is_number has to come before get<double>, which
    // throws on a value of another type.
    if (!set || !set->params.is_object()) return false;
    auto it = set->params.find(std::string(name));
    return it != set->params.end() && it->is_number() && std::isfinite(it->get<double>());
}

// Puts the separator between the parts only; one part comes back unchanged and no parts give an
// empty string.
std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += between;
        out += parts[i];
    }
    return out;
}

// Sorts the method's constants into gaps and remarks, then reports the most serious finding alone:
// an unset fit-only constant is missing, otherwise any remark makes a caveat, otherwise the row is
// info. Remarks collected beside a gap are dropped, since the gap has to be closed first.
Check constants_check(std::string_view code, const Propellant& p) {
    const MethodRequirements* requirements = requirements_for(code);
    // Info does not fail a row, so a code without a requirement record leaves the availability
    // untouched.
    if (!requirements)
        return {CheckKind::info, std::string(code) + " is not in the method registry, so its constants cannot be checked."};
    const ErosiveSet* set = nullptr;
    // The first set for the method is used and later ones for the same method are ignored. With no
    // match `set` stays null, and every constant then counts as not given.
    for (const ErosiveSet& s : p.erosive_sets)
        if (s.method == code) {
            set = &s;
            break;
        }

    std::vector<std::string> notes, unset;
    bool provisional = false;
    for (const ConstantPolicy& policy : requirements->constant_policies) {
        const std::string name(policy.key);
        const bool given = constant_set(set, policy.key);
        switch (policy.policy) {
            // A value supplied by the propellant's set silences the remark; otherwise the constant
            // runs at its default and the row says so.
            case PolicyKind::literature_default:
                if (!given)
                    notes.push_back(name + " is at its published default of " +
                                    (policy.default_value ? plain_decimal(*policy.default_value) : std::string()) +
                                    ", which is not calibrated for this propellant");
                break;
            case PolicyKind::fit_only:
                // `set` can be dereferenced in the second branch because `given` is true only when
                // a set exists.
                if (!given) unset.push_back(name);
                // A set with its calibration record was fitted, not entered.
                else if (!set->calibration)
                    notes.push_back(name + " was entered without a calibration record behind it");
                break;
            case PolicyKind::provisional: provisional = true; break;
            case PolicyKind::universal:
            case PolicyKind::none:
            case PolicyKind::computed_or_fitted: break;
        }
    }
    const std::string code_text(code);
    if (!unset.empty()) {
        // Switches noun, verb and pronoun together: one unset constant gives "value ... comes ...
        // fit it", two give "values ... come ... fit them".
        const bool several = unset.size() > 1;
        return missing(code_text + " has no published value" + (several ? "s" : "") + ": " + english_list(unset) +
                       (several ? " come" : " comes") +
                       " only from fitting erosive firings. Plan an erosive campaign (Help, Erosive Burning, Guide B) "
                       "and Ketterly will fit " +
                       (several ? "them" : "it") + " from the traces.");
    }
    if (!notes.empty()) return {CheckKind::caveat, joined(notes, "; ") + ". The prediction runs and says so."};
    // Either a provisional constant or a provisional method is enough to withhold the statement
    // that the constants are published.
    if (!provisional && !requirements->provisional)
        return {CheckKind::info,
                code_text + " needs nothing calibrated for this propellant: its constants are published with the method."};
    return {CheckKind::info, code_text +
                                 " is provisional: its form has not been checked against its source, so its constants "
                                 "are a provisional reading and Ketterly computes nothing for it. There is nothing "
                                 "for you to supply."};
}

// ---- after the rows -----------------------------------------------------------

bool fails(CheckKind kind) { return kind == CheckKind::missing || kind == CheckKind::invalid; }

// The first caution is general and goes to any propellant with a burn law, whatever its firings
// show. Without a law there is nothing to caution about, and the burn_law row already reports the
// gap. Cautions never change the availability.
std::vector<std::string> burn_law_cautions(const Propellant& p) {
    std::vector<std::string> out;
    if (p.tabs.empty()) return out;
    out.emplace_back(
        "The burn law was fitted from firings without separating any erosive burning in them. A burn law is meant to "
        "describe the propellant with nothing flowing over it, and a firing with crossflow is not a measurement of "
        "that, so check the mass flux of the firings it came from. It does not make the law absorb the erosion: burn "
        "time is set by the slowest station, and erosion spends the aft web first, so the head end runs on at very "
        "nearly the non-erosive rate and the measured rate comes back slightly LOW rather than high. What is inflated "
        "is the measured pressure, which moves each point rightward on the log-log plot and biases the law a little "
        "downward.");
    // Needs an exact match, so any other provenance text adds no second caution.
    if (p.provenance && p.provenance->burn_law == "estimated_from_kn")
        out.emplace_back(
            "The firing pressures behind the burn law were estimated from Kn and a c* efficiency, not measured: a "
            "weaker basis for an erosive correction.");
    return out;
}

// Every firing is counted, but the flux range comes from those with a finite mass flux. Three
// firings with fluxes of 900, none and 1400 give firings 3, firings_with_flux 2, min_flux 900 and
// max_flux 1400.
EligibilityFit firing_evidence(const Propellant& p) {
    EligibilityFit fit;
    fit.firings = p.tests.size();
    for (const BurnTest& test : p.tests) {
        if (!test.mass_flux || !std::isfinite(*test.mass_flux)) continue;
        const double flux = *test.mass_flux;
        ++fit.firings_with_flux;
        // The first usable flux sets both ends of the range. With none, both stay unset, which
        // keeps "no data" distinct from a flux of zero.
        fit.min_flux = fit.min_flux ? std::min(*fit.min_flux, flux) : flux;
        fit.max_flux = fit.max_flux ? std::max(*fit.max_flux, flux) : flux;
    }
    if (p.provenance && !p.provenance->burn_law.empty()) fit.burn_law = p.provenance->burn_law;
    return fit;
}

}  // namespace

// Tries the propellant's own T_initial, then the conditioning temperature of its active burn-rate
// law, then the default held by GrainTemperature. The `true` marks a value taken from the
// propellant's records. An unusable T_initial, such as 0, is passed over like an absent one.
GrainTemperature grain_temperature_at_firing(const Propellant& p) {
    if (auto recorded = propellant_property(p, "T_initial"); recorded && positive_finite(*recorded))
        return {*recorded, true};
    for (const BurnRateLaw& law : p.burn_rate_laws) {
        if (!law.active) continue;
        if (law.T_conditioning_K && positive_finite(*law.T_conditioning_K)) return {*law.T_conditioning_K, true};
        // Only the first active law is consulted. If it has no usable temperature the default
        // applies, even when a later active law has one.
        break;
    }
    return {};
}

EligibilityRow model_constants_row(std::optional<std::string_view> code, const Propellant& propellant) {
    // Characterization is false, so unset constants count as a gap in the model's inputs. The info
    // kind and empty message are placeholders that the check below overwrites.
    EligibilityRow row{ResearchInput::model_constants, RequirementBasis::published, false,
                       research_input_label(ResearchInput::model_constants), CheckKind::info, {}};
    Check check = code ? constants_check(*code, propellant)
                       : Check{CheckKind::info, "No method selected, so there are no constants to check."};
    row.kind = check.kind;
    row.message = std::move(check.message);
    return row;
}

Eligibility assess_research_eligibility(const ResearchModelCard& card, const Propellant& propellant) {
    Eligibility out;
    out.model = card.id;
    // Kept apart because the verdict depends on which group a failure falls in, not on how many
    // rows fail.
    bool characterization_fails = false, other_fails = false;
    for (const CardRequirement& requirement : card.requirements) {
        Check check = row_check(requirement.input, card.code, propellant);
        EligibilityRow row{requirement.input, requirement.basis, is_characterization(requirement.input),
                           research_input_label(requirement.input), check.kind, std::move(check.message)};
        // The conditional picks which of the two flags to set. A caveat or info row sets neither.
        if (fails(row.kind)) (row.characterization ? characterization_fails : other_fails) = true;
        out.checks.push_back(std::move(row));
    }
    // Characterization takes precedence. With both density and surface temperature missing the
    // answer is characterization_missing; once the density is supplied it becomes
    // model_inputs_missing.
    out.availability = characterization_fails ? Availability::characterization_missing
                       : other_fails          ? Availability::model_inputs_missing
                                              : Availability::inputs_complete;
    out.cautions = burn_law_cautions(propellant);
    out.fit = firing_evidence(propellant);
    const ErosiveModel* model = card.code ? model_by_code(*card.code) : nullptr;
    // Complete inputs are not enough: the card must name a registered method and that method must
    // compute. King therefore stays false even when every row passes, because its method computes
    // nothing.
    out.can_compute =
        model && model->descriptor().computes && out.availability == Availability::inputs_complete;
    return out;
}

// These words go into the JSON, so changing one changes what the page receives. There is no
// default case; the final return covers a value outside the enum.
std::string_view check_kind_word(CheckKind kind) {
    switch (kind) {
        case CheckKind::satisfied: return "satisfied";
        case CheckKind::missing: return "missing";
        case CheckKind::invalid: return "invalid";
        case CheckKind::caveat: return "caveat";
        case CheckKind::info: return "info";
    }
    return "info";
}

std::string_view availability_word(Availability availability) {
    switch (availability) {
        case Availability::characterization_missing: return "characterization_missing";
        case Availability::model_inputs_missing: return "model_inputs_missing";
        case Availability::inputs_complete: return "inputs_complete";
    }
    return "inputs_complete";
}

OrderedJson write_eligibility_row(const EligibilityRow& row) {
    OrderedJson status = OrderedJson::object();
    status["kind"] = check_kind_word(row.kind);
    // A satisfied row has no message member at all, so a reader must look at `kind` before asking
    // for it.
    if (row.kind != CheckKind::satisfied) status["message"] = row.message;
    OrderedJson out = OrderedJson::object();
    out["input"] = research_input_word(row.input);
    out["basis"] = requirement_basis_word(row.basis);
    out["characterization"] = row.characterization;
    out["label"] = row.label;
    out["status"] = std::move(status);
    return out;
}

// Member order follows the assignments, as in the card writer. The rows keep the order of the
// card's requirements, and an empty list of rows is written as [].
OrderedJson write_eligibility(const Eligibility& e) {
    OrderedJson checks = OrderedJson::array();
    for (const EligibilityRow& row : e.checks) checks.push_back(write_eligibility_row(row));
    OrderedJson fit = OrderedJson::object();
    fit["firings"] = e.fit.firings;
    fit["firings_with_flux"] = e.fit.firings_with_flux;
    // The three optional values go through or_null so that their keys are still written when no
    // firing has a flux or no provenance is recorded.
    fit["min_flux"] = or_null(e.fit.min_flux);
    fit["max_flux"] = or_null(e.fit.max_flux);
    fit["burn_law"] = or_null(e.fit.burn_law);

    OrderedJson out = OrderedJson::object();
    out["model"] = e.model;
    out["availability"] = availability_word(e.availability);
    out["checks"] = std::move(checks);
    out["cautions"] = e.cautions;
    out["fit"] = std::move(fit);
    out["can_compute"] = e.can_compute;
    return out;
}

}  // namespace ketterly
