/*
 * Builds the flight-motor document in one pass. The grains are reduced to their widest diameter
 * and stacked length, and refusal() then tests the design, the curve and the entered figures; the
 * rest relies on it having passed, as it reads the design stamp and the last simulation step
 * without asking again. Notes go into the document while advisories go back to the caller. The
 * motor body has to be complete before its hash is taken, and the finished document goes through
 * check_flight_motor before it is returned.
 */
#include "flight_export/build_flight_motor.hpp"

#include <algorithm>
#include <cmath>

#include "case_link/case_id.hpp"
#include "case_link/design_stamp.hpp"
#include "design/design_id.hpp"
#include "export/rasp_eng.hpp"
#include "flight_export/flight_export_check.hpp"
#include "flight_export/flight_motor_check.hpp"
#include "json/write.hpp"
#include "flight_export/flight_motor_id.hpp"
#include "flight_export/motor_mass_properties.hpp"
#include "propellant/propellant_class.hpp"
#include "propellant/propellant_identity.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// The most points that the thrust curve may keep after thinning.
constexpr size_t kMostCurvePoints = 300;

// The comparison alone would let infinity through, so finiteness is asked for as well. NaN fails
// both.
bool positive(double x) { return std::isfinite(x) && x > 0.0; }

// Millimetres with the given decimals, or inches with two more.
std::string length_text(double metres, int mm_decimals, UnitSystem units) {
    return length_words(metres, mm_decimals, units);
}

std::string mass_text(double kg, UnitSystem units) {
    // Three decimals in either unit: 0.5 kg reads 0.500 kg or 1.102 lb.
    if (units == UnitSystem::imperial) return fixed_decimals(kg / 0.45359237, 3) + " lb";
    return fixed_decimals(kg, 3) + " kg";
}

// A double as the document holds it; the writer turns what is not finite into null.
Json number(double x) { return std::isfinite(x) ? Json(x) : Json(nullptr); }

// Writes a history as an array of [time, value] pairs. An empty history becomes an empty array,
// which is not the same as the null that stands for no history.
Json history_value(const History& points) {
    Json out = Json::array();
    for (const auto& [t, x] : points) out.push_back(Json::array({number(t), number(x)}));
    return out;
}

// Equal only when all four are equal numbers: a NaN on either side differs.
bool same_dims(const Dims& a, const Dims& b) {
    return a.core_d == b.core_d && a.tip_d == b.tip_d && a.width == b.width && a.offset == b.offset;
}

std::string case_label(const CaseRef& c) { return c.name.empty() ? c.id : c.name; }

