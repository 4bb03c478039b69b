/*
 * Builds the five starter designs as Motor values in SI units from sizes written in inches. Small
 * helpers turn inches into sections and grains, template_design wraps the grains in the shared
 * nozzle, propellant and limits, and template_entries adjusts the result where a design differs.
 * write_template_entries then turns that list into JSON. Nothing is kept between calls, so a
 * caller may change the motors it gets.
 */
#include "library/templates.hpp"

#include "design/motor_json.hpp"
#include "propellant/propellant_document.hpp"

namespace ketterly {

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double k600Psi = 4136854.3759008;              // Pa
// 2 lb is 0.90718474 kg and a square inch is 0.00064516 m^2, which gives 1406.139.
constexpr double kTwoLbPerSqInSec = 1406.1391592783186;  // kg/(m^2*s)
constexpr double kOneLbPerSqInSec = 703.0695796391593;   // kg/(m^2*s)
constexpr double k1000Psi = 6894757.293168;              // Pa

double in(double inches) { return inches * kMetresPerInch; }

Dims round_core(double core_in) { return Dims{in(core_in), 0.0, 0.0, 0.0}; }

// With no end core the section's end stays unset, as for the straight BATES core; with one, the
// core tapers between the two diameters.
Section round_section(double length_in, double start_core_in, std::optional<double> end_core_in = std::nullopt) {
    Section s;
    s.length = in(length_in);
    s.kind = CoreShape::round;
    s.start = round_core(start_core_in);
    if (end_core_in) s.end = round_core(*end_core_in);
    return s;
}

// The grain length is given apart from the section lengths and is not worked out from them, so a
// change to one needs the matching change to the other.
Grain grain(double od_in, double length_in, bool inhibit_top, bool inhibit_bottom, std::vector<Section> sections) {
    return Grain{in(od_in), in(length_in), inhibit_top, inhibit_bottom, std::move(sections)};
}

// The constant-rate example the double taper was first worked out with.
Propellant spreadsheet_example() {
    Propellant p;
    p.name = "Spreadsheet example (0.19 in/s, 0.056 lb/in\u00b3)";
    p.density = 1550.074663771375;
    // The exponent is zero, so pressure drops out of the rate: 0.19 in/s * 0.0254 = 0.004826 m/s
    // all the way from 0 to 1e9 Pa.
    p.tabs = {BurnTab{0.004826, 0.0, 0.0, 1e9}};
    p.gamma = 1.1361;
    p.molar_mass = 39.86;
    p.chamber_t = 1600.0;
    p.cstar_efficiency = 0.95;
    p.notes =
        "The burn rate and density come from a reference spreadsheet and are held constant at every pressure. "
        "For real work, open your own propellant from Ombrant.";
    p.source = "Ketterly example";
    return p;
}

}  // namespace

Propellant wimpy_red() {
    if (auto p = parse_propellant(wimpy_red_document())) return std::move(*p);
    // Only a faulty build gets here; the tests read the document on every build.
    Propellant p;
    p.name = "Wimpy Red";
    p.notes = "Ketterly's built-in Wimpy Red document could not be read; this build is faulty.";
    return p;
}

Motor template_design(std::string name, std::vector<Grain> grains, double throat_in, double exit_in,
                      ThroatSizingMode sizing) {
    Motor m;
    m.name = std::move(name);
    m.grains = std::move(grains);
    m.nozzle.throat_d = in(throat_in);
    m.nozzle.exit_d = in(exit_in);
    m.nozzle.efficiency = 0.95;
    m.nozzle.div_half_angle = 15.0;
    m.nozzle.sizing.mode = sizing;
    // A fixed throat keeps throat_in as given and needs no target, so its value is zero; the other
    // modes get 4136854 Pa.
    m.nozzle.sizing.value = sizing == ThroatSizingMode::fixed ? 0.0 : k600Psi;
    m.propellant = wimpy_red();
    m.limits.max_mass_flux = kTwoLbPerSqInSec;
    m.limits.max_pressure = k1000Psi;
    m.limits.min_port_throat = 1.0;
    m.limits.ambient_pressure = 101325.0;
    m.limits.resolution = Resolution::normal;
    m.limits.max_stack_length.reset();
    return m;
}

