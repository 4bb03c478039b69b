/*
 * Flattens the sections of every grain into one list of export grains, head end first, and gathers
 * notes about what the other program cannot match. A constant section gives one export grain, a
 * round taper gives one cone where cones are allowed, and other tapers are cut by add_steps.
 * Pieces start with both ends inhibited; once a grain's pieces are in the list, its own end
 * settings replace those of its first and last piece. Notes on the boundaries between sections
 * follow the grain's taper notes.
 */
#include "interop/stepped_cores.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "geometry/section_shape.hpp"
#include "interop/number_text.hpp"

namespace ketterly {

namespace {

// No step changes the size by more than this share of the reference size,
// unless the cap on steps applies.
constexpr double kStepChange = 0.02;
// Takes precedence over kStepChange: a change of 0.5 would need 25 steps but gets 20, of 2.5%
// each.
constexpr int kMostSteps = 20;

// Copies just the dimensions that the chosen shape holds. The switch has no default, so a compiler
// can warn about a new CoreShape; the return after it covers a value outside the enumerators.
ExportShape export_shape(CoreShape kind, const Dims& d, std::uint32_t count) {
    switch (kind) {
        case CoreShape::round: return RoundCore{d.core_d};
        case CoreShape::star: return StarCore{d.core_d, d.tip_d, count};
        case CoreShape::finocyl: return FinocylCore{d.core_d, d.tip_d, d.width, count};
        case CoreShape::moon: return MoonCore{d.core_d, d.offset};
        case CoreShape::d_grain: return DGrainCore{d.offset};
        case CoreShape::c_slot: return CSlotCore{d.width, d.offset};
        case CoreShape::solid: return SolidCore{};
    }
    return SolidCore{};
}

// |a - b| over the reference, 0 unless the reference is above zero.
double relative_change(double a, double b, double reference) {
    // A dimension that is zero at both ends has a zero reference. Dividing would give NaN, which
    // must not reach the std::max in add_steps.
    return reference > 0.0 ? std::fabs(a - b) / reference : 0.0;
}

// Linear between the ends: f = 0 gives a and f = 1 gives b.
Dims dims_at(const Dims& a, const Dims& b, double f) {
    return {a.core_d + (b.core_d - a.core_d) * f, a.tip_d + (b.tip_d - a.tip_d) * f,
            a.width + (b.width - a.width) * f, a.offset + (b.offset - a.offset) * f};
}

double section_port_area(const Section& s, const Dims& d, double od) {
    return port_area(SectionShape{d.core_d, d.tip_d, d.width, d.offset, od, s.count, s.kind});
}

// A tapered section as straight steps, with the note that says so.
void add_steps(const Section& s, double od, const std::string& place, std::string_view format_name,
               UnitSystem units, std::vector<ExportGrain>& out, std::vector<std::string>& notes) {
    // s.end is read without a test, so the caller must have found the section tapered first.
    const Dims& a = s.start;
    const Dims& b = *s.end;
    // The export shapes of these two kinds have no core diameter, so their offset is measured
    // against the grain's outer radius instead.
    const bool flat_or_slot = s.kind == CoreShape::d_grain || s.kind == CoreShape::c_slot;
    const double reference = flat_or_slot ? od / 2.0 : std::max(a.core_d, b.core_d);
    // The dimension that changes most decides the step count. Tips going from 60 to 50 mm give 10
    // / 60 = 0.167, hence 9 steps, even if the core diameter stays the same.
    const double r = std::max({relative_change(a.core_d, b.core_d, reference),
                               relative_change(a.tip_d, b.tip_d, std::max(a.tip_d, b.tip_d)),
                               relative_change(a.width, b.width, std::max(a.width, b.width)),
                               relative_change(a.offset, b.offset, reference)});
    // Taking off 1e-9 keeps a quotient that is whole except for rounding from gaining a step. The
    // lower bound of 1 matters because n divides the length below.
    const int n = static_cast<int>(std::clamp(std::ceil(r / kStepChange - 1e-9), 1.0, double(kMostSteps)));
    for (int j = 0; j < n; ++j) {
        // The middle of step j: with 17 steps the first lies at 0.5 / 17 = 0.029 and the last at
        // 16.5 / 17 = 0.971, so neither end size is written itself.
        const double f = std::min(1.0, (j + 0.5) / n);
        out.push_back({export_shape(s.kind, dims_at(a, b, f), s.count), od, s.length / n, true, true});
    }
    std::string note = place + ": " + std::string(format_name) + " has no tapered " + std::string(core_shape_label(s.kind)) +
                       " core, so the taper is written as " + std::to_string(n) + " straight grains " +
                       sig_length_text(s.length / n, 4, units) +
                       " long, each with the size at its middle and its ends inhibited.";
    // Reached when the cap cut the count, as r / n otherwise stays at about 0.02 or less. The
    // limit is slightly higher so that r = 0.4002, capped at 20 steps of 2.001%, adds no sentence.
    if (r / n > 0.02002) {
        char percent[32];
        std::snprintf(percent, sizeof percent, "%.1f", r / n * 100.0);
        note += " Each step still changes the size by up to " + std::string(percent) + "%.";
    }
    notes.push_back(std::move(note));
}

// Notes for the boundaries between a grain's sections that the outside
// program cannot burn as Ketterly does.
void add_boundary_notes(const Grain& grain, const std::string& label, std::string_view format_name,
                        UnitSystem units, std::vector<std::string>& notes) {
    const std::string format(format_name);
    double position = 0.0;
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for a grain
    // without sections.
    for (std::size_t i = 0; i + 1 < grain.sections.size(); ++i) {
        const Section& s = grain.sections[i];
        const Section& t = grain.sections[i + 1];
        // Added before the early continues, so that later boundaries are still measured from the
        // forward end.
        position += s.length;
        if (s.kind == CoreShape::solid) {
            if (t.kind == CoreShape::solid) continue;
            notes.push_back(label + ": " + format + " burns an end burner's whole face from ignition, but here only "
                            "the bottom of the cone or hole in its end is bare until the flame reaches the rest, so " +
                            format + " starts with more burning area than Ketterly.");
            continue;
        }
        // Compares the faces that meet: the rear size of a tapered s with the front size of t.
        const double a = section_port_area(s, s.end ? *s.end : s.start, grain.od);
        // A solid neighbour has no port, so the threshold below becomes zero and any open port of
        // s counts as a step.
        const double b = t.kind == CoreShape::solid ? 0.0 : section_port_area(t, t.start, grain.od);
        // Relative to the smaller port: cores of 20 and 30 mm differ by 125% of it and are noted.
        // The strict comparison keeps two equal areas, even two zeros, silent.
        if (std::fabs(a - b) > 0.01 * std::min(a, b)) {
            notes.push_back(label + ": the step in the core " + sig_length_text(position, 4, units) +
                            " from its forward end bares a ring of propellant face that Ketterly burns. " + format +
                            " cannot burn part of a face, so that face is inhibited and its burning area at ignition "
                            "is a little lower.");
        }
    }
}

}  // namespace

std::vector<ExportGrain> describe_stepped_grain(const std::vector<Grain>& grains, bool cones_allowed,
                                                std::string_view format_name, std::vector<std::string>& notes,
                                                UnitSystem units) {
    std::vector<ExportGrain> out;
    for (std::size_t i = 0; i < grains.size(); ++i) {
        const Grain& grain = grains[i];
        const std::string label = grains.size() < 2 ? "The grain" : "Grain " + std::to_string(i + 1);
        // Index of this grain's first piece, needed because out already holds the pieces of
        // earlier grains.
        const std::size_t first = out.size();
        for (std::size_t k = 0; k < grain.sections.size(); ++k) {
            const Section& s = grain.sections[k];
            if (!is_tapered(s)) {
                out.push_back({export_shape(s.kind, s.start, s.count), grain.od, s.length, true, true});
            } else if (s.kind == CoreShape::round && cones_allowed) {
                out.push_back({ConeCore{s.start.core_d, s.end->core_d}, grain.od, s.length, true, true});
            } else {
                const std::string place =
                    grain.sections.size() == 1 ? label : label + ", section " + std::to_string(k + 1);
                add_steps(s, grain.od, place, format_name, units, out, notes);
            }
        }
        // A grain without sections adds nothing; out[first] would then be past the end and
        // out.back() would belong to an earlier grain. A single piece receives both settings.
        if (out.size() > first) {
            out[first].inhibit_top = grain.inhibit_top;
            out.back().inhibit_bottom = grain.inhibit_bottom;
        }
        add_boundary_notes(grain, label, format_name, units, notes);
    }
    return out;
}

void dedupe_notes(std::vector<std::string>& notes) {
    std::unordered_set<std::string> seen;
    // insert reports false for a text already seen. The set keeps its own copies, so strings moved
    // within the vector during the erase do not affect it.
    std::erase_if(notes, [&](const std::string& note) { return !seen.insert(note).second; });
}

}  // namespace ketterly