// The first refusal of the design's numbers, in the order the user is told.
std::optional<std::string> refusal(const Motor& motor, const SimResult& curve, const FlightBuildInput& in,
                                   double widest, double stack) {
    // The stamp is tested first because the hash comparison below reads it. An id that is not in
    // the form of a design id counts as not saved.
    const auto stamp = saved_design_stamp(motor);
    if (!stamp || !is_design_id(stamp->id)) return kSaveBeforeSkarrow;
    // The hash is worked out afresh from the motor in hand, so an edit made after saving, such as
    // a grain length changed to 0.11 m, no longer matches the saved one.
    if (compute_design_id(motor) != stamp->content_sha256)
        return "Save your changes first, so the motor Skarrow gets is the saved revision.";
    // Diameter and length are shown to be positive and finite before anything is compared with
    // them. A NaN would make the later comparisons false and slip past them.
    if (!positive(in.diameter)) return "Enter the motor diameter (the case's outside diameter).";
    if (!positive(in.length)) return "Enter the motor length, closures and nozzle included.";
    const UnitSystem u = in.units;
    const bool imperial = u == UnitSystem::imperial;
    if (larger_than_flight_reads(in.diameter, in.length))
        return "A motor " + length_text(in.diameter, 0, u) + " across and " + length_text(in.length, 0, u) +
               " long is larger than Skarrow reads (" + (imperial ? "39.4 in across, 787 in long" : "1 m across, 20 m long") +
               "). Check the motor diameter and length.";
    // Allows the grain to be wider by about one part in ten thousand. For a 54 mm grain the limit
    // is 53.9946 mm: a motor of 53.9973 mm passes and one of 53.9892 mm is refused.
    if (0.9999 * widest > in.diameter)
        return "The motor diameter (" + length_text(in.diameter, 1, u) + ") is smaller than the widest grain (" +
               length_text(widest, 1, u) + "). Enter the case's outside diameter.";
    const double propellant = curve.summary.propellant_mass;
    // Written as negated comparisons so that a NaN propellant mass is refused too. A loaded mass
    // equal to the propellant passes and leaves a burnout mass of 0; the last test refuses zero
    // when the propellant is zero as well.
    if (!std::isfinite(in.loaded_mass) || !(in.loaded_mass >= propellant) || !(in.loaded_mass > 0.0))
        return "Enter the loaded mass: the whole motor with its propellant, at least the " + mass_text(propellant, u) +
               " of propellant.";
    // The slack is one part in a thousand here: a 200 mm stack accepts a length of 199.9 mm and
    // refuses 199.7 mm.
    if (0.999 * stack > in.length)
        return "The motor length is shorter than the " + length_text(stack, 1, u) +
               " propellant stack. Enter the whole motor's length.";
    const double ambient = motor.limits.ambient_pressure;
    if (!readable_ambient(ambient)) {
        const std::string shown = imperial ? fixed_decimals(psi_of(ambient), 2) + " psi" : fixed_decimals(ambient, 0) + " Pa";
        return "The design's ambient pressure (" + shown + ") is outside " + (imperial ? "0.145–29.0 psi" : "1–200 kPa") +
               ", which Skarrow refuses. Check it on the Design page.";
    }
    // The throat is the one the simulation ran with, which the design alone may not tell when its
    // throat is sized. The exit comes from the design.
    const double throat = curve.summary.throat_d, exit = motor.nozzle.exit_d;
    if (!positive(throat) || !positive(exit))
        return "The nozzle needs a throat and an exit diameter above zero. Check the nozzle on the Design page.";
    // An exit equal to the throat is let through; only a smaller one is refused.
    if (throat > exit)
        return "The nozzle exit (" + length_text(exit, 1, u) + ") is smaller than the throat the simulation used (" +
               length_text(throat, 1, u) +
               "), so there is no nozzle to fly. On the Design page, make the exit larger or the throat smaller.";
    if (exit_wider_than_motor(exit, in.diameter))
        return "The nozzle exit (" + length_text(exit, 1, u) + ") is more than 1.2 times the motor diameter (" +
               length_text(in.diameter, 1, u) + "), which Skarrow refuses as not fitting the motor. Check the motor diameter.";
    // Besides telling the user, this keeps an empty step list away from thrust_points, which reads
    // the last step. The negated comparison refuses a NaN impulse too.
    if (curve.steps.empty() || !(curve.summary.total_impulse > 0.0))
        return "The simulation gives this motor no thrust, so there is nothing to fly. Check the nozzle and the "
               "propellant on the Design page.";
    return std::nullopt;
}

// (0, 0), each step of positive time, then zero thrust half a step after the last.
std::vector<CurvePoint> thrust_points(const std::vector<SimStep>& steps) {
    // Needs at least one step, which refusal() has made sure of.
    std::vector<CurvePoint> points{{0.0, 0.0}};
    for (const SimStep& s : steps) {
        // A step at time 0 would put a second point on top of the (0, 0) that starts the curve. A
        // NaN time fails this test as well.
        if (!(s.t > 0.0)) continue;
        // Negative and NaN thrust both fail the comparison and are written as 0.
        points.push_back({s.t, s.thrust >= 0.0 ? s.thrust : 0.0});
    }
    const SimStep& last = steps.back();
    // A last step at 2.0 s with a length of 0.02 s closes the curve at 2.01 s. With a length of 0
    // there is no later moment, so no closing point is added.
    const double end = last.t + last.dt / 2.0;
    if (end > points.back().t) points.push_back({end, 0.0});
    return points;
}