std::vector<TemplateEntry> template_entries() {
    std::vector<TemplateEntry> out;

    // The sections meet at the 1.0 inch waist, and their lengths, 20 and 46.5, add up to the
    // grain's 66.5.
    Motor double_taper = template_design(
        "Double taper",
        {grain(3.0, 66.5, true, true, {round_section(20, 1.25, 1.0), round_section(46.5, 1.0, 2.0)})}, 1.44, 2.6,
        ThroatSizingMode::fixed);
    double_taper.propellant = spreadsheet_example();
    // Half the flux limit that template_design has just set, so this must come after that call.
    double_taper.limits.max_mass_flux = kOneLbPerSqInSec;
    out.push_back({"double-taper", "Double taper",
                   "One long grain whose core narrows to a waist and then opens toward the nozzle, holding mass "
                   "flux level down a long motor.",
                   std::move(double_taper)});

    const Grain bates_grain = grain(2.0, 3.5, false, false, {round_section(3.5, 1.125)});
    out.push_back({"bates", "BATES stack",
                   "Four short round-core grains with every face burning; the classic neutral motor.",
                   template_design("BATES stack", {bates_grain, bates_grain, bates_grain, bates_grain}, 0.7, 1.6,
                                   ThroatSizingMode::peak_pressure)});

    Section fins;
    fins.length = in(6);
    fins.kind = CoreShape::finocyl;
    fins.count = 6;
    // The 1.5 inch core matches the diameter at which the tapered round section above it ends.
    fins.start = Dims{in(1.5), in(2.4), in(0.25), 0.0};
    out.push_back({"taper-finocyl", "Taper + finocyl",
                   "A tapered round core at the head end and a finocyl at the nozzle end, in one grain.",
                   template_design("Taper + finocyl",
                                   {grain(3.0, 16, true, false, {round_section(10, 1.1, 1.5), fins})}, 1.0, 2.4,
                                   ThroatSizingMode::peak_pressure)});

    Section solid;
    // The solid 5.25 inches and the 0.75 inch cone fill the 6 inch grain. The cone starts at
    // diameter 0, where it meets the solid part, and opens to 1.0 inch at the uninhibited nozzle
    // end.
    solid.length = in(5.25);
    solid.kind = CoreShape::solid;
    out.push_back({"end-burner", "End burner",
                   "A solid grain that burns from its nozzle end only, for a long, low-thrust burn. A short cone in "
                   "the end gives a kick at ignition.",
                   template_design("End burner", {grain(1.5, 6, true, false, {solid, round_section(0.75, 0, 1.0)})},
                                   0.1, 0.25, ThroatSizingMode::peak_pressure)});

    Section star;
    star.length = in(6);
    star.kind = CoreShape::star;
    star.count = 6;
    star.start = Dims{in(0.5), in(1.2), 0.0, 0.0};
    out.push_back({"star", "Star", "A short grain with a six-point star core, for a quick, high-thrust start.",
                   template_design("Star", {grain(2.0, 6, true, true, {star})}, 0.6, 0.85,
                                   ThroatSizingMode::peak_pressure)});
    return out;
}

OrderedJson write_template_entries() {
    OrderedJson list = OrderedJson::array();
    for (const auto& e : template_entries()) {
        OrderedJson entry = OrderedJson::object();
        // OrderedJson keeps keys in the order they are added, so these four assignments fix the
        // order in the answer.
        entry["id"] = e.id;
        entry["name"] = e.name;
        entry["blurb"] = e.blurb;
        entry["motor"] = write_motor(e.motor);
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace ketterly
