/*
 * Turns a motor into the text of a BurnSim motor file, together with notes for the user on what
 * the format cannot hold. write_burnsim_motor refuses unusable input first, then describes the
 * grains, picks one burn-rate law and builds the propellant element once, to be copied into each
 * grain. The notes list is passed through these steps and added to in order, and its state between
 * two of them decides a later note. Lengths, pressures and densities are SI inside and become
 * inches, psi and lb/in³ only as text is written.
 */
#include "interop/burnsim_write.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "geometry/section_shape.hpp"
#include "interop/number_text.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/gas_properties.hpp"
#include "support/text.hpp"
#include "support/unit_words.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double kPascalsPerPsi = 6894.757293168;
constexpr double kDensityPerLbPerCubicInch = 27679.904710203125;  // kg/m³
constexpr double kStandardGravity = 9.80665;

constexpr std::string_view kOneEndInhibitedNote =
    "BurnSim records how many ends of a grain are inhibited, not which, so a grain with only one end inhibited may "
    "burn from the wrong end there.";
constexpr std::string_view kUseRicNote =
    "BurnSim 4 users should open the openMotor .ric export instead: BurnSim 4 reads it directly and it keeps tapers "
    "and inhibited ends exactly.";

std::string inches(double metres) { return sig_digits_text(metres / kMetresPerInch, 7); }

// The first section shape BurnSim's file cannot carry, as its refusal.
std::optional<std::string> unwritable_shape(const std::vector<Grain>& grains) {
    // The flags are gathered over all grains before any is tested, so the answer follows a fixed
    // order: star, then C-slot, then solid. A motor with a solid section first and a star later is
    // refused for the star.
    bool star = false, c_slot = false, solid = false;
    for (const Grain& g : grains)
        for (const Section& s : g.sections) {
            star |= s.kind == CoreShape::star;
            c_slot |= s.kind == CoreShape::c_slot;
            solid |= s.kind == CoreShape::solid;
        }
    if (star)
        return "BurnSim's star grain parameters are not documented, so Ketterly can't write a star core for it. Export "
               "an openMotor .ric instead: BurnSim 4 opens those directly, stars included.";
    if (c_slot)
        return "BurnSim's C-slot grain parameters are not documented, so Ketterly can't write a C-slot for it. Export "
               "an openMotor .ric instead: BurnSim 4 opens those directly, C-slots included.";
    if (solid)
        return "BurnSim's end burner grain is not documented, so Ketterly can't write one for it. Export an openMotor "
               ".ric instead: BurnSim 4 opens those directly, end burners included.";
    return std::nullopt;
}

// BurnSim takes one burn-rate law: the range holding the pressure at ignition.
Result<BurnTab> ignition_burn_tab(const Motor& motor, double throat_d, UnitSystem units,
                                  std::vector<std::string>& notes) {
    double surface = 0.0;
    for (const Grain& g : motor.grains) surface += grain_burn_surface(g);
    // Kn is the burning surface over the throat area: 0.02 m² over a 10 mm throat gives about 255.
    // The caller has already checked that throat_d is above zero, so this cannot divide by zero.
    const double kn = surface / (std::numbers::pi * (throat_d / 2.0) * (throat_d / 2.0));
    auto pressure = equilibrium_pressure(motor.propellant, kn);
    if (!pressure) return std::move(pressure).take_error();
    auto tab = select_burn_tab(motor.propellant.tabs, *pressure);
    if (!tab) return std::move(tab).take_error();
    // With a single range nothing was chosen, so there is nothing to tell the user.
    if (motor.propellant.tabs.size() >= 2) {
        notes.push_back("BurnSim takes a single burn rate law, so the one for the range covering " +
                        pressure_words(*pressure, 2, units) + ", the pressure at ignition, is used.");
    }
    // The first star opens the Result and the second reaches the tab it refers to. The caller gets
    // its own copy.
    return **tab;
}

// The name comes in separately because the caller may have replaced a blank one.
std::string propellant_element(const Propellant& p, const std::string& name, const BurnTab& tab) {
    const auto six = [](double x) { return sig_digits_text(x, 6); };
    // Undoes the SI form of a: 3.4552e-5 with n = 0.35 becomes 3.4552e-5 / 0.0254 × 22.05, or
    // about 0.03 in/s at 1 psi.
    const double a = tab.a / kMetresPerInch * std::pow(kPascalsPerPsi, tab.n);
    return "<Propellant Name=\"" + xml_escape(name) + "\" Density=\"" + six(p.density / kDensityPerLbPerCubicInch) +
           "\" BallisticA=\"" + six(a) + "\" BallisticN=\"" + six(tab.n) + "\" SpecificHeatRatio=\"" + six(p.gamma) +
           "\" MolarMass=\"" + six(std::max(p.molar_mass, 0.0)) + "\" CombustionTemp=\"0\" ISPStar=\"" +
           six(effective_cstar(p) / kStandardGravity) + "\"><Notes>" + xml_escape(p.notes) + "</Notes></Propellant>";
}

// BurnSim's grain type number and the shape's own attributes.
struct GrainType {
    int number = 0;
    std::string attributes;
};

