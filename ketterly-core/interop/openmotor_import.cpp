/*
 * Converts the bytes of an openMotor .ric file into a Motor. The parsed document is walked in
 * order: grains, nozzle, limits, propellant; the first thing that cannot be carried over ends the
 * import with a sentence for the user. Each grain becomes one section spanning its length, except
 * that a core opening behind an end burner is folded into the grain before it. Changes that do not
 * stop the import are collected as notes along the way and become the motor's notes at the end.
 */
#include "interop/openmotor_import.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include "geometry/shape_parts.hpp"
#include "interop/openmotor_read.hpp"
#include "interop/openmotor_star.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

YAML::Node member(const YAML::Node& mapping, const char* key) { return yaml_member(mapping, key); }

// Counts round to the nearest whole number, halves away from zero; negative
// or unreadable counts are 0 and huge ones stop at the largest count.
std::uint32_t count_of(double value) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0.0)) return 0;
    const double rounded = std::round(value);
    // Checked before the cast, because converting a double that does not fit the integer type is
    // undefined.
    if (rounded >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(rounded);
}

// 1.035 gives "103.5". A figure too long for the buffer is cut short by snprintf, not written past
// its end.
std::string percent_one_decimal(double fraction) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", fraction * 100.0);
    return text;
}

// Whether `grain`, closed at its head end, goes on the end burner that the
// grains read so far end with: a solid grain of the same diameter.
bool joins_end_burner(const std::vector<Grain>& grains, const Grain& grain) {
    if (grains.empty() || !starts_without_core(grain)) return false;
    const Grain& before = grains.back();
    const auto solid = [](const Section& s) { return s.kind == CoreShape::solid; };
    // The diameters must match exactly, with no tolerance. Once a section with a core has been
    // joined on, the grain is no longer all solid, so nothing more is added to it.
    return before.od == grain.od && std::all_of(before.sections.begin(), before.sections.end(), solid);
}

constexpr const char* kTypes =
    "It handles BATES, Conical, Finocyl, Star Grain, Moon Burner, D Grain, C Grain and End Burner grains.";

}  // namespace