// Turns NaN and the infinities into an absent value, so that the document's optional fields do not
// receive them.
std::optional<double> finite(double x) { return std::isfinite(x) ? std::optional<double>(x) : std::nullopt; }

using Doc = FlightMotorDocument;

}  // namespace

std::string grain_summary_text(const std::vector<Grain>& grains) {
    std::vector<std::string> words;
    for (const Grain& grain : grains) {
        for (const Section& section : grain.sections) {
            const std::string_view label = core_shape_label(section.kind);
            // A label whose second character is a space or a dash starts with a letter that names
            // the shape, so "D grain" and "C-slot" keep their capital. Other labels are put in
            // lower case. The length is tested first because label[1] is read.
            std::string word = label.size() > 1 && (label[1] == ' ' || label[1] == '-') ? std::string(label)
                                                                                       : ascii_lowercase(label);
            // The prefix goes on before the search for duplicates, so a straight and a tapered
            // core of one kind are listed as two words.
            if (section.end && !same_dims(section.start, *section.end)) word = "tapered " + word;
            if (std::ranges::find(words, word) == words.end()) words.push_back(std::move(word));
        }
    }
    // The number counts grains and the words count kinds: three equal grains give "3 grains:
    // round". Words stand in the order in which they first appear.
    std::string text = std::to_string(grains.size()) + " grain" + (grains.size() == 1 ? "" : "s") + ": ";
    for (size_t i = 0; i < words.size(); ++i) text += (i > 0 ? " + " : "") + words[i];
    return text;
}

std::string method_without_version(std::string_view label) {
    // Without a " v" in the label, find returns npos and substr then keeps the whole label, so
    // "M-KG" comes back as it was.
    return std::string(label.substr(0, label.find(" v")));
}

Result<std::vector<double>> flight_delays(std::string_view text) {
    // parse_delays itself reads "0" alone as a plugged motor, not as a delay
    // of zero seconds: the flight program takes an empty list as plugged.
    return parse_delays(text);
}