GrainType grain_type(const ExportShape& shape) {
    if (const auto* r = std::get_if<RoundCore>(&shape)) return {1, "CoreDiameter=\"" + inches(r->core_d) + "\""};
    // FinLength is measured from the core wall to the tip, so it is half the difference of the
    // diameters: a 50.8 mm tip circle on a 25.4 mm core gives 0.5 inch.
    if (const auto* f = std::get_if<FinocylCore>(&shape))
        return {7, "CoreDiameter=\"" + inches(f->core_d) + "\" FinCount=\"" + std::to_string(f->count) +
                       "\" FinLength=\"" + inches((f->tip_d - f->core_d) / 2.0) + "\" FinWidth=\"" +
                       inches(f->width) + "\""};
    if (const auto* m = std::get_if<MoonCore>(&shape))
        return {3, "CoreDiameter=\"" + inches(m->core_d) + "\" CoreOffset=\"" + inches(m->offset) + "\""};
    if (const auto* d = std::get_if<DGrainCore>(&shape)) return {2, "EdgeOffset=\"" + inches(d->offset) + "\""};
    return {};  // no other shape reaches the writer
}

}  // namespace

std::string xml_escape(std::string_view text) {
    // Invalid bytes are repaired first, so the loop can walk whole code points. The views taken
    // below point into this string.
    const std::string clean = well_formed_utf8(text);
    std::string out;
    out.reserve(clean.size());
    for (std::size_t i = 0; i < clean.size();) {
        char32_t code = 0;
        const std::size_t length = utf8_sequence_at(clean, i, code);
        const std::string_view bytes = std::string_view(clean).substr(i, length);
        // Moved on before the switch, because its cases continue the loop directly.
        i += length;
        switch (code) {
            // A raw newline or tab in an attribute is read back as a space, so both are written as
            // references. Carriage returns are dropped, which turns CR LF into a single &#10;.
            case '\n': out += "&#10;"; continue;
            case '\t': out += "&#9;"; continue;
            case '\r': continue;
            case '"': out += "&quot;"; continue;
            case '&': out += "&amp;"; continue;
            case '\'': out += "&apos;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            default: break;
        }
        // XML 1.0 has no way to write the other C0 controls, U+FFFE or U+FFFF.
        if (code < 0x20 || code == 0xFFFE || code == 0xFFFF) continue;
        out += bytes;
    }
    return out;
}

Result<WrittenMotor> write_burnsim_motor(const Motor& motor, double throat_d, UnitSystem units) {
    // This comes first so that the later steps work on a validated motor.
    if (auto problem = validate_motor(motor)) return fail(*problem);
    if (!(std::isfinite(throat_d) && throat_d > 0.0)) return fail("The nozzle needs a throat diameter above zero.");
    if (auto refusal = unwritable_shape(motor.grains)) return fail(*refusal);

    std::vector<std::string> notes;
    const std::vector<ExportGrain> grains = describe_stepped_grain(motor.grains, false, "BurnSim", notes, units);
    // Must be read here, while the notes can only come from describe_stepped_grain. After
    // ignition_burn_tab, a propellant with several ranges would also look stepped and bring the
    // .ric advice with it.
    const bool stepped = !notes.empty();

    const Propellant& p = motor.propellant;
    std::string name(trim_unicode_space(p.name));
    if (name.empty()) name = "Propellant";
    auto tab = ignition_burn_tab(motor, throat_d, units, notes);
    if (!tab) return std::move(tab).take_error();
    // Grain elements name the propellant and also hold a copy of it, so both use the same fallback
    // name.
    const std::string propellant = propellant_element(p, name, *tab);

    const Nozzle& nozzle = motor.nozzle;
    std::string out = "<Motor Name=\"" + xml_escape(trim_unicode_space(motor.name)) +
                      "\" DiameterMM=\"0\" Length=\"0\" Delays=\"0\" HardwareWeight=\"0\" MFGCode=\"\" "
                      "ThrustMethod=\"1\" ThrustCoefGiven=\"1.2\" UnitsLinear=\"1\">\n";
    char efficiency[512];
    // Rounding first sends halves away from zero, where %.0f alone goes to the even number: 0.625
    // gives 63, not 62. The buffer holds the longest finite double in this format, which has 309
    // digits.
    std::snprintf(efficiency, sizeof efficiency, "%.0f", std::round(nozzle.efficiency * 100.0));
    // Ambient pressure is written in psi to five digits, so 101325 Pa becomes 14.696.
    out += "  <Nozzle ThroatDia=\"" + inches(throat_d) + "\" ExitDia=\"" + inches(nozzle.exit_d) +
           "\" NozzleEfficiency=\"" + efficiency + "\" AmbientPressure=\"" +
           sig_digits_text(motor.limits.ambient_pressure / kPascalsPerPsi, 5) + "\" />\n";

    bool one_end = false;
    for (const ExportGrain& g : grains) {
        const int ends = int(g.inhibit_top) + int(g.inhibit_bottom);
        // Only a count of one is ambiguous, since with 0 or 2 there is no question of which end.
        one_end |= ends == 1;
        const GrainType type = grain_type(g.shape);
        out += "  <Grain Type=\"" + std::to_string(type.number) + "\" Propellant=\"" + xml_escape(name) +
               "\" Diameter=\"" + inches(g.od) + "\" Length=\"" + inches(g.length) + "\" EndsInhibited=\"" +
               std::to_string(ends) + "\" " + type.attributes + ">\n";
        out += "    " + propellant + "\n";
        out += "  </Grain>\n";
    }
    out += "  <MotorNotes>" + xml_escape(motor.notes) + "</MotorNotes>\n";
    out += "</Motor>\n";

    if (one_end) notes.emplace_back(kOneEndInhibitedNote);
    // The .ric advice is added once, even when both reasons apply.
    if (one_end || stepped) notes.emplace_back(kUseRicNote);
    // Runs last so that it sees the notes from all the steps.
    dedupe_notes(notes);
    return WrittenMotor{std::move(out), std::move(notes)};
}

}  // namespace ketterly
