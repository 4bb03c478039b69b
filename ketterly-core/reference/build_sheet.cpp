/*
 * Turns a sized reference motor into a builder's sheet and writes that sheet as JSON. build_sheet
 * takes two paths from the same instance: plain numbers scaled to millimetres and grams, and
 * sentences whose figures are rounded and put in the reader's units by the word helpers.
 * write_build_sheet then copies the finished sheet out member by member and calculates nothing.
 */
#include "reference/build_sheet.hpp"

#include "json/record.hpp"
#include "support/text.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

namespace {

// Only the aft text needs the grain length, as its distance from the head end: 0.25275 m gives
// "253 mm", or "9.95 in" in imperial units.
std::string tap_position(std::string_view tap, double total_m, UnitSystem units) {
    if (tap == "aft")
        return "Aft: in the aft closure or nozzle holder, upstream of the convergent section, at the downstream end "
               "of the grain (" +
               length_words(total_m, 0, units) + " from the head end).";
    if (tap == "head") return "Head: in the forward closure, ahead of the first segment's forward face.";
    // An unknown tap name still gets a line, so the positions stay one for one with the instance's
    // taps.
    return std::string(tap) + ": position not defined.";
}

// One sixteenth of the pound of 0.45359237 kg, exact.
constexpr double kKilogramsPerOunce = 0.028349523125;

// How finely a segment is weighed, as a scale shows it: 0.1 g, which a scale
// set to ounces shows in steps of 0.005 oz.
std::string weighing_step(UnitSystem units) { return units == UnitSystem::si ? "0.1 g" : "0.005 oz"; }

// The mass the segments should weigh together; in ounces as well where they
// are weighed in ounces, so that the scale's reading can be held against it.
std::string expected_mass_words(double kg, UnitSystem units) {
    const std::string words = mass_words(kg, 0, units);
    if (units == UnitSystem::si) return words;
    // For 0.123456 kg this gives "0.2722 lb (4.355 oz)". The ounces are worked out from the
    // kilograms, not from the rounded pounds, so the two figures don't add up their rounding.
    return words + " (" + fixed_decimals(kg / kKilogramsPerOunce, 3) + " oz)";
}

}  // namespace

BuildSheet build_sheet(const ReferenceInstance& inst, UnitSystem units) {
    BuildSheet s;
    s.design_id = inst.design_id;
    s.purpose = inst.purpose;
    s.propellant = inst.propellant;
    s.segments = inst.segments;
    // From here to the mass, metres become millimetres and kilograms become grams by the same
    // factor, whatever `units` says: 0.08225 m is stored as 82.25.
    s.segment_length_mm = inst.seg_len_m * 1000.0;
    s.grain_od_mm = inst.grain_od_m * 1000.0;
    s.core_mandrel_mm = inst.core_d_m * 1000.0;
    s.segment_gap_mm = inst.hardware.segment_gap_m * 1000.0;
    s.total_length_mm = inst.total_grain_len_m * 1000.0;
    s.expected_mass_g = inst.grain_mass_kg * 1000.0;
    s.inhibit =
        "Inhibit the outside of every segment. Leave both end faces bare: the design's near-neutral behaviour "
        "depends on the faces burning.";
    // The throats are drilled with the drills the profile's step belongs to;
    // when those are not in the page's units, the size follows in them too, so
    // that it can be read against the nozzle table.
    const UnitSystem drills = drill_unit_system(inst.hardware.drill_increment_m, units);
    // One pass over the nozzles fills both the list of numbers and this text, so they name the
    // throats in the same order.
    std::string throats;
    for (const auto& nz : inst.nozzles) {
        s.throats_mm.push_back(nz.throat_d_m * 1000.0);
        if (!throats.empty()) throats += ", ";
        throats += nz.id + " at " + length_words(nz.throat_d_m, 1, drills);
        // With a metric drill step and an imperial page, 0.00714 m reads "7.1 mm (0.281 in)". When
        // both systems agree the bracket would only repeat the size, so it is left out.
        if (drills != units) throats += " (" + length_words(nz.throat_d_m, 1, units) + ")";
    }
    for (const auto& tap : inst.taps) s.tap_positions.push_back(tap_position(tap, inst.total_grain_len_m, units));
    // The 1 asks for one decimal in millimetres; inches come out with three, as in "82.2 mm"
    // against "3.238 in".
    const auto length = [units](double m) { return length_words(m, 1, units); };
    // The steps are in working order, and the tests pick them out by index, so a step put in
    // between moves the ones after it. Inhibiting is repeated as a step although `inhibit` holds
    // the fuller wording with its reason.
    s.steps = {
        "Cast " + std::to_string(inst.segments) + " segments, " + length(inst.seg_len_m) + " long, " +
            length(inst.grain_od_m) + " OD, on a " + length(inst.core_d_m) + " mandrel.",
        "Measure every segment: mass to " + weighing_step(units) +
            ", and OD, core and length with calipers, three readings each. Expected total " +
            expected_mass_words(inst.grain_mass_kg, units) + ".",
        "Inhibit the outside only. Leave the end faces bare.",
        "Space the segments " + length(inst.hardware.segment_gap_m) + " apart.",
        "Condition every grain at one temperature, for example 24 hours at " + temperature_span_words(20, 25, units) +
            ", and record it: it is the grain temperature at firing, and two of the models read it.",
        "Drill the throats: " + throats + ".",
        "Measure each throat before and after the firing.",
    };
    // The last line sets the worst predicted pressure beside the allowable one, both in the page's
    // units, and leaves the comparison to the reader.
    s.safety = {
        "This is a research test motor. Ketterly's hardware check is a planning aid: it ignores the axial pressure "
        "drop and the ignition transient.",
        "It does not replace a pressure-rated case design, a proof test, or your club and range safety rules.",
        "The worst model predicts " + pressure_words(inst.worst_p_pa, 2, units) + " at ignition against an allowable of " +
            pressure_words(inst.allowable_pa, 2, units) + ".",
    };
    return s;
}

// Members appear in the order they are appended, starting with the design id, unlike the
// suggestion documents, whose members are sorted by name. Moving a call therefore changes the
// text.
OrderedJson write_build_sheet(const BuildSheet& s) {
    OrderedJson out = OrderedJson::object();
    append_member(out, "design_id", s.design_id);
    // The purpose goes out as its text, for example "base_rate", and not as the enumerator's
    // number.
    append_member(out, "purpose", std::string(firing_purpose_text(s.purpose)));
    append_member(out, "propellant", s.propellant);
    append_member(out, "segments", s.segments);
    append_member(out, "segment_length_mm", s.segment_length_mm);
    append_member(out, "grain_od_mm", s.grain_od_mm);
    append_member(out, "core_mandrel_mm", s.core_mandrel_mm);
    append_member(out, "segment_gap_mm", s.segment_gap_mm);
    append_member(out, "total_length_mm", s.total_length_mm);
    append_member(out, "expected_mass_g", s.expected_mass_g);
    append_member(out, "inhibit", s.inhibit);
    append_member(out, "throats_mm", s.throats_mm);
    append_member(out, "tap_positions", s.tap_positions);
    append_member(out, "steps", s.steps);
    append_member(out, "safety", s.safety);
    return out;
}

}  // namespace ketterly