Result<BuiltFlightMotor> build_flight_motor(const Motor& motor, const SimResult& curve, const FlightBuildInput& in,
                                            std::string_view generator, std::string_view written_utc) {
    double widest = 0.0, stack = 0.0;
    for (const Grain& g : motor.grains) {
        if (g.od > widest) widest = g.od;
        stack += g.length;
    }
    // Comes before any part of the document is built, since the code below depends on what it has
    // tested.
    if (auto refused = refusal(motor, curve, in, widest, stack)) return fail(std::move(*refused));
    // Reads the stamp without a test because refusal() has returned already when there is none.
    const DesignStamp stamp = *saved_design_stamp(motor);
    const SimSummary& summary = curve.summary;
    const double propellant = summary.propellant_mass;
    // Not below zero, because refusal() demands a loaded mass of at least the propellant.
    const double burnout = in.loaded_mass - propellant;

    // Trimmed before the test for empty, so a name of nothing but spaces also becomes "Untitled
    // motor".
    std::string design_name(trim_unicode_space(motor.name));
    if (design_name.empty()) design_name = "Untitled motor";
    std::string designation(trim_unicode_space(in.designation));
    // A blank designation falls back to the one the simulation worked out.
    if (designation.empty()) designation = summary.designation;
    const std::string propellant_name(trim_unicode_space(motor.propellant.name));

    std::vector<std::string> notes, advisories;
    // The presence of a method label is what marks the curve as erosive, here and in the ketterly
    // section at the end.
    if (in.method_label)
        notes.push_back("Predicted by Ketterly with erosive burning (method " + *in.method_label + "), propellant " +
                        propellant_name + ".");
    else
        notes.push_back("Predicted by Ketterly's standard simulation (no erosive burning), propellant " +
                        propellant_name + ".");

    // Both stay null unless a linked case fills them, and null is what later keeps them out of the
    // motor body.
    Json case_object = nullptr;
    Json cg_history = nullptr;
    if (in.linked_case) {
        const CaseRef& found = in.linked_case->case_ref;
        notes.push_back("Built for Wendle case " + case_label(found) + " (revision " + std::to_string(found.revision) + ").");
        // The case that was found supplies the figures even when its revision is not the one the
        // design names. With the design at revision 2 and the case at 3, the file carries revision
        // 3, and the user is told so.
        if (motor.case_ref && motor.case_ref->id == found.id && motor.case_ref->revision != found.revision) {
            advisories.push_back("Wendle now has revision " + std::to_string(found.revision) + " of " +
                                 case_label(found) + "; the design is linked to revision " +
                                 std::to_string(motor.case_ref->revision) + ". The file carries revision " +
                                 std::to_string(found.revision) + "'s mass and length.");
        }
        CaseMassProperties props =
            case_mass_properties(*in.linked_case, in.length, burnout, stack, in.mass_history, in.units);
        case_object = std::move(props.case_object);
        if (props.cg_history) cg_history = history_value(*props.cg_history);
        for (auto& n : props.notes) notes.push_back(std::move(n));
        for (auto& a : props.advisories) advisories.push_back(std::move(a));
    } else if (motor.case_ref) {
        // The design names a case that was not handed in. The note can still give its name and
        // revision from the design, while the advisory says that its figures were left out and
        // why.
        notes.push_back("Built for Wendle case " + case_label(*motor.case_ref) + " (revision " +
                        std::to_string(motor.case_ref->revision) + ").");
        advisories.push_back(
            in.linked_case_unread.empty()
                ? "The linked case is not in Documents/Brennock/Cases on this computer, so its mass, length and "
                  "centre of mass were not used."
                : in.linked_case_unread + " Its mass, length and centre of mass were not used.");
    }

    std::optional<std::string> method;
    // The notes above keep the full label with its version; the document's method fields take the
    // short form.
    if (in.method_label) method = method_without_version(*in.method_label);

    // The thrust curve, thinned to what the flight program reads.
    const std::vector<CurvePoint> points = thrust_points(curve.steps);
    Json times = Json::array(), thrusts = Json::array();
    // The thinning returns indices into points, so each time stays with its own thrust.
    for (size_t i : reduce_thrust_curve(points, kMostCurvePoints)) {
        times.push_back(number(points[i].t));
        thrusts.push_back(number(points[i].thrust));
    }

    // Delays are read after refusal(), so a mistyped list is reported once the design and the
    // other entries have passed.
    auto delays = flight_delays(in.delays);
    if (!delays) return std::move(delays).take_error();
    std::string notes_text;
    for (const std::string& n : notes) notes_text += (notes_text.empty() ? "" : " ") + n;

    FlightMotorDocument d;
    // A reference into d: what is set on m is part of the document at once.
    Doc::Body& m = d.motor;
    // Made from the design's id alone, without the revision, so later revisions of one design keep
    // the same motor id.
    m.id = flight_motor_uuid(stamp.id);
    // The outer trim removes the leading space that is left when the designation is empty.
    m.name = std::string(trim_unicode_space(designation + " " + design_name));
    m.diameter_m = finite(in.diameter);
    m.length_m = finite(in.length);
    m.loaded_mass_kg = finite(in.loaded_mass);
    m.propellant_mass_kg = finite(propellant);
    const double half_angle = motor.nozzle.div_half_angle, efficiency = motor.nozzle.efficiency;
    // A half angle that is not above zero is left out. The efficiency depends on both values: it
    // is written when it is readable itself and the half angle is readable too.
    m.nozzle = {
        .throat_diameter_m = finite(summary.throat_d),
        .exit_diameter_m = finite(motor.nozzle.exit_d),
        .divergence_half_angle_deg = positive(half_angle) ? std::optional<double>(half_angle) : std::nullopt,
        .efficiency = readable_efficiency(efficiency) && readable_half_angle(half_angle)
                          ? std::optional<double>(efficiency)
                          : std::nullopt,
    };
    m.curve = {std::move(times), std::move(thrusts), finite(motor.limits.ambient_pressure),
               {.design_id = stamp.id, .revision = stamp.revision}};
    // Worked out from the full list of simulation steps, not from the thinned thrust points.
    m.mass_kg_vs_t = history_value(motor_mass_history(in.loaded_mass, propellant, curve.steps));
    if (!cg_history.is_null()) m.cg_from_aft_m_vs_t = std::move(cg_history);
    if (!case_object.is_null()) m.case_part = std::move(case_object);
    m.grain = {stamp.id, stamp.revision, design_name};
    // The motor body needs some identifier, so the propellant's name stands in when its id is
    // missing or empty.
    const std::string propellant_id = motor.propellant.id && !motor.propellant.id->empty() ? *motor.propellant.id
                                                                                          : propellant_name;
    m.propellant = {propellant_id, propellant_name, finite(motor.propellant.density)};
    m.delays_s = Json::array();
    for (double delay : *delays) m.delays_s.push_back(number(delay));
    m.notes = notes_text;

    Doc::Research& research = d.research;
    research.grain_count = static_cast<uint64_t>(motor.grains.size());
    research.grain_od_m = finite(widest);
    research.grain_stack_length_m = finite(stack);
    research.grain_summary = grain_summary_text(motor.grains);
    research.propellant_name = propellant_name;
    research.peak_chamber_pressure_pa = finite(summary.peak_pressure);
    research.average_chamber_pressure_pa = finite(summary.avg_pressure);
    research.throat_diameter_m = finite(summary.throat_d);
    research.exit_diameter_m = finite(motor.nozzle.exit_d);
    // No fallback to the name here: the research section takes an id only if it has the form of a
    // propellant id.
    if (motor.propellant.id && is_propellant_id(*motor.propellant.id)) research.propellant_id = *motor.propellant.id;
    if (const std::string_view c = propellant_class_text(classify_propellant(motor.propellant)); !c.empty())
        research.propellant_class = std::string(c);
    research.erosive_method = method;
    if (in.linked_case) {
        const Interface& i = in.linked_case->interface;
        const auto usable = [](const std::optional<double>& x) { return x && positive(*x); };
        if (!in.linked_case->case_ref.name.empty()) research.case_name = in.linked_case->case_ref.name;
        if (i.material && !i.material->empty()) research.case_material = *i.material;
        if (usable(i.case_od)) research.case_od_m = *i.case_od;
        // Half the difference of the two diameters: 60 mm outside and 54 mm inside give a wall of
        // 3 mm. If the inside is not smaller than the outside, the result is not positive and no
        // wall is written.
        if (i.case_od && i.case_id && std::isfinite(*i.case_od) && std::isfinite(*i.case_id)) {
            const double wall = (*i.case_od - *i.case_id) / 2.0;
            if (positive(wall)) research.case_wall_m = wall;
        }
        // An assumed pressure is left out, and its basis is written only together with the
        // pressure, so neither stands alone.
        if (usable(i.meop) && !is_assumed(i)) {
            research.case_meop_pa = *i.meop;
            research.case_meop_basis = "gauge";
        }
    }

    d.generator = std::string(generator);
    d.written_utc = std::string(written_utc);
    d.design = {.id = stamp.id, .revision = stamp.revision, .name = design_name, .file = in.file_name};
    // Keeps the three known field names in the order given and drops other entries.
    for (const std::string& name : in.estimated)
        if (name == "diameter_m" || name == "length_m" || name == "loaded_mass_kg") d.estimated.push_back(name);
    // Taken once m is complete, since a field set later would not be covered. The generator and
    // the time of writing lie outside the body, so building the same inputs at another time gives
    // the same hash.
    d.inputs_sha256 = canonical_sha256_hex(to_value(write_flight_motor_body(m)));
    d.ketterly = {in.method_label ? "erosive" : "standard", method,
                  in.params && in.params->is_object() && !in.params->empty() ? in.params : std::nullopt};
    Json doc = to_value(write_flight_motor_document(d));

    // The last gate, over the whole document as it would be read. It catches what the tests in
    // refusal() do not cover, and then no document is returned.
    if (auto problem = check_flight_motor(doc))
        return fail("Skarrow would not read this motor: " + *problem + ". Nothing was written.");
    return BuiltFlightMotor{std::move(advisories), std::move(doc)};
}

}  // namespace ketterly
