/*
 * Holds the built-in reference designs in one static table and serves them as a span, by id, or as
 * a JSON document. The lookups hand out views and pointers into that table, so callers own nothing
 * and must not free anything. The document writer walks the same table and adds the notice, the
 * sizing formulas as text, the caution flux and the placeholder hardware, so what is published and
 * what the sizing uses come from the same values.
 */
#include "reference/reference_designs.hpp"

#include "json/write.hpp"
#include "reference/hardware.hpp"

namespace ketterly {

namespace {

// A function-local static: it is built on the first call and stays at one address, which keeps the
// spans and pointers given out valid until the program ends. The initialisers are positional, so a
// change to the member order of ReferenceDesign must be made in each entry as well.
const std::vector<ReferenceDesign>& table() {
    static const std::vector<ReferenceDesign> designs = {
        {
            "REF-BATES-50",
            FiringPurpose::base_rate,
            "Base-rate BATES, 2 segments",
            0.03,
            2,
            {"head"},
            3,
            "Ap/At at least 4 at every nozzle, and the aft mass flux below the 700 kg/(m2 s) caution level at every "
            "nozzle; three throats spanning the operating pressure range.",
            "A fit of a and n must come from firings that did not burn erosively, or the law already contains some "
            "of the effect an erosive model is then asked to add on top. A wide core and a high port-to-throat ratio "
            "keep the mass flux low enough that none of the models predicts more than a percent or two.",
        },
        {
            "REF-EB-50-HI",
            FiringPurpose::erosive_characterization,
            "Erosive characterization, high mass flux",
            0.0145,
            3,
            {"head", "aft"},
            1,
            "Ap/At between 1.3 and 2.5 at the target pressure; blocked below 1.1.",
            "A narrow core at the same pressure gives a high aft mass flux, which is where the models disagree most "
            "and therefore where a single firing tells you the most.",
        },
        {
            "REF-EB-50-MID",
            FiringPurpose::erosive_characterization,
            "Erosive characterization, medium mass flux",
            0.0185,
            3,
            {"head", "aft"},
            1,
            "As the high-flux design, with an aft mass flux at least 1.3 times different from it.",
            "One erosive firing fixes a point; two at different mass fluxes fix a slope, which is what a calibration "
            "needs. The factor of 1.3 is the least separation that leaves the two points distinguishable against "
            "the scatter.",
        },
    };
    return designs;
}

// The text names members of the document, such as `core_d_m`, `reference_od_m` and
// `hardware_default`, so renaming one of them below means editing this too.
constexpr std::string_view notice =
    "Ketterly's reference test motors, as rules rather than drawings. A design is sized for a propellant and a "
    "hardware profile at the moment it is used, so this document carries the rule and the defaults, not a fixed "
    "grain. `core_d_m` is quoted at `reference_od_m` and scales with the user's own grain OD, which keeps the "
    "port-to-throat ratio and the mass flux the design was chosen for. EVERY VALUE IN `hardware_default` IS A "
    "PLACEHOLDER: no test plan may be sent to a test stand while `placeholder` is true, because a build sheet sized "
    "to a guess at somebody's case looks checked and is not. These are research test motors, and the hardware "
    "check is a planning aid that ignores the axial pressure drop and the ignition transient; it does not replace a "
    "pressure-rated case design, a proof test, or the user's club and range safety rules.";

// The sizing computations of the reference motors, for readers of the
// document; the spacing inside each line is part of the text.
constexpr std::string_view appendix_c[] = {
    "seg_len    = (3*D + d)/2",
    "face       = pi/4*(D^2 - d^2)",
    "Ab         = N*(pi*d*seg_len + 2*face)",
    "Ab_up      = Ab - face   (the last aft face discharges into the plenum)",
    "total_len  = N*seg_len + (N-1)*gap",
    "a_SI       = a_mm_s*1e-3 / p_ref_Pa^n",
    "Kn_target  = P_target^(1-n) / (rho_p*a_SI*cstar)",
    "At         = Ab/Kn_target -> Dt rounded to the drill increment -> recompute Kn, P0",
    "P0         = (Kn*rho_p*a_SI*cstar)^(1/(1-n))",
    "G_aft      = rho_p*r0(P0)*Ab_up/Ap",
    "ignition:  dG/dx = 4*rho_p*eps(G,P)*r0(P)/d by RK4, faces at r0; solve m_gen(P) = P*At/cstar",
};

}  // namespace

// These words are written into the JSON. Any purpose other than base_rate comes out as
// erosive_characterization, so a new enumerator needs its own case here.
std::string_view firing_purpose_text(FiringPurpose purpose) {
    return purpose == FiringPurpose::base_rate ? "base_rate" : "erosive_characterization";
}

std::span<const ReferenceDesign> reference_designs() { return table(); }

// A linear scan of the table. The reference in the loop is to the table's own entry and not to a
// copy, which is why its address can be returned.
Result<const ReferenceDesign*> reference_design_by_id(std::string_view id) {
    for (const ReferenceDesign& d : table())
        if (d.id == id) return &d;
    // The ids in the message are spelled out by hand and do not follow the table: a design added
    // there must be added here, and in the test that compares the whole sentence.
    return fail("Ketterly has no reference design " + std::string(id) +
                ". They are REF-BATES-50, REF-EB-50-HI and REF-EB-50-MID.");
}

OrderedJson placeholder_hardware_json() { return write_hardware(placeholder_hardware()); }

// An ordered object keeps its members as they were inserted, so the order of these assignments is
// the order in the output.
OrderedJson reference_design_json(const ReferenceDesign& d) {
    OrderedJson entry = OrderedJson::object();
    entry["id"] = std::string(d.id);
    entry["purpose"] = std::string(firing_purpose_text(d.purpose));
    entry["name"] = std::string(d.name);
    entry["core_d_m"] = d.core_d_m;
    entry["segments"] = d.segments;
    OrderedJson taps = OrderedJson::array();
    for (auto tap : d.taps) taps.push_back(std::string(tap));
    entry["taps"] = std::move(taps);
    entry["nozzles"] = d.nozzles;
    entry["rule"] = std::string(d.rule);
    entry["why"] = std::string(d.why);
    return entry;
}

// Designs and formula lines are gathered first and then moved into the document, so neither array
// may be used after its assignment. Nothing here depends on the time or the caller, which is what
// makes repeated calls give the same text.
std::string write_reference_registry() {
    OrderedJson designs = OrderedJson::array();
    for (const ReferenceDesign& d : table()) designs.push_back(reference_design_json(d));
    OrderedJson lines = OrderedJson::array();
    for (auto line : appendix_c) lines.push_back(std::string(line));

    OrderedJson doc = OrderedJson::object();
    doc["format"] = "brennock.eb-reference-motors";
    doc["version"] = 1u;
    doc["generator"] = "Ketterly";
    doc["notice"] = std::string(notice);
    doc["designs"] = std::move(designs);
    // Published next to the designs because a core diameter means nothing without it: a 0.03 m
    // core at 0.05 m becomes 0.06 m for a grain of 0.1 m.
    doc["reference_od_m"] = kReferenceOdM;
    doc["caution_flux"] = kCautionFlux;
    doc["hardware_default"] = placeholder_hardware_json();
    doc["appendix_c"] = std::move(lines);
    return to_pretty(doc) + "\n";
}

}  // namespace ketterly
