#include "validation/motor_validation.hpp"

#include <cmath>
#include <cstddef>

#include "propellant/burn_law.hpp"

namespace ketterly {

namespace {

using Finding = std::optional<std::string>;

bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

std::string core_diameter_message(const char* word) {
    return std::string(word) + " section: the core diameter must be above zero.";
}
std::string reaches_outside_message(const char* word) {
    return std::string(word) + " section: the core reaches the outside of the grain.";
}

const char* const kSlotBottomMessage =
    "C-slot: the slot bottom must sit inside the grain: its offset from the axis must be less than the "
    "grain's radius.";

const Dims& nozzle_end(const Section& s) { return s.end ? *s.end : s.start; }

// Neighbouring sections of a slot (offset and width) or flat (offset) must
// meet without a step.
Finding check_no_steps(const Grain& grain, bool compare_width) {
    for (size_t i = 0; i + 1 < grain.sections.size(); ++i) {
        const Dims& a = nozzle_end(grain.sections[i]);
        const Dims& b = grain.sections[i + 1].start;
        const bool step = std::fabs(a.offset - b.offset) > 1e-9 ||
                          (compare_width && std::fabs(a.width - b.width) > 1e-9);
        if (!step) continue;
        const std::string later = std::to_string(i + 2), earlier = std::to_string(i + 1);
        if (compare_width)
            return "C-slot: the slot can't step between sections; give section " + later +
                   " the same head-end width and offset as section " + earlier + " has at its nozzle end.";
        return "D grain: the flat can't step between sections; give section " + later +
               " the same head-end offset as section " + earlier + " has at its nozzle end.";
    }
    return std::nullopt;
}

}  // namespace

bool starts_without_core(const Grain& grain) {
    if (grain.sections.empty()) return false;
    const Section& first = grain.sections.front();
    return first.kind == CoreShape::solid || (first.kind == CoreShape::round && first.start.core_d == 0.0);
}

std::optional<std::string> check_section_core(const SectionShape& s, double od) {
    const double r = od / 2.0;
    switch (s.kind) {
        case CoreShape::round:
            if (!finite_positive(s.core_d)) return core_diameter_message("Round");
            if (s.core_d / 2.0 >= 0.999 * r) return reaches_outside_message("Round");
            return std::nullopt;
        case CoreShape::star:
            if (!finite_positive(s.core_d)) return core_diameter_message("Star");
            if (s.count < 3) return "Star section: use at least 3 points.";
            if (s.core_d >= s.tip_d) return "Star section: the tip diameter must be larger than the valley diameter.";
            if (std::fmax(s.core_d, s.tip_d) / 2.0 >= 0.999 * r) return reaches_outside_message("Star");
            return std::nullopt;
        case CoreShape::finocyl:
            if (!finite_positive(s.core_d)) return core_diameter_message("Finocyl");
            if (s.count == 0) return "Finocyl section: use at least 1 fin.";
            if (!(s.width > 0.0)) return "Finocyl section: the fin width must be above zero.";
            if (s.width >= s.core_d) return "Finocyl section: the fins must be narrower than the core diameter.";
            if (s.core_d >= s.tip_d) return "Finocyl section: the fin tip diameter must be larger than the core diameter.";
            if (s.count >= 2 && s.width / 2.0 >= std::sin(3.141592653589793 / s.count) * s.core_d / 2.0)
                return "Finocyl section: the fins are so wide they touch each other at the core.";
            if (std::fmax(s.core_d / 2.0, std::sqrt((s.width / 2.0) * (s.width / 2.0) + (s.tip_d / 2.0) * (s.tip_d / 2.0))) >=
                0.999 * r)
                return reaches_outside_message("Finocyl");
            return std::nullopt;
        case CoreShape::moon:
            if (!finite_positive(s.core_d)) return core_diameter_message("Moon");
            if (!(s.offset == 0.0 || finite_positive(s.offset))) return "Moon section: the offset must be zero or more.";
            if (s.core_d / 2.0 + s.offset > 1.000000001 * r)
                return "Moon section: the core reaches past the outside of the grain: the offset plus the core radius "
                       "must be no more than the grain radius.";
            return std::nullopt;
        case CoreShape::d_grain:
            if (!(std::isfinite(s.offset) && std::fabs(s.offset) < 0.98 * r))
                return "D grain: the flat must sit inside the grain: its offset from the axis must be less than the "
                       "grain's radius, either side of the axis.";
            return std::nullopt;
        case CoreShape::c_slot: {
            if (!finite_positive(s.width)) return "C-slot: the slot width must be above zero.";
            if (s.width >= 0.95 * od) return "C-slot: the slot must be narrower than the grain.";
            if (!std::isfinite(s.offset)) return kSlotBottomMessage;
            const double e = std::sqrt(std::fmax(r * r - s.width * s.width / 4.0, 0.0));
            const double g = 0.02 * r;
            if (s.offset >= e - g) return kSlotBottomMessage;
            if (s.offset <= g - e)
                return "C-slot: the slot would cut the grain in two: keep its bottom short of the far side of the grain.";
            return std::nullopt;
        }
        case CoreShape::solid:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> validate_grain(const Grain& grain) {
    if (!finite_positive(grain.od) || !finite_positive(grain.length))
        return "Each grain needs an outside diameter and a length above zero.";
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
    if (d_count == n)
        if (auto f = check_no_steps(grain, false)) return f;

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
        if (s.end)
            if (auto f = check_section_core(section_shape_at(s, grain.od, 1.0), grain.od)) return f;
        if (s.kind != CoreShape::round || s.start.core_d != 0.0) {
            if (auto f = check_section_core(section_shape_at(s, grain.od, 0.0), grain.od)) return f;
        } else if (!(j == m && nozzle_end(s).core_d > 0.0)) {
            return "Round section: only a cone straight after a solid section (or at the head end of the grain) can "
                   "start at zero diameter.";
        }
    }

    double total = 0.0;
    for (const auto& s : sections) total += s.length;
    if (std::fabs(total - grain.length) > grain.length * 1e-6) return "The core sections must add up to the grain length.";
    return std::nullopt;
}

std::optional<std::string> validate_motor(const Motor& motor) {
    const auto& grains = motor.grains;
    if (grains.empty()) return "Add at least one grain.";
    auto numbered = [](size_t index, const std::string& message) {
        return "Grain " + std::to_string(index + 1) + ": " + message;
    };
    if (auto f = validate_grain(grains[0])) return grains.size() == 1 ? *f : numbered(0, *f);
    for (size_t g = 1; g < grains.size(); ++g) {
        if (auto f = validate_grain(grains[g])) return numbered(g, *f);
        if (starts_without_core(grains[g]))
            return numbered(g, "an end burner (a grain with no core at its head end) must be the grain at the head "
                               "end: gas from grains forward of it would have no way out.");
    }

    if (auto f = validate_propellant(motor.propellant)) return f;

    const Nozzle& nozzle = motor.nozzle;
    // A sizing rule's target must be a usable number, or the sized throat
    // (and every figure after it) comes out zero or not a number.
    switch (nozzle.sizing.mode) {
        case ThroatSizingMode::fixed:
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
    return std::nullopt;
}

std::optional<std::string> check_sized_throat(const Nozzle& nozzle, double throat_d) {
    if (nozzle.sizing.mode == ThroatSizingMode::fixed || finite_positive(throat_d)) return std::nullopt;
    return "The throat can't be sized: the grains give no burning area for the sizing rule to work from. Check the "
           "grain stack, or set the throat sizing to Fixed and give a throat diameter.";
}

}  // namespace ketterly
