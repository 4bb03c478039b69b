/*
 * Holds the table of burn-rate methods: the inputs a method needs, the rules for its constants,
 * the propellant classes it suits and what makes it count as characterized. The lists are
 * constexpr arrays built from a few shared helpers and gathered in registry, which the lookup
 * functions read and nothing changes. Some requirements hold only under a condition on a method
 * parameter; required_when_met decides those from the parameter set, and method_param_text infers
 * alpha_mode when the set does not state it.
 */
#include "eb/requirements.hpp"

#include <array>
#include <cmath>

namespace ketterly {
namespace {

using R = FieldRole;
using P = ProvenanceKind;

// The provenances that let the burn law count as met. A law taken from the literature is not among
// them and becomes a caveat.
constexpr std::array law_met{P::fitted, P::measured};
constexpr RequiredWhen alpha_computed{"alpha_mode", "computed"};
// The same condition as alpha_computed, in words. The two are passed together and have to be
// changed together.
constexpr std::string_view alpha_computed_words = "alpha_mode == 'computed'";

// Every method starts from the propellant's own law and its c*.
constexpr InputRequirement density{"rho_p", R::base};
constexpr InputRequirement burn_law{"burn_rate_law", R::base, std::nullopt, std::nullopt, law_met};
constexpr InputRequirement cstar{"cstar", R::base};

constexpr InputRequirement computed(std::string_view key) { return {key, R::computed_at_prediction}; }
constexpr InputRequirement property(std::string_view key) { return {key, R::propellant}; }
constexpr InputRequirement if_alpha_computed(std::string_view key, FieldRole role) {
    return {key, role, alpha_computed, alpha_computed_words};
}

// Conditional for M-LR, which needs the grain temperature only to compute alpha, and unconditional
// for M-MA, which passes no condition. The text names the sources in order, and 298.15 is the last
// resort.
constexpr InputRequirement initial_temperature(std::optional<RequiredWhen> when,
                                               std::optional<std::string_view> words) {
    return {"T_initial", R::run_condition, when, words, {}, "burn_rate_law.T_conditioning | 298.15", 298.15};
}

constexpr std::array srv_requires{density, burn_law, cstar, computed("P")};

// A set that supplies alpha leaves only the unconditional entries: density, the law, c* and the
// quantities computed at prediction.
constexpr std::array lr_requires{
    density,
    burn_law,
    cstar,
    if_alpha_computed("T_flame", R::propellant),
    if_alpha_computed("cp_gas", R::propellant),
    if_alpha_computed("mu_gas", R::propellant),
    if_alpha_computed("Pr", R::propellant),
    if_alpha_computed("T_surface", R::propellant),
    if_alpha_computed("c_solid", R::propellant),
    initial_temperature(alpha_computed, alpha_computed_words),
    computed("G"),
    computed("D_h"),
    computed("P"),
};

// particles, M_gas_kg_per_kmol and gamma are required by this method alone. lambda_gas is derived,
// so it is reported as blocked, not missing, when an input behind it is absent.
constexpr std::array kg_requires{
    density,
    burn_law,
    cstar,
    property("particles"),
    property("T_flame"),
    property("cp_gas"),
    property("mu_gas"),
    property("Pr"),
    property("M_gas_kg_per_kmol"),
    property("gamma"),
    property("T_surface"),
    property("c_solid"),
    InputRequirement{"lambda_gas", R::derived},
    computed("G"),
    computed("D_h"),
    computed("P"),
};

// Viscosity is the one gas property asked for, beside the Reynolds number that is computed at
// prediction.
constexpr std::array mp_requires{
    density, burn_law, cstar, property("mu_gas"), computed("G"), computed("D_h"), computed("P"), computed("Re"),
};

// The roughness is the only optional input here: left out, it is taken as 0.0 and its row is info,
// so it does not hold the method back.
constexpr std::array ma_requires{
    density,
    burn_law,
    cstar,
    property("T_flame"),
    property("cp_gas"),
    property("mu_gas"),
    property("Pr"),
    property("T_surface"),
    property("c_solid"),
    InputRequirement{"surface_roughness_m", R::propellant, std::nullopt, std::nullopt, {},
                     "0 (smooth: the paper's own default)", 0.0, true},
    initial_temperature(std::nullopt, std::nullopt),
    InputRequirement{"lambda_gas", R::derived},
    computed("G"),
    computed("D_h"),
    computed("P"),
    computed("Re"),
    computed("L_port"),
};

constexpr std::array tl_requires{density, burn_law, cstar, computed("G"), computed("P")};

using K = PolicyKind;

// The inputs alpha is computed from. Their order is the order in which the detail of the alpha row
// names them, so moving one changes that sentence.
constexpr std::array<std::string_view, 8> alpha_from{"cp_gas",    "mu_gas",    "Pr",      "T_flame",
                                                     "T_surface", "c_solid",   "T_initial", "rho_p"};

// beta works without a set, at 53, but a supplied value outside 20 to 200 makes its row missing.
// alpha has no default, and its condition is the opposite of alpha_computed: either the set gives
// alpha, or the properties are required.
constexpr std::array lr_policies{
    ConstantPolicy{"beta", K::literature_default, 53.0, true, std::pair{20.0, 200.0},
                   "the value given in the 1957 paper, as reported in secondary sources; not yet read from the paper "
                   "itself. The 20-200 plausibility band is Brennock's own sanity check, not a literature range"},
    ConstantPolicy{"alpha", K::computed_or_fitted, std::nullopt, true, std::nullopt,
                   "computed from the propellant's properties, or fitted together with beta from an erosive campaign",
                   alpha_from, RequiredWhen{"alpha_mode", "specified"}},
};

constexpr std::array kg_policies{
    ConstantPolicy{"king_constants", K::provisional, std::nullopt, false, std::nullopt,
                   "as defined by King's two published papers (1979, 1981), whose equations have not yet been taken "
                   "from them; until they are, the method computes nothing, and its input list is a provisional "
                   "reading"},
};

constexpr std::array mp_policies{
    ConstantPolicy{"g_th", K::universal, 35.0, false, std::nullopt,
                   "the correlation's published threshold; one value for every propellant. Overriding it departs from "
                   "the published correlation"},
    ConstantPolicy{"coef", K::universal, 0.023, false, std::nullopt, "the correlation's published coefficient"},
    ConstantPolicy{"exp", K::universal, 0.8, false, std::nullopt, "the correlation's published exponent"},
    ConstantPolicy{"re_ref", K::universal, 1000.0, false, std::nullopt, "the correlation's Reynolds reference"},
    ConstantPolicy{"re_exp", K::universal, -0.125, false, std::nullopt, "the correlation's Reynolds exponent"},
};

// A default of 0.45 goes with the kind none, so the kind alone does not tell whether a constant
// has a value.
constexpr std::array ma_policies{
    ConstantPolicy{"kappa", K::none, 0.45, false, std::pair{0.0, 1.0},
                   "the property-ratio exponent of Ma et al. (2020), taken from the paper's own text; whether the "
                   "factor should apply at all when the wall cools the gas is an open question"},
};

// Neither constant has a default, so without a fitted set both are missing and M-TL is not ready.
constexpr std::array tl_policies{
    ConstantPolicy{"G_th", K::fit_only, std::nullopt, true, std::pair{100.0, 5000.0},
                   "no published value exists; it comes only from fitting high-flux firings"},
    ConstantPolicy{"k_G", K::fit_only, std::nullopt, true, std::pair{0.0, 0.01}, "as G_th, from the same fit"},
};

constexpr std::array<std::string_view, 1> ap_only{"ap_composite"};

// The order here is the order in which methods are reported. An empty class list means no
// restriction. The size is written out, so adding a method means raising the 6 as well; raising it
// without an entry would leave a blank method at the end.
const std::array<MethodRequirements, 6> registry{{
    {"M-SRV", srv_requires, {}, {},
     "The base law applies to any propellant whose own law has been fitted. It is the control, not an erosive model: "
     "it predicts no erosion anywhere.",
     CharacterizedBy::validation, false},
    {"M-LR", lr_requires, lr_policies, ap_only,
     "Developed on AP composites. Calibrate before relying on it for another class. It has no threshold, so it "
     "predicts a little erosion at any G above zero, which is why the erosive flag never relies on it.",
     CharacterizedBy::calibration, false},
    {"M-KG", kg_requires, kg_policies, ap_only,
     "AP composites only: the model works from oxidizer particle size and flame geometry, which a KN-sugar "
     "propellant does not present in the same way.",
     CharacterizedBy::validation, true},
    {"M-MP", mp_requires, mp_policies, {},
     "Fitted across composites and double-base propellants. No class restriction has been read out of the paper, "
     "which is not the same as the correlation applying everywhere: check that this propellant and this flow fall "
     "inside the data it was fitted to.",
     CharacterizedBy::validation, false},
    {"M-MA", ma_requires, ma_policies, ap_only,
     "Developed on AP composites. It needs no calibration, but it is very sensitive to surface roughness and to the "
     "property-ratio exponent, so confirm it with one erosive test before trusting it.",
     CharacterizedBy::validation, false},
    {"M-TL", tl_requires, tl_policies, {},
     "Any propellant, by fitting. A set fitted to one propellant and motor does not transfer to another.",
     CharacterizedBy::calibration, false},
}};

}  // namespace

std::span<const MethodRequirements> requirement_registry() { return registry; }

// The match is exact, and an unknown code gives null, which callers have to rule out before
// dereferencing. The pointer refers to the static registry and stays valid while the program runs.
const MethodRequirements* requirements_for(std::string_view code) {
    for (const auto& r : registry)
        if (r.code == code) return &r;
    return nullptr;
}

// The match is case-sensitive, which matters because g_th and G_th are different constants. An
// unknown key serves as its own label and symbol; that result views the caller's characters, so
// they must outlive it.
ConstantName constant_name(std::string_view key) {
    struct Entry {
        std::string_view key;
        ConstantName name;
    };
    // An empty symbol marks a constant with none of its own; the readiness row then shows the key,
    // as with coef.
    static constexpr Entry names[] = {
        {"beta", {"Blowing constant", "β"}},
        {"alpha", {"Heat-transfer coefficient", "α"}},
        {"king_constants", {"King's model constants", ""}},
        {"g_th", {"Threshold of the corrected mass flux", "g_th"}},
        {"coef", {"Erosion coefficient", ""}},
        {"exp", {"Mass-flux exponent", ""}},
        {"re_ref", {"Reference Reynolds number", "Re_ref"}},
        {"re_exp", {"Reynolds exponent", ""}},
        {"kappa", {"Property-ratio exponent", "κ"}},
        {"G_th", {"Threshold mass flux", "G_th"}},
        {"k_G", {"Slope above the threshold", "k_G"}},
    };
    for (const auto& entry : names)
        if (entry.key == key) return entry.name;
    return {key, key};
}

// With no default label, a compiler can warn when a new kind is not handled. The return after the
// switch covers values outside the enumeration.
std::string_view policy_kind_text(PolicyKind kind) {
    switch (kind) {
        case PolicyKind::universal: return "universal";
        case PolicyKind::none: return "none";
        case PolicyKind::literature_default: return "literature_default";
        case PolicyKind::fit_only: return "fit_only";
        case PolicyKind::provisional: return "provisional";
        case PolicyKind::computed_or_fitted: return "computed_or_fitted";
    }
    return "none";
}

std::string_view characterized_by_text(CharacterizedBy by) {
    return by == CharacterizedBy::calibration ? "calibration" : "validation";
}

std::optional<std::string> method_param_text(const ParamValues* set, std::string_view param) {
    if (set) {
        if (auto it = set->texts.find(std::string(param)); it != set->texts.end()) return it->second;
    }
    if (param != "alpha_mode") return std::nullopt;
    if (set) {
        auto alpha = set->numbers.find("alpha");
        if (alpha != set->numbers.end() && std::isfinite(alpha->second)) return "specified";
    }
    return "computed";
}

// A parameter with no value does not meet the condition, so the requirement is dropped. A null set
// still meets alpha_computed, because the mode then reads "computed".
bool required_when_met(const RequiredWhen& condition, const ParamValues* set) {
    auto value = method_param_text(set, condition.param);
    return value && *value == condition.equals;
}

}  // namespace ketterly
