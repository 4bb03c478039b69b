/*
 * Finds the first problem in a motor design and returns it as a sentence, or nothing when the
 * design passes. validate_motor works through the grains, then the propellant, then the nozzle,
 * and stops at the first finding. validate_grain checks a grain's overall size and mix of shapes
 * before its individual sections, so later steps can rely on what earlier ones established. Upper
 * limits are separate helpers, run after the basic checks on the same values. check_sized_throat
 * stands apart, because it needs a throat diameter that exists only after sizing.
 */
#include "validation/motor_validation.hpp"

#include <cmath>
#include <cstddef>

#include "geometry/shape_parts.hpp"
#include "propellant/burn_law.hpp"

namespace ketterly {

namespace {

using Finding = std::optional<std::string>;

using shape_parts::finite_positive;

// A section without separate end dimensions is the same at both ends, so its start serves as its
// nozzle end. The result refers into the section passed in.
const Dims& nozzle_end(const Section& s) { return s.end ? *s.end : s.start; }

// Neighbouring sections of a slot (offset and width) or flat (offset) must
// meet without a step.
Finding check_no_steps(const Grain& grain, bool compare_width) {
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // list.
    for (size_t i = 0; i + 1 < grain.sections.size(); ++i) {
        const Dims& a = nozzle_end(grain.sections[i]);
        const Dims& b = grain.sections[i + 1].start;
        // The tolerance of 1e-9 m absorbs rounding in equal dimensions; a step of 2e-9 m is
        // already refused.
        const bool step = std::fabs(a.offset - b.offset) > 1e-9 ||
                          (compare_width && std::fabs(a.width - b.width) > 1e-9);
        if (!step) continue;
        // Sections are numbered from 1 in messages, so i = 0 names section 2 as the later and
        // section 1 as the earlier.
        const std::string later = std::to_string(i + 2), earlier = std::to_string(i + 1);
        if (compare_width)
            return "C-slot: the slot can't step between sections; give section " + later +
                   " the same head-end width and offset as section " + earlier + " has at its nozzle end.";
        return "D grain: the flat can't step between sections; give section " + later +
               " the same head-end offset as section " + earlier + " has at its nozzle end.";
    }
    return std::nullopt;
}

// Far beyond any real motor, yet small enough that every area, volume and
// mass worked out from a design stays a finite number.
constexpr double kLargestSize = 1000.0;  // m
// This text goes into the messages and isn't derived from the number, so the two must be changed
// together.
constexpr const char* kLargestSizeText = "1000 m";

Finding too_large(const std::string& what) { return what + " can be at most " + kLargestSizeText + "."; }

// Every number of a section end, used by its shape or not, is a size in metres.
Finding check_dims_sizes(const Dims& d) {
    // Magnitudes are compared, so a huge negative number is refused as well as a huge positive
    // one.
    if (std::fabs(d.core_d) > kLargestSize) return too_large("A core section's core diameter");
    if (std::fabs(d.tip_d) > kLargestSize) return too_large("A core section's tip diameter");
    if (std::fabs(d.width) > kLargestSize) return too_large("A core section's width");
    if (std::fabs(d.offset) > kLargestSize)
        return std::string("A core section's offset can be at most ") + kLargestSizeText + " either side of the axis.";
    return std::nullopt;
}

// Propellant values beyond anything made, which could only overflow the
// chamber pressure and everything worked out from it.
Finding check_propellant_sizes(const Propellant& p) {
    if (p.density > 100000.0) return "The propellant density can be at most 100000 kg/m³.";
    for (const BurnTab& tab : p.tabs)
        if (tab.a > 1000.0) return "The burn rate coefficient a can be at most 1000.";
    if (p.cstar && *p.cstar > 100000.0) return "The characteristic velocity c* can be at most 100000 m/s.";
    // Flame temperature and molar mass are limited only when no c* is given; with one, their size
    // goes unchecked here.
    if (!p.cstar) {
        if (p.chamber_t > 100000.0) return "The flame temperature can be at most 100000 K.";
        if (p.molar_mass > 100000.0) return "The molar mass can be at most 100000 kg/kmol.";
    }
    return std::nullopt;
}

// Nozzle sizes and sizing targets beyond any motor.
Finding check_nozzle_sizes(const Nozzle& nozzle) {
    // The stored throat diameter counts only in fixed mode. With a sizing rule it is left
    // unchecked and the rule's target is limited instead.
    if (nozzle.sizing.mode == ThroatSizingMode::fixed && nozzle.throat_d > kLargestSize)
        return too_large("The nozzle's throat diameter");
    switch (nozzle.sizing.mode) {
        case ThroatSizingMode::fixed: break;
        case ThroatSizingMode::initial_kn:
        case ThroatSizingMode::peak_kn:
            if (nozzle.sizing.value > 1000000.0) return "The throat sizing's target Kn can be at most 1000000.";
            break;
        case ThroatSizingMode::peak_pressure:
            if (nozzle.sizing.value > 1e10) return "The throat sizing's target peak pressure can be at most 10 GPa.";
            break;
    }
    if (nozzle.exit_d > kLargestSize) return too_large("The nozzle's exit diameter");
    return std::nullopt;
}

}  // namespace

// validate_grain uses this to demand an inhibited head-end face, and validate_motor to keep such a
// grain at the head of the stack. An empty grain gives false, which also keeps front() from being
// called on an empty list.
bool starts_without_core(const Grain& grain) {
    if (grain.sections.empty()) return false;
    const Section& first = grain.sections.front();
    return first.kind == CoreShape::solid || (first.kind == CoreShape::round && first.start.core_d == 0.0);
}

std::optional<std::string> check_section_core(const SectionShape& s, double od) {
    switch (s.kind) {
        case CoreShape::round: return shape_parts::check_round(s, od);
        case CoreShape::star: return shape_parts::check_star(s, od);
        case CoreShape::finocyl: return shape_parts::check_finocyl(s, od);
        case CoreShape::moon: return shape_parts::check_moon(s, od);
        case CoreShape::d_grain: return shape_parts::check_d_grain(s, od);
        case CoreShape::c_slot: return shape_parts::check_c_slot(s, od);
        // A solid section has no core, so there are no core dimensions to check.
        case CoreShape::solid: return std::nullopt;
    }
    return std::nullopt;
}

// The order of steps matters beyond which message appears. The empty list is refused before the
// shape counts are compared with n, since zero D sections would otherwise equal zero sections. The
// head-end rules depend on the solid sections having been found to come first.
std::optional<std::string> validate_grain(const Grain& grain) {
    if (!finite_positive(grain.od) || !finite_positive(grain.length))
        return "Each grain needs an outside diameter and a length above zero.";
    if (grain.od > kLargestSize) return too_large("A grain's outside diameter");
    if (grain.length > kLargestSize) return too_large("A grain's length");
    const auto& sections = grain.sections;
    const size_t n = sections.size();
    if (n == 0) return "Each grain needs at least one core section.";

    size_t d_count = 0, c_count = 0;
    for (const auto& s : sections) {
        d_count += s.kind == CoreShape::d_grain;
        c_count += s.kind == CoreShape::c_slot;
    }
    if (d_count > 0 && d_count < n)
        return "A D grain's flat runs the whole grain, so it can't share a grain with other core shapes. Put the "
               "other shapes in a grain of their own.";
    if (c_count > 0) {
        if (c_count < n)
            return "A C-slot runs the whole grain, so it can't share a grain with other core shapes. Put the other "
                   "shapes in a grain of their own.";
        if (auto f = check_no_steps(grain, true)) return f;
    }
    // The mixed case has already returned, so here a grain with a D section consists of D sections
    // alone. Only the offset is compared, because a flat has no width.
    if (d_count == n)
        if (auto f = check_no_steps(grain, false)) return f;

    // m ends up as the number of leading solid sections, which is also the index of the first
    // section with a core. For solid, solid, round it is 2; for an all-solid grain it equals n.
    size_t m = 0;
    while (m < n && sections[m].kind == CoreShape::solid) ++m;
    for (size_t j = m; j < n; ++j)
        if (sections[j].kind == CoreShape::solid)
            return "A solid section must come before any core in the grain: gas from a core on its head-end side "
                   "would have no way out.";
    if (starts_without_core(grain) && !grain.inhibit_top)
        return "This grain has no core at its head end, so its head-end face can't burn: the gas would have no way "
               "out. Set the head-end face to Inhibited.";
    if (m == n && grain.inhibit_bottom)
        return "This grain is solid, so only its nozzle-end face can burn: set the nozzle-end face to Burns.";

    for (size_t j = 0; j < n; ++j) {
        const Section& s = sections[j];
        if (!finite_positive(s.length)) return "Every core section needs a length above zero.";
        if (s.length > kLargestSize) return too_large("A core section's length");
        if (auto f = check_dims_sizes(s.start)) return f;
        if (s.end)
            if (auto f = check_dims_sizes(*s.end)) return f;
        // The nozzle end is checked before the head end, so when both are wrong the nozzle end's
        // problem is reported.
        if (s.end)
            if (auto f = check_section_core(section_shape_at(s, grain.od, 1.0), grain.od)) return f;
        // A round section starting at zero skips the head-end check and must be a cone that opens
        // towards the nozzle, at index m. After one solid section m is 1, so a cone at index 1
        // passes; after a round section m is 0, so the same cone is refused. An untapered round
        // section of zero diameter is refused too, as its nozzle end is also zero.
        if (s.kind != CoreShape::round || s.start.core_d != 0.0) {
            if (auto f = check_section_core(section_shape_at(s, grain.od, 0.0), grain.od)) return f;
        } else if (!(j == m && nozzle_end(s).core_d > 0.0)) {
            return "Round section: only a cone straight after a solid section (or at the head end of the grain) can "
                   "start at zero diameter.";
        }
    }

    double total = 0.0;
    for (const auto& s : sections) total += s.length;
    // The tolerance is relative: a 0.3 m grain may differ from its sections' sum by 3e-7 m.
    if (std::fabs(total - grain.length) > grain.length * 1e-6) return "The core sections must add up to the grain length.";
    return std::nullopt;
}

std::optional<std::string> validate_motor(const Motor& motor) {
    const auto& grains = motor.grains;
    if (grains.empty()) return "Add at least one grain.";
    auto numbered = [](size_t index, const std::string& message) {
        return "Grain " + std::to_string(index + 1) + ": " + message;
    };
    // The first grain is handled outside the loop because it alone may lack a core at its head
    // end, and because a lone grain's message carries no number.
    if (auto f = validate_grain(grains[0])) return grains.size() == 1 ? *f : numbered(0, *f);
    for (size_t g = 1; g < grains.size(); ++g) {
        if (auto f = validate_grain(grains[g])) return numbered(g, *f);
        if (starts_without_core(grains[g]))
            return numbered(g, "an end burner (a grain with no core at its head end) must be the grain at the head "
                               "end: gas from grains forward of it would have no way out.");
    }

    if (auto f = validate_propellant(motor.propellant)) return f;
    if (auto f = check_propellant_sizes(motor.propellant)) return f;

    const Nozzle& nozzle = motor.nozzle;
    // A sizing rule's target must be a usable number, or the sized throat
    // (and every figure after it) comes out zero or not a number.
    switch (nozzle.sizing.mode) {
        case ThroatSizingMode::fixed:
            // Written as a negated comparison so that NaN is refused too. An infinite diameter
            // passes here and is caught by check_nozzle_sizes.
            if (!(nozzle.throat_d > 0.0)) return "The nozzle needs a throat diameter above zero.";
            break;
        case ThroatSizingMode::initial_kn:
            if (!finite_positive(nozzle.sizing.value))
                return "The throat sizing needs a target initial Kn above zero.";
            break;
        case ThroatSizingMode::peak_kn:
            if (!finite_positive(nozzle.sizing.value)) return "The throat sizing needs a target peak Kn above zero.";
            break;
        case ThroatSizingMode::peak_pressure:
            if (!finite_positive(nozzle.sizing.value))
                return "The throat sizing needs a target peak pressure above zero.";
            break;
    }
    if (!(nozzle.exit_d > 0.0)) return "The nozzle needs an exit diameter above zero.";
    if (!(nozzle.efficiency > 0.0 && nozzle.efficiency <= 1.0)) return "The nozzle efficiency must be between 0 and 100%.";
    return check_nozzle_sizes(nozzle);
}

// In fixed mode nothing was sized, so the diameter passes whatever it is; validate_motor has its
// own check for that case.
std::optional<std::string> check_sized_throat(const Nozzle& nozzle, double throat_d) {
    if (nozzle.sizing.mode == ThroatSizingMode::fixed || finite_positive(throat_d)) return std::nullopt;
    return "The throat can't be sized: the grains give no burning area for the sizing rule to work from. Check the "
           "grain stack, or set the throat sizing to Fixed and give a throat diameter.";
}

}  // namespace ketterly
