/*
 * Holds the static descriptions of six erosive-burning methods and hands them out by reference.
 * For a method, small constant arrays of variables, constants, inputs and parameters are built
 * first, and its descriptor then refers to them through spans and string views. Nothing is copied,
 * so those arrays and texts must live as long as the program. The numbers here describe the models
 * but do not drive the Lenoir-Robillard and Ma solvers, which have fallback values of their own in
 * code; a changed default has to be changed in both places. param_default is the one lookup, by
 * parameter name.
 */
#include "erosive/method_descriptor.hpp"

#include <array>

namespace ketterly {
namespace {

using P = InputProvenance;

// The default state: not acceptable and an empty formula. Inputs marked with it have to be
// measured or otherwise known.
constexpr InputEstimate not_acceptable{};
// Stores a view and not a copy, so pass a literal or one of the constants below, never a temporary
// string.
constexpr InputEstimate acceptable(std::string_view formula) { return {true, formula}; }

// Shared by the four methods that need mu_gas, so a change of wording shows in all of them. As a
// check on the correlation, M_gas = 25 and T_flame = 3000 give 1.184e-7 * 5 * 122, about 7.2e-5 Pa
// s.
constexpr std::string_view viscosity_rule =
    "Ombrant's CEA mixture-rule calculation from NASA transport data (provenance `estimated` there means partly "
    "extrapolated, not a correlation); failing that, mu_gas ~ 1.184e-7 * M_gas^0.5 * T_flame^0.6 (the correlation "
    "is from an appendix of the design notes; confirm the textbook edition it is taken from before citing it)";
// For gamma_gas = 1.2 the Eucken form gives 4.8 / 5.8, about 0.83.
constexpr std::string_view prandtl_rule =
    "Ombrant's CEA mixture-rule calculation; failing that, Pr ~ 4 * gamma_gas / (9 * gamma_gas - 5) (Eucken)";
// This rule and the next serve M-LR and M-MA; M-KG words its own estimates for the same two
// inputs.
constexpr std::string_view surface_rule = "literature value for the propellant class; few can measure it";
constexpr std::string_view solid_heat_rule =
    "mass-weighted from the ingredients, or a literature value for the propellant class";

// Every method starts from the propellant's own burn law and its c*.
constexpr std::array<RequiredInput, 5> common_inputs{{
    {"a_mm_s", "mm/s", not_acceptable},
    {"n", "-", not_acceptable},
    {"p_ref_Pa", "Pa", not_acceptable},
    {"rho_p", "kg/m3", not_acceptable},
    {"cstar", "m/s", not_acceptable},
}};

// Puts the five common inputs ahead of a method's own, at compile time. The 5 is written out in
// the size, the first loop and the offset, so it has to follow any change in the length of
// common_inputs. M-LR's seven own inputs give twelve entries, its cp_gas landing at index 5.
// Nothing removes duplicates, so a method must not list a common key again.
template <size_t N>
constexpr std::array<RequiredInput, N + 5> with_common(const std::array<RequiredInput, N>& own) {
    std::array<RequiredInput, N + 5> out{};
    for (size_t i = 0; i < 5; ++i) out[i] = common_inputs[i];
    for (size_t i = 0; i < N; ++i) out[5 + i] = own[i];
    return out;
}

// These shared entries carry the symbols used in the equations, such as mu and T_f. They are
// separate from the keys of the required inputs, such as mu_gas and T_flame, which are the names
// that gathering records values under.
constexpr MethodVariable mass_flux_variable{"G", "Total mass flux through the port", "kg/(m2 s)"};
constexpr MethodVariable hydraulic_diameter_variable{"D_h", "Port hydraulic diameter", "m"};
constexpr MethodVariable density_variable{"rho_p", "Propellant density as cast", "kg/m3"};
constexpr MethodVariable gas_heat_variable{"c_p", "Gas specific heat at chamber conditions", "J/(kg K)"};
constexpr MethodVariable viscosity_variable{"mu", "Gas viscosity", "Pa s"};
constexpr MethodVariable prandtl_variable{"Pr", "Gas Prandtl number", "-"};
constexpr MethodVariable flame_variable{"T_f", "Flame temperature", "K"};
constexpr MethodVariable surface_variable{"T_s", "Burning-surface temperature", "K"};
// The initial temperature T_i has no shared entry because M-LR and M-MA describe it in different
// words.
constexpr MethodVariable solid_heat_variable{"c_s", "Solid propellant specific heat", "J/(kg K)"};

// Referred to by M-LR, M-KG and M-MA. The other three leave the list empty, which means no
// restriction rather than no suitable class.
constexpr std::array<std::string_view, 1> ap_only{"ap_composite"};

// ---- M-SRV -------------------------------------------------------------------

constexpr std::array srv_variables{
    MethodVariable{"a", "Burn-rate coefficient at the reference pressure", "mm/s"},
    MethodVariable{"n", "Pressure exponent", "-"},
    MethodVariable{"p_ref", "Reference pressure the coefficient is quoted at", "Pa"},
    MethodVariable{"P", "Local static pressure", "Pa"},
};
// With no inputs of its own, the result is just the five common ones.
constexpr auto srv_inputs = with_common(std::array<RequiredInput, 0>{});

// Designated initializers must follow the order in which MethodDescriptor declares its members,
// and those left out keep their defaults. None of the six descriptors names mass_flux_convention
// or a numeric validity range, so all of them use the total flux and publish no range. The long
// texts are adjacent literals joined by the compiler, so the space at the end of a piece is needed
// to keep words apart.
const MethodDescriptor srv{
    .code = "M-SRV",
    .version = "1",
    .name = "Saint-Robert/Vieille (no erosive model)",
    .summary = "The propellant's own burn law, r0 = a (P/p_ref)^n, with no erosive term. Picking it predicts no "
               "erosion anywhere, which is what Ketterly's baseline simulation has always done.",
    .citation = "The classical pressure-exponent burn law of Saint-Robert and Vieille; no single source. See for "
                "example G. P. Sutton and O. Biblarz, Rocket Propulsion Elements, the chapter on solid propellant "
                "burning rate.",
    .equation = "r = r_0 = a \\left(\\frac{P}{p_\\mathrm{ref}}\\right)^{n}, \\qquad \\varepsilon = 1",
    .variables = srv_variables,
    .constants = {},
    .required_inputs = srv_inputs,
    .params = {},
    .validity = {.propellant_classes = {},
                 .classes_note = "The base law applies to any propellant whose own law has been fitted. It is the "
                                 "control, not an erosive model: it predicts no erosion anywhere.",
                 .note = "The law is valid over the pressure range its fit covers, which the propellant carries as "
                         "its own burn_rate_valid_Pa; the law itself establishes no range."},
    .has_threshold = false,
    .computes = true,
    .verification = {.goldens = true, .citation_checked = false},
    .help_id = "eb-method-srv",
};

// ---- M-LR --------------------------------------------------------------------

constexpr std::array lr_variables{
    mass_flux_variable,
    hydraulic_diameter_variable,
    density_variable,
    gas_heat_variable,
    viscosity_variable,
    prandtl_variable,
    flame_variable,
    surface_variable,
    MethodVariable{"T_i", "Initial grain temperature", "K"},
    solid_heat_variable,
};
// Beta appears three times: here as a published constant, in lr_params as a default, and as the
// solver's fallback. To get a feel for its weight, a density of 1700, a rate of 0.01 m/s and a
// flux of 900 give an exponent of 53 * 1700 * 0.01 / 900, about 1.0, so blowing cuts the
// convective term to some 37 per cent.
constexpr std::array lr_constants{
    MethodConstant{"beta", 53.0, P::literature,
                   "the value given in the 1957 paper, as reported in secondary sources; not yet read from the paper "
                   "itself",
                   true},
};
// The seven own inputs are the ones lenoir_robillard_alpha reads, together with the common rho_p.
// A required input has no field for a condition, so that they can be done without when alpha is
// entered is told only in the note of alpha_mode.
constexpr auto lr_inputs = with_common(std::array{
    RequiredInput{"cp_gas", "J/(kg K)", not_acceptable},
    RequiredInput{"mu_gas", "Pa s", acceptable(viscosity_rule)},
    RequiredInput{"Pr", "-", acceptable(prandtl_rule)},
    RequiredInput{"T_flame", "K", not_acceptable},
    RequiredInput{"T_surface", "K", acceptable(surface_rule)},
    RequiredInput{"T_initial", "K",
                  acceptable("the grain temperature at firing, or 298.15 K when the grain was at room temperature")},
    RequiredInput{"c_solid", "J/(kg K)", acceptable(solid_heat_rule)},
});
// The solver compares these words letter for letter, so a respelling here has to be made there as
// well. The parameter below refers to this array through a span.
constexpr std::array<std::string_view, 2> alpha_modes{"computed", "specified"};
// The positions are name, unit, kind, fitted-only flag, condition and note. Alpha has an empty
// NumberParam because no general value exists for it: it is marked as fitted only, and its
// condition ties it to the word "specified".
constexpr std::array lr_params{
    MethodParam{"beta", "-", NumberParam{53.0, P::literature}, false, std::nullopt,
                "The blocking constant; 53 is the original paper's value."},
    MethodParam{"alpha_mode", "-", ChoiceParam{alpha_modes, "computed"}, false, std::nullopt,
                "Whether alpha is computed from the propellant's properties or entered as a fitted value. Set to "
                "specified, the alpha parameter is required and the seven property inputs are not."},
    MethodParam{"alpha", "m/s per (kg/(m2 s))^0.8 m^-0.2", NumberParam{}, true, RequiredWhen{"alpha_mode", "specified"},
                "Used, and then required, only when alpha_mode is specified. With alpha_mode computed, alpha is "
                "worked out from the propellant's properties and this is ignored."},
};

// There is no threshold because the exponential never reaches zero: with alpha above zero, the
// added term is positive at any flux above zero, however small. The rate r stands on both sides of
// the equation, which is why the model solves for it by iteration.
const MethodDescriptor lr{
    .code = "M-LR",
    .version = "1",
    .name = "Lenoir\u2013Robillard",
    .summary = "Adds a convective heat-transfer term, driven by the core flow, to the propellant's own burn rate, "
               "with a blocking term that weakens it as the surface blows gas into the flow. It has no threshold, so "
               "it predicts a little erosion at any mass flux above zero.",
    .citation = "J. M. Lenoir and G. Robillard, \"A mathematical method to predict the effects of erosive burning in "
                "solid-propellant rockets\", Sixth Symposium (International) on Combustion, Reinhold, New York, 1957.",
    .equation = "r = r_0 + \\alpha G^{0.8} D_h^{-0.2} \\exp\\!\\left(\\frac{-\\beta \\rho_p r}{G}\\right), \\qquad "
                "\\alpha = \\frac{0.0288\\, c_p\\, \\mu^{0.2}\\, \\mathrm{Pr}^{-2/3} (T_f - T_s)}{\\rho_p c_s (T_s - "
                "T_i)}",
    .variables = lr_variables,
    .constants = lr_constants,
    .required_inputs = lr_inputs,
    .params = lr_params,
    .validity = {.propellant_classes = ap_only,
                 .classes_note = "Developed on AP composites. Calibrate before relying on it for another class. It "
                                 "has no threshold, so it predicts a little erosion at any G above zero, which is why "
                                 "the erosive flag never relies on it.",
                 .note = "No range has been read from the paper, so none is published. The constants are fitted to "
                         "firing data and do not transfer reliably between propellants or motors."},
    .has_threshold = false,
    .computes = true,
    .verification = {.goldens = true, .citation_checked = false},
    .help_id = "eb-method-lr",
};

// ---- M-KG --------------------------------------------------------------------

constexpr std::array kg_variables{
    mass_flux_variable,
    MethodVariable{"d50", "Oxidizer particle size, mass-median", "m"},
    MethodVariable{"M", "Gas molar mass, for the crossflow velocity", "kg/kmol"},
};
// Nine own inputs, fourteen in all. Unlike the M-LR and M-MA lists it has no T_initial. Gathering
// records `particles` with a note that counts ingredient lines and with no number, so don't expect
// a value under that key.
constexpr auto kg_inputs = with_common(std::array{
    RequiredInput{"particles", "m", not_acceptable},
    RequiredInput{"T_flame", "K", not_acceptable},
    RequiredInput{"cp_gas", "J/(kg K)", not_acceptable},
    RequiredInput{"mu_gas", "Pa s", acceptable(viscosity_rule)},
    RequiredInput{"Pr", "-", acceptable(prandtl_rule)},
    RequiredInput{"M_gas_kg_per_kmol", "kg/kmol", not_acceptable},
    RequiredInput{"gamma", "-", not_acceptable},
    RequiredInput{"T_surface", "K", acceptable("literature value for the propellant class")},
    RequiredInput{"c_solid", "J/(kg K)", acceptable("mass-weighted from the ingredients")},
});

// A description without a model behind it: `computes` is false, so code that offers methods for
// calculation has to look at that flag and not just at the presence of a descriptor. With no
// parameters listed, param_default finds nothing here for any name.
const MethodDescriptor kg{
    .code = "M-KG",
    .version = "0-provisional",
    .name = "King (1979, 1981) \u2014 provisional, not verified",
    .summary = "Predicts erosive burning in AP composite propellants from the zero-crossflow burn law plus "
               "composition and oxidizer particle size, by the bending of the diffusion flames in the crossflow. "
               "Ketterly does not compute it: its equations have not yet been taken from King's papers, and the "
               "requirement list below is a provisional reading rather than the model's own.",
    .citation = "M. K. King, journal paper on the erosive burning of composite solid propellants (1979), and M. K. "
                "King, paper on erosive burning of composite propellants in the Eighteenth Symposium (International) "
                "on Combustion, The Combustion Institute (1981). NEITHER PAPER HAS BEEN READ. King's 1975 "
                "modification of Lenoir-Robillard is a different model and would be registered as M-LR-K75.",
    .equation = "\\text{Not implemented: the model's equations have not been read from either paper.}",
    .variables = kg_variables,
    .constants = {},
    .required_inputs = kg_inputs,
    .params = {},
    .validity = {.propellant_classes = ap_only,
                 .classes_note = "AP composites only: the model works from oxidizer particle size and flame "
                                 "geometry, which a KN-sugar propellant does not present in the same way.",
                 .note = "Provisional. No range, no constants and no golden values, because nobody has read either "
                         "paper. The requirement list is taken from the design notes, as a reading of what such a "
                         "model would need, not of what King's model does."},
    .has_threshold = false,
    .computes = false,
    .verification = {.goldens = false, .citation_checked = false},
    .help_id = "eb-method-kg",
};

// ---- M-MP --------------------------------------------------------------------

constexpr std::array mp_variables{
    mass_flux_variable,
    hydraulic_diameter_variable,
    density_variable,
    viscosity_variable,
    MethodVariable{"r_0", "The propellant's own burn rate at the local pressure", "m/s"},
    MethodVariable{"g", "Non-dimensional mass flux, Reynolds-corrected", "-"},
    MethodVariable{"g_th", "Threshold in g, below which there is no erosion", "-"},
};
constexpr std::array mp_constants{
    MethodConstant{"g_th", 35.0, P::literature,
                   "the correlation's published threshold, as reported in secondary sources; not yet read from the "
                   "paper",
                   true},
    MethodConstant{"coef", 0.023, P::literature, "the correlation's published coefficient; not yet read from the paper",
                   true},
    MethodConstant{"exp", 0.8, P::literature, "the correlation's published exponent; not yet read from the paper",
                   true},
    MethodConstant{"re_ref", 1000.0, P::literature,
                   "the correlation's Reynolds reference; not yet read from the paper", true},
    MethodConstant{"re_exp", -0.125, P::literature,
                   "the correlation's Reynolds exponent; not yet read from the paper", true},
};
// Viscosity is the single addition, needed for the Reynolds number; the flux, the diameter and the
// own burn rate belong to the station and the burn law.
constexpr auto mp_inputs = with_common(std::array{
    RequiredInput{"mu_gas", "Pa s", acceptable(viscosity_rule)},
});
// Sends the reader back to the note on g_th, so that parameter has to stay ahead of the ones that
// use this text.
constexpr std::string_view as_g_th = "As g_th.";
// param_default reads these entries and not mp_constants, so a value changed only in the constants
// would be shown but not returned.
constexpr std::array mp_params{
    MethodParam{"g_th", "-", NumberParam{35.0, P::literature}, false, std::nullopt,
                "The correlation's own threshold in the non-dimensional flux g. Overriding it departs from the "
                "published correlation."},
    MethodParam{"coef", "-", NumberParam{0.023, P::literature}, false, std::nullopt, as_g_th},
    MethodParam{"exp", "-", NumberParam{0.8, P::literature}, false, std::nullopt, as_g_th},
    MethodParam{"re_ref", "-", NumberParam{1000.0, P::literature}, false, std::nullopt, as_g_th},
    MethodParam{"re_exp", "-", NumberParam{-0.125, P::literature}, false, std::nullopt, as_g_th},
};

// The threshold enters as a difference of two powers, which is zero at g = g_th, so the ratio
// leaves 1 without a jump.
const MethodDescriptor mp{
    .code = "M-MP",
    .version = "1",
    .name = "Mukunda\u2013Paul",
    .summary = "A generalized correlation that puts erosive-burning data from many propellants on one curve, using "
               "the core flow's Reynolds number relative to the propellant's own burning. Below its threshold it "
               "returns exactly 1.",
    .citation = "H. S. Mukunda and P. J. Paul, \"Universal behaviour in erosive burning of solid propellants\", "
                "Combustion and Flame, 1997.",
    .equation = "g_0 = \\frac{G}{\\rho_p r_0},\\quad \\mathrm{Re}_0 = \\frac{\\rho_p r_0 D_h}{\\mu},\\quad g = g_0 "
                "\\left(\\frac{\\mathrm{Re}_0}{1000}\\right)^{-0.125},\\qquad \\varepsilon = \\begin{cases} 1 + "
                "0.023\\left(g^{0.8} - g_\\mathrm{th}^{0.8}\\right) & g > g_\\mathrm{th} \\\\ 1 & "
                "\\text{otherwise} \\end{cases}",
    .variables = mp_variables,
    .constants = mp_constants,
    .required_inputs = mp_inputs,
    .params = mp_params,
    .validity = {.propellant_classes = {},
                 .classes_note = "Fitted across composites and double-base propellants. No class restriction has "
                                 "been read out of the paper, which is not the same as the correlation applying "
                                 "everywhere: check that this propellant and this flow fall inside the data it was "
                                 "fitted to.",
                 .note = "No range has been read from the paper, so none is published. The correlation describes "
                         "the population of propellants it was fitted to, not this one; check that the propellant "
                         "and the flow fall inside that data before relying on it."},
    .has_threshold = true,
    .computes = true,
    .verification = {.goldens = true, .citation_checked = false},
    .help_id = "eb-method-mp",
};

// ---- M-MA --------------------------------------------------------------------

constexpr std::array ma_variables{
    mass_flux_variable,
    hydraulic_diameter_variable,
    MethodVariable{"L", "Port length, the total grain length including gaps", "m"},
    MethodVariable{"e", "Burning-surface absolute roughness", "m"},
    density_variable,
    gas_heat_variable,
    viscosity_variable,
    prandtl_variable,
    MethodVariable{"lambda", "Gas thermal conductivity, mu c_p / Pr", "W/(m K)"},
    flame_variable,
    surface_variable,
    MethodVariable{"T_i", "Grain temperature at firing", "K"},
    solid_heat_variable,
    MethodVariable{"Nu", "Nusselt number, by flow regime", "-"},
    MethodVariable{"f", "Darcy friction factor, Haaland", "-"},
    MethodVariable{"B", "Blowing parameter, from the total burn rate", "-"},
};
// With T_f = 3000 and T_s = 1000 the factor K is 3^0.45, about 1.64, and with kappa at 0 it is 1.
// In the solver K multiplies the turbulent Nusselt number and leaves the laminar one alone, so
// below a Reynolds number of 2300 kappa has no effect.
constexpr std::array ma_constants{
    MethodConstant{"kappa", 0.45, P::literature,
                   "the property-ratio exponent given in the paper's own text; the paper applies K = (T_f/T_s)^kappa "
                   "even though the wall is cooling the gas, which is open audit item MA-1 and not resolved by "
                   "implementing it",
                   true},
};
// Eight own inputs, thirteen in all: the seven of M-LR, with T_initial explained differently, and
// the roughness. A missing roughness doesn't stop the solver, which then takes 0; the other seven
// are needed for its heat balance.
constexpr auto ma_inputs = with_common(std::array{
    RequiredInput{"cp_gas", "J/(kg K)", not_acceptable},
    RequiredInput{"mu_gas", "Pa s", acceptable(viscosity_rule)},
    RequiredInput{"Pr", "-", acceptable(prandtl_rule)},
    RequiredInput{"T_flame", "K", not_acceptable},
    RequiredInput{"T_surface", "K", acceptable(surface_rule)},
    RequiredInput{"T_initial", "K",
                  acceptable("the grain temperature at firing, defaulting to the burn law's conditioning temperature, "
                             "else 298.15 K")},
    RequiredInput{"c_solid", "J/(kg K)", acceptable(solid_heat_rule)},
    RequiredInput{"surface_roughness_m", "m",
                  acceptable("0, smooth: the paper's own default. An absent roughness is an answer, not a gap")},
});
// Both words are listed as choices, but the solver answers anything other than port_length with an
// explanation instead of a ratio. For a port 0.02 m wide and 0.5 m long the entrance term is
// 0.04^(2/3), about 0.117, so the turbulent Nusselt number rises by nearly 12 per cent.
constexpr std::array<std::string_view, 2> length_modes{"port_length", "local_x"};
// The solver looks for a roughness in a fixed order: the override, the old name roughness_m, the
// propellant's own value, then 0. It tests for presence and not for size, so an override of 0 does
// replace a rough recorded surface. That is also why the override has no default here: a default
// number would read as a setting.
constexpr std::array ma_params{
    MethodParam{"kappa", "-", NumberParam{0.45, P::literature}, false, std::nullopt,
                "The property-ratio exponent. 0.45 is the paper's. Setting it to 0 removes the factor altogether, "
                "which is audit item MA-1 and golden GM-x-10."},
    MethodParam{"length_mode", "-", ChoiceParam{length_modes, "port_length"}, false, std::nullopt,
                "Which length the entrance term (D_h/L)^(2/3) uses. The paper uses the port length, which is the "
                "default and what the goldens are computed with. `local_x` is the variant registered as M-MA-X and "
                "is audit item MA-2."},
    MethodParam{"surface_roughness_override_m", "m", NumberParam{}, false, std::nullopt,
                "Overrides the propellant's own `surface_roughness_m` for this prediction only, so the result panel "
                "can show the sensitivity band. Absent means use the propellant's value, and absent there means the "
                "paper's own default of smooth. The old name `roughness_m` is still read."},
};

// The port length L is among the variables but not among the required inputs, because it arrives
// with the station and not with the propellant; without a positive, finite one the solver declines
// to answer. In the equation, blowing scales h_0 by B / (e^B - 1), which is 0.58 at B = 1 and
// shrinks towards zero without reaching it, hence no threshold.
const MethodDescriptor ma{
    .code = "M-MA",
    .version = "1",
    .name = "Ma et al. (2020)",
    .summary = "Balances the heat the core flow delivers to the burning surface against the heat needed to raise "
               "the solid to its surface temperature. It needs no erosive constant and no calibration test, but it "
               "is very sensitive to surface roughness and to its property-ratio term, so confirm it with one "
               "erosive test before relying on it.",
    .citation = "Ma et al., an erosive burning model based on the heat-transfer equilibrium at the propellant "
                "surface, International Journal of Aerospace Engineering, 2020 (open access).",
    .equation = "r = r_0 + C h,\\quad C = \\frac{T_f - T_s}{\\rho_p c_s (T_s - T_i)},\\quad h = h_0 "
                "\\frac{B}{e^{B}-1},\\quad B = \\frac{\\rho_p r c_p}{h_0},\\quad h_0 = \\frac{\\mathrm{Nu}\\,"
                "\\lambda}{D_h},\\quad \\lambda = \\frac{\\mu c_p}{\\mathrm{Pr}}",
    .variables = ma_variables,
    .constants = ma_constants,
    .required_inputs = ma_inputs,
    .params = ma_params,
    .validity = {.propellant_classes = ap_only,
                 .classes_note = "Developed on AP composites. It needs no calibration, but it is very sensitive to "
                                 "surface roughness and to the property-ratio exponent, so confirm it with one "
                                 "erosive test before trusting it.",
                 .note = "No numerical range has been read from the paper, so none is published. What is known from "
                         "the form: it is a heat-transfer balance, so it is only as good as the gas transport "
                         "properties and the surface temperature behind it, and the Haaland friction factor is "
                         "outside its own range when roughness/D_h exceeds about 0.05."},
    .has_threshold = false,
    .computes = true,
    .verification = {.goldens = true, .citation_checked = false},
    .help_id = "eb-method-ma",
};

// ---- M-TL --------------------------------------------------------------------

constexpr std::array tl_variables{
    mass_flux_variable,
    MethodVariable{"G_th", "Threshold mass flux, below which there is no erosion", "kg/(m2 s)"},
    MethodVariable{"k_G", "Slope above the threshold", "m2 s/kg"},
};
// G_th and k_G are parameters and not inputs: they come from a fitted set or from the caller, so
// the input list is the common five.
constexpr auto tl_inputs = with_common(std::array<RequiredInput, 0>{});
// Neither has a default, so param_default returns none for both, and a caller can't tell that from
// a misspelt name.
constexpr std::array tl_params{
    MethodParam{"G_th", "kg/(m2 s)", NumberParam{}, true, std::nullopt,
                "Threshold mass flux. There is no universal value: it comes from fitting high-flux tests, after a "
                "and n are known from low-flux ones."},
    MethodParam{"k_G", "m2 s/kg", NumberParam{}, true, std::nullopt,
                "Slope above the threshold, from the same fit. It must not be negative."},
};

// At exactly G_th the ratio is still 1, and the line starts from there without a jump. With G_th =
// 900 and k_G = 0.002, a flux of 1000 gives 1 + 0.002 * 100 = 1.2.
const MethodDescriptor tl{
    .code = "M-TL",
    .version = "1",
    .name = "Threshold-linear (empirical)",
    .summary = "No erosion below a threshold mass flux, then a straight line above it. Both parameters come only "
               "from fitting tests: there are no published values, and a set fitted to one propellant and motor "
               "does not transfer.",
    .citation = "Empirical; no source paper. The form is the common first approximation, and the parameters are "
                "whatever the tests say.",
    .equation = "\\varepsilon = \\begin{cases} 1 + k_G\\left(G - G_\\mathrm{th}\\right) & G > G_\\mathrm{th} \\\\ 1 & "
                "\\text{otherwise} \\end{cases}",
    .variables = tl_variables,
    .constants = {},
    .required_inputs = tl_inputs,
    .params = tl_params,
    .validity = {.propellant_classes = {},
                 .classes_note = "Any propellant, by fitting. A set fitted to one propellant and motor does not "
                                 "transfer to another.",
                 .note = "A fitted set carries its own valid range, from the tests it was fitted to. The form "
                         "establishes none, and outside the fitted range it is extrapolation."},
    .has_threshold = true,
    .computes = true,
    .verification = {.goldens = true, .citation_checked = false},
    .help_id = "eb-method-tl",
};

}  // namespace

// The descriptors have internal linkage, so these six functions are the way to reach them from
// other code. The references stay valid for the whole run and the caller owns nothing.
const MethodDescriptor& base_law_descriptor() { return srv; }
const MethodDescriptor& lenoir_robillard_descriptor() { return lr; }
const MethodDescriptor& king_descriptor() { return kg; }
const MethodDescriptor& mukunda_paul_descriptor() { return mp; }
const MethodDescriptor& ma2020_descriptor() { return ma; }
const MethodDescriptor& threshold_linear_descriptor() { return tl; }

// Searches the parameters in order and compares names exactly, case included. For M-LR, "beta"
// gives 53 and "alpha" gives none, as it is a number without a default. The descriptor's constants
// are not searched.
std::optional<double> param_default(const MethodDescriptor& descriptor, std::string_view name) {
    for (const MethodParam& p : descriptor.params)
        if (p.name == name)
            if (const auto* number = std::get_if<NumberParam>(&p.kind)) return number->default_value;
    // Reached for an unknown name and also for a choice parameter such as alpha_mode, whose
    // default is a word and can't be returned as a number.
    return std::nullopt;
}

}  // namespace ketterly
