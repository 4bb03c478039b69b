#include "reference/build_sheet.hpp"

#include "json/record.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

std::string one_decimal(double x) { return fixed_decimals(x, 1); }
std::string whole(double x) { return fixed_decimals(x, 0); }

std::string tap_position(std::string_view tap, double total_mm) {
    if (tap == "aft")
        return "Aft: in the aft closure or nozzle holder, upstream of the convergent section, at the downstream end "
               "of the grain (" +
               whole(total_mm) + " mm from the head end).";
    if (tap == "head") return "Head: in the forward closure, ahead of the first segment's forward face.";
    return std::string(tap) + ": position not defined.";
}

}  // namespace

BuildSheet build_sheet(const ReferenceInstance& inst) {
    BuildSheet s;
    s.design_id = inst.design_id;
    s.purpose = inst.purpose;
    s.propellant = inst.propellant;
    s.segments = inst.segments;
    s.segment_length_mm = inst.seg_len_m * 1000.0;
    s.grain_od_mm = inst.grain_od_m * 1000.0;
    s.core_mandrel_mm = inst.core_d_m * 1000.0;
    s.segment_gap_mm = inst.hardware.segment_gap_m * 1000.0;
    s.total_length_mm = inst.total_grain_len_m * 1000.0;
    s.expected_mass_g = inst.grain_mass_kg * 1000.0;
    s.inhibit =
        "Inhibit the outside of every segment. Leave both end faces bare: the design's near-neutral behaviour "
        "depends on the faces burning.";
    std::string throats;
    for (const auto& nz : inst.nozzles) {
        s.throats_mm.push_back(nz.throat_d_m * 1000.0);
        if (!throats.empty()) throats += ", ";
        throats += nz.id + " at " + one_decimal(nz.throat_d_m * 1000.0) + " mm";
    }
    for (const auto& tap : inst.taps) s.tap_positions.push_back(tap_position(tap, s.total_length_mm));
    s.steps = {
        "Cast " + std::to_string(inst.segments) + " segments, " + one_decimal(s.segment_length_mm) + " mm long, " +
            one_decimal(s.grain_od_mm) + " mm OD, on a " + one_decimal(s.core_mandrel_mm) + " mm mandrel.",
        "Measure every segment: mass to 0.1 g, and OD, core and length with calipers, three readings each. "
        "Expected total " +
            whole(s.expected_mass_g) + " g.",
        "Inhibit the outside only. Leave the end faces bare.",
        "Space the segments " + one_decimal(s.segment_gap_mm) + " mm apart.",
        "Condition every grain at one temperature, for example 24 hours at 20 to 25 °C, and record it: it is the "
        "grain temperature at firing, and two of the models read it.",
        "Drill the throats: " + throats + ".",
        "Measure each throat before and after the firing.",
    };
    s.safety = {
        "This is a research test motor. Ketterly's hardware check is a planning aid: it ignores the axial pressure "
        "drop and the ignition transient.",
        "It does not replace a pressure-rated case design, a proof test, or your club and range safety rules.",
        "The worst model predicts " + fixed_decimals(inst.worst_p_pa / 1e6, 2) + " MPa at ignition against an "
        "allowable of " + fixed_decimals(inst.allowable_pa / 1e6, 2) + " MPa.",
    };
    return s;
}

OrderedJson write_build_sheet(const BuildSheet& s) {
    OrderedJson out = OrderedJson::object();
    append_member(out, "design_id", s.design_id);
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