// Properties that define a grain's shape are required, and a missing one is reported with the
// grain's label and the key. Most nozzle and limit values have defaults instead.
Result<Motor> import_openmotor_motor(std::string_view file_bytes) {
    auto document = read_ric_document(file_bytes);
    if (!document) return std::move(document).take_error();
    const YAML::Node& data = document->data;

    const YAML::Node grains = member(data, "grains");
    // A missing or malformed list means this is not an openMotor motor, while an empty list is a
    // motor without grains and gets its own sentence.
    if (!grains.IsSequence()) return fail(not_openmotor_error());
    if (grains.size() == 0) return fail("The openMotor motor has no grains.");

    std::vector<std::string> notes = {"Imported from openMotor."};
    // Compared part by part: 0.5.9 is old, and 0.6 without a patch number counts as 0.6.0, also
    // old. Version 0.0 without a patch number is not treated as old, so the conical rule below
    // leaves such files alone.
    const bool old_file = (document->version_major != 0 || document->version_minor != 0 ||
                           document->version_patch.has_value()) &&
                          std::make_tuple(document->version_major, document->version_minor,
                                          document->version_patch.value_or(0)) < std::make_tuple(0, 6, 1);

    Motor motor;
    for (std::size_t index = 0; index < grains.size(); ++index) {
        const YAML::Node grain_node = grains[index];
        const std::string type = yaml_text(member(grain_node, "type")).value_or("unknown");
        const YAML::Node props = member(grain_node, "properties");
        if (!props.IsDefined()) return fail(not_openmotor_error());
        // Numbered from 1 and only when there are several grains: "Grain 2 (BATES)", but "The
        // BATES grain" for a lone one.
        const std::string label = grains.size() == 1 ? "The " + type + " grain"
                                                     : "Grain " + std::to_string(index + 1) + " (" + type + ")";
        const auto no_key = [&](const char* key) {
            return fail(label + " in the openMotor file has no " + std::string(key) + ".");
        };
        const auto number = [&](const char* key) { return yaml_number(props, key); };

        Grain grain;
        auto diameter = number("diameter");
        if (!diameter) return no_key("diameter");
        auto length = number("length");
        if (!length) return no_key("length");
        grain.od = *diameter;
        grain.length = *length;
        // A missing key, or any word other than the three tested, leaves both ends free.
        const std::string inhibited = yaml_text(member(props, "inhibitedEnds")).value_or("");
        grain.inhibit_top = inhibited == "Top" || inhibited == "Both";
        grain.inhibit_bottom = inhibited == "Bottom" || inhibited == "Both";

        Section section;
        // Section lengths must add up to the grain's length; the joining step below keeps this
        // true by extending both.
        section.length = grain.length;
        if (type == "BATES") {
            auto core = number("coreDiameter");
            if (!core) return no_key("coreDiameter");
            section.kind = CoreShape::round;
            section.start.core_d = *core;
        } else if (type == "Conical") {
            auto forward = number("forwardCoreDiameter");
            if (!forward) return no_key("forwardCoreDiameter");
            auto aft = number("aftCoreDiameter");
            if (!aft) return no_key("aftCoreDiameter");
            section.kind = CoreShape::round;
            section.start.core_d = *forward;
            // Setting the end dimensions is what makes the section a taper; the other shapes leave
            // them unset.
            section.end = Dims{*aft, 0.0, 0.0, 0.0};
        } else if (type == "Finocyl") {
            // Only a value that reads as true refuses the grain; a file without the key is taken
            // as having ordinary fins.
            if (yaml_bool(member(props, "invertedFins")) == true)
                return fail(label + " has inverted fins, which Ketterly can't model.");
            auto core = number("coreDiameter");
            if (!core) return no_key("coreDiameter");
            auto fins = number("numFins");
            if (!fins) return no_key("numFins");
            const std::uint32_t count = count_of(*fins);
            section.start.core_d = *core;
            // Without fins this is a plain round core, so the fin dimensions are not asked for.
            if (count == 0) {
                section.kind = CoreShape::round;
            } else {
                auto fin_length = number("finLength");
                if (!fin_length) return no_key("finLength");
                auto fin_width = number("finWidth");
                if (!fin_width) return no_key("finWidth");
                section.kind = CoreShape::finocyl;
                section.count = count;
                // Fin length is measured from the core wall, but the section holds the diameter
                // across opposite tips: a 20 mm core with 10 mm fins gives 20 + 2 * 10 = 40 mm.
                section.start.tip_d = *core + 2.0 * *fin_length;
                section.start.width = *fin_width;
            }
        } else if (type == "Star Grain") {
            auto points = number("numPoints");
            if (!points) return no_key("numPoints");
            const std::uint32_t count = count_of(*points);
            // Tested after rounding, so 2.5 points count as 3 and pass while 2.4 count as 2 and
            // are refused.
            if (count < 3) return fail(label + " has fewer than 3 points, which Ketterly can't model.");
            // Matching the star's outline costs work in proportion to its points.
            if (count > shape_parts::kMostPointsOrFins)
                return fail(label + " has more than " + std::to_string(shape_parts::kMostPointsOrFins) +
                            " points, which Ketterly can't model.");
            auto point_length = number("pointLength");
            if (!point_length) return no_key("pointLength");
            auto point_width = number("pointWidth");
            if (!point_width) return no_key("pointWidth");
            // openMotor gives a length and width per point, whereas the section needs a core and a
            // tip diameter, so the shape is fitted. The fit can fail, and then no star is made.
            auto star = star_from_openmotor(count, *point_length, *point_width, grain.od);
            if (!star) return fail(label + ": its points are too wide to be a star Ketterly can draw.");
            section.kind = CoreShape::star;
            section.count = count;
            section.start.core_d = star->core_d;
            section.start.tip_d = star->tip_d;
        } else if (type == "Moon Burner") {
            auto core = number("coreDiameter");
            if (!core) return no_key("coreDiameter");
            auto offset = number("coreOffset");
            if (!offset) return no_key("coreOffset");
            // At exactly half the core diameter the axis lies on the core wall, which is refused
            // as well: a 20 mm core may be offset by 9 mm but not by 10.
            if (std::fabs(*offset) >= *core / 2.0)
                return fail(label + ": its core is offset so far that it no longer covers the grain axis, which "
                                    "Ketterly needs.");
            section.kind = CoreShape::moon;
            section.start.core_d = *core;
            // The sign only says to which side the core is moved, and in a round grain the two
            // sides are mirror images.
            section.start.offset = std::fabs(*offset);
        } else if (type == "D Grain") {
            auto offset = number("slotOffset");
            if (!offset) return no_key("slotOffset");
            section.kind = CoreShape::d_grain;
            section.start.offset = *offset;
        } else if (type == "C Grain") {
            auto width = number("slotWidth");
            if (!width) return no_key("slotWidth");
            auto offset = number("slotOffset");
            if (!offset) return no_key("slotOffset");
            section.kind = CoreShape::c_slot;
            section.start.width = *width;
            section.start.offset = *offset;
        } else if (type == "End Burner") {
            section.kind = CoreShape::solid;
            // Overrides whatever inhibitedEnds said above: the head face is closed and the aft
            // face burns.
            grain.inhibit_top = true;
            grain.inhibit_bottom = false;
        } else {
            return fail("The motor has a grain of type \"" + type + "\", which Ketterly can't model. " + kTypes);
        }

        // Runs after the shape is read and replaces the ends taken from the file. The note is
        // added only when that changes something, so a grain already marked "Both" gets none.
        if (type == "Conical" && old_file) {
            if (inhibited != "Both")
                notes.push_back(label + ": openMotor before 0.6.1 always inhibited both ends of a conical grain, "
                                        "so they are inhibited here too.");
            grain.inhibit_top = grain.inhibit_bottom = true;
        }
        // Added before the joining test, which judges the grain as a whole.
        grain.sections.push_back(section);
        if (joins_end_burner(motor.grains, grain)) {
            // openMotor stacks an end burner and the core that opens behind it
            // as two grains; Ketterly holds them as one, the solid end first,
            // as only the grain at the head of the motor may start closed.
            Grain& before = motor.grains.back();
            // A 30 mm end burner followed by a 70 mm grain becomes one 100 mm grain with sections
            // of 30 and 70 mm. The aft end now belongs to the later grain, so its inhibition is
            // taken over, while the head keeps the end burner's.
            before.length += grain.length;
            before.sections.push_back(section);
            before.inhibit_bottom = grain.inhibit_bottom;
            // The check is on the combined grain, not on the later piece alone, though the message
            // carries the later piece's label.
            if (auto finding = validate_grain(before)) return fail(prefix_message(label, *finding));
            notes.push_back(label + ": read as one grain with the end burner before it, which Ketterly holds as the "
                                    "grain's solid head end. openMotor burns the end burner's whole face from "
                                    "ignition; Ketterly burns that face only where the flame reaches it, so it starts "
                                    "with less burning area than openMotor.");
            // The section already lives in the grain before, so adding this grain too would count
            // it twice.
            continue;
        }
        if (auto finding = validate_grain(grain)) return fail(prefix_message(label, *finding));
        motor.grains.push_back(std::move(grain));
    }

    const YAML::Node nozzle = member(data, "nozzle");
    if (!nozzle.IsDefined()) return fail(not_openmotor_error());
    auto throat = yaml_number(nozzle, "throat");
    if (!throat) return fail(not_openmotor_error());
    motor.nozzle.throat_d = *throat;
    // Without an exit diameter the nozzle ends at its throat, an expansion ratio of 1.
    motor.nozzle.exit_d = yaml_number(nozzle, "exit").value_or(*throat);
    motor.nozzle.efficiency = yaml_number(nozzle, "efficiency").value_or(1.0);
    // The note is composed before the value is cut to 1.0, since it quotes the original figure.
    if (motor.nozzle.efficiency > 1.0) {
        notes.push_back("openMotor's nozzle efficiency was " + percent_one_decimal(motor.nozzle.efficiency) +
                        "%; Ketterly allows up to 100%.");
        motor.nozzle.efficiency = 1.0;
    }
    motor.nozzle.div_half_angle = yaml_number(nozzle, "divAngle").value_or(15.0);
    // Keeps the throat diameter from the file as it is.
    motor.nozzle.sizing = ThroatSizing{ThroatSizingMode::fixed, 0.0};
    // Zero, negative, infinite and NaN coefficients all mean no erosion.
    if (auto erosion = yaml_number(nozzle, "erosionCoeff"); erosion && std::isfinite(*erosion) && *erosion > 0.0)
        motor.nozzle.erosion = ThroatErosion{ThroatErosionMode::pressure, *erosion};
    else
        motor.nozzle.erosion = ThroatErosion{ThroatErosionMode::none, 0.0};
    // Either value above zero brings the note, which names both.
    if (yaml_number(nozzle, "throatLength").value_or(0.0) > 0.0 || yaml_number(nozzle, "slagCoeff").value_or(0.0) > 0.0)
        notes.push_back("The throat length and the slag coefficient were not imported; Ketterly does not model them.");

    const YAML::Node config = member(data, "config");
    // Each limit falls back by itself when its value cannot be read. The pressure default is 1000
    // psi in pascals, and the ambient one is the standard atmosphere.
    motor.limits.max_pressure = yaml_number(config, "maxPressure").value_or(6894757.293168);
    motor.limits.max_mass_flux = yaml_number(config, "maxMassFlux").value_or(703.0695796391593);
    motor.limits.min_port_throat = yaml_number(config, "minPortThroat").value_or(1.0);
    motor.limits.ambient_pressure = yaml_number(config, "ambPressure").value_or(101325.0);
    motor.limits.resolution = Resolution::normal;
    motor.limits.max_stack_length.reset();

    const YAML::Node propellant = member(data, "propellant");
    // Anything but a mapping here is treated as no propellant chosen, with advice on how to mend
    // the file.
    if (!propellant.IsMap())
        return fail("The openMotor motor has no propellant chosen. Pick one in openMotor and save it again.");
    auto converted = read_openmotor_propellant(propellant);
    if (!converted) return std::move(converted).take_error();
    // Must come before the move below, which may leave the converted notes empty. The propellant
    // keeps its own copy of them.
    if (!converted->notes.empty()) notes.push_back(converted->notes);
    motor.propellant = std::move(*converted);

    // Line feeds go between notes only, so there is none at the end. The list is never empty, as
    // it starts with the import line.
    for (std::size_t i = 0; i < notes.size(); ++i) motor.notes += (i ? "\n" : "") + notes[i];
    return motor;
}

}  // namespace ketterly
