/*
 * Formats simulation steps and core geometry as CSV text. The burn table converts each step from
 * SI to the units its header names. The core profile takes the grains in order, chooses stations
 * along each, finds the section holding a station, interpolates that section's dimensions and
 * reduces them to a largest and a smallest diameter. Callers should ask core_profile_too_long
 * first, since core_profile_csv refuses nothing and merely caps the even stations of each grain.
 */
#include "export/export_tables.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace ketterly {

namespace {

constexpr double kPascalsPerPsi = 6894.757293168;
constexpr double kFluxPerImperialFlux = 703.0695796391593;  // kg/(m²·s) in one lb/(in²·s)
constexpr double kMetresPerInch = 0.0254;

// The comma comes first, so a row's opening column has to be appended without this helper.
void field(std::string& out, double value, int decimals) {
    out += ',';
    append_fixed(out, value, decimals);
}

// The star's radius along the ray through a valley, where its straight side
// from the tip meets the valley circle.
double star_valley_radius(const Dims& d, uint32_t count) {
    // A count below 3 is worked as 2, which makes alpha a right angle.
    const double n = count < 3 ? 2.0 : count;
    const double alpha = std::numbers::pi / n, a = d.core_d / 2.0, b = d.tip_d / 2.0;
    // Cross product of the ray at alpha and the side from the tip at (b, 0) to the valley point.
    // With core_d 12 mm, tip_d 30 mm and 5 points, alpha is 36°, a is 6, b is 15 and q about
    // 8.817, so the radius is 15 · 0.5878 · 6 / 8.817 = 6 mm.
    const double q = std::cos(alpha) * (std::sin(alpha) * a) - std::sin(alpha) * (std::cos(alpha) * a - b);
    // A vanishing q, as with a tip diameter of zero, would divide by zero.
    return std::fabs(q) < 1e-300 ? b : b * std::sin(alpha) * a / q;
}

struct Extent {
    double r_max, r_min;
    const char* shape;
};

Extent core_extent(CoreShape kind, uint32_t count, const Dims& d, double od) {
    switch (kind) {
        case CoreShape::round: return {d.core_d / 2.0, d.core_d / 2.0, "Round"};
        case CoreShape::star: return {std::max(d.core_d, d.tip_d) / 2.0, star_valley_radius(d, count), "Star"};
        case CoreShape::finocyl:
            // The farthest point of a fin is its outer corner, not the middle of its tip: width 6
            // mm and tip_d 36 mm give hypot(3, 18) = 18.248 mm.
            return {std::max(d.core_d / 2.0, std::hypot(d.width / 2.0, d.tip_d / 2.0)), d.core_d / 2.0, "Finocyl"};
        case CoreShape::moon:
            // Once the offset exceeds the bore's radius the axis lies outside the bore, and the
            // smallest radius stops at 0.
            return {std::fabs(d.offset) + d.core_d / 2.0, std::max(d.core_d / 2.0 - std::fabs(d.offset), 0.0), "Moon"};
        case CoreShape::d_grain: return {od / 2.0, std::fabs(d.offset), "D grain"};
        // A negative offset puts the slot's floor past the axis, so the smallest radius is 0.
        case CoreShape::c_slot: return {od / 2.0, std::max(d.offset, 0.0), "C-slot"};
        case CoreShape::solid: return {0.0, 0.0, "Solid"};
    }
    return {0.0, 0.0, "Solid"};
}

// The uniform station count of a grain: one spacing a millimetre at most,
// never beyond the row limit (the caller refuses such grains first).
size_t uniform_steps(double length) {
    const double g = std::ceil(length * 1000.0);
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!(g > 0)) return 0;
    // The limit is applied before the cast, because converting a double too large for size_t is
    // undefined.
    return static_cast<size_t>(std::min(g, kMaxCoreProfileRows));
}

// Merges the even stations with two for each section end, one 1e-9 m before it and one on it. The
// first samples the section that finishes and the second the one that begins, so a step in the
// core shows as two rows.
std::vector<double> stations(const Grain& grain) {
    const double length = grain.length;
    const size_t g = uniform_steps(length);
    std::vector<double> z;
    z.reserve(g + 1 + 2 * grain.sections.size());
    // Dividing before multiplying makes the last station exactly the grain's length, as k/g is
    // then 1.
    for (size_t k = 0; g > 0 && k <= g; ++k) z.push_back(static_cast<double>(k) / static_cast<double>(g) * length);
    double end = 0.0;
    for (const Section& s : grain.sections) {
        end += s.length;
        z.push_back(std::max(end - 1e-9, 0.0));
        z.push_back(std::min(end, length));
    }
    std::sort(z.begin(), z.end());
    std::vector<double> kept;
    kept.reserve(z.size());
    for (double v : z) {
        // Drops an end that falls on an even station, yet keeps the pairs 1e-9 m apart, which are
        // a thousand times wider than this tolerance.
        if (kept.empty() || !(v - kept.back() < 1e-12)) kept.push_back(v);
    }
    return kept;
}

void profile_row(std::string& out, size_t number, double offset, double z, const Grain& grain,
                 const std::vector<double>& ends) {
    // Looks for the first section ending beyond z, so a station exactly on a boundary belongs to
    // the next section. The last section takes whatever remains, including the grain's own end;
    // there must be at least one.
    size_t i = 0;
    while (i + 1 < ends.size() && !(ends[i] > z)) ++i;
    const Section& s = grain.sections[i];
    const double start = i == 0 ? 0.0 : ends[i - 1];
    const double ratio = (z - start) / s.length;
    // The comparisons also send NaN to 0, which is what 0/0 in a section of no length would give.
    const double f = ratio > 1.0 ? 1.0 : (ratio > 0.0 ? ratio : 0.0);
    const Dims& a = s.start;
    const Dims& b = s.end ? *s.end : s.start;
    auto lerp = [f](double x, double y) { return x + f * (y - x); };
    const Dims d{lerp(a.core_d, b.core_d), lerp(a.tip_d, b.tip_d), lerp(a.width, b.width), lerp(a.offset, b.offset)};
    const Extent e = core_extent(s.kind, s.count, d, grain.od);

    // Enough for the 20 digits of the largest 64-bit number.
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, number).ptr);
    field(out, (offset + z) * 1000.0, 3);
    field(out, (offset + z) / kMetresPerInch, 4);
    field(out, z * 1000.0, 3);
    field(out, 2.0 * e.r_max * 1000.0, 3);
    field(out, 2.0 * e.r_min * 1000.0, 3);
    field(out, 2.0 * e.r_max / kMetresPerInch, 4);
    field(out, 2.0 * e.r_min / kMetresPerInch, 4);
    out += ',';
    out += e.shape;
    out += '\n';
}

}  // namespace

void append_fixed(std::string& out, double value, int decimals) {
    // Room for the 309 digits of the largest double and the decimals.
    char buf[400];
    // Independent of the locale, so the decimal point can never become a comma and split a column.
    // A negative value that rounds to zero keeps its sign.
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    out.append(buf, written.ptr);
}

std::string burn_data_csv(const std::vector<SimStep>& steps) {
    std::string out =
        "time_s,web_mm,pressure_psi,pressure_MPa,thrust_N,kn,mass_flow_kg_s,peak_flux_lb_in2s,peak_flux_kg_m2s,"
        "peak_flux_at_mm,port_to_throat\n";
    out.reserve(out.size() + 90 * steps.size());
    for (const SimStep& s : steps) {
        // The appends follow the header's column order; the two have to change together.
        append_fixed(out, s.t, 4);
        field(out, s.web * 1000.0, 3);
        field(out, s.pressure / kPascalsPerPsi, 1);
        field(out, s.pressure / 1000000.0, 4);
        field(out, s.thrust, 2);
        field(out, s.kn, 1);
        field(out, s.mass_flow, 5);
        field(out, s.max_flux / kFluxPerImperialFlux, 4);
        field(out, s.max_flux, 1);
        field(out, s.max_flux_z * 1000.0, 1);
        field(out, s.port_throat, 3);
        out += '\n';
    }
    return out;
}

// Counts stations before duplicates are dropped and without the per-grain cap: one metre in one
// section gives 1000 + 1 + 2 = 1003.
double core_profile_row_bound(const std::vector<Grain>& grains) {
    double rows = 0.0;
    for (const Grain& g : grains) {
        const double uniform = std::ceil(g.length * 1000.0);
        rows += (uniform > 0 ? uniform : 0.0) + 1.0 + 2.0 * static_cast<double>(g.sections.size());
    }
    return rows;
}

std::optional<std::string> core_profile_too_long(const std::vector<Grain>& grains) {
    const double rows = core_profile_row_bound(grains);
    if (rows <= kMaxCoreProfileRows) return std::nullopt;
    std::string text = "The core profile of this design would need ";
    // An overflowed count would otherwise be printed as "inf".
    if (std::isfinite(rows)) {
        append_fixed(text, rows, 0);
    } else {
        text += "more";
    }
    text += " rows, about one for each millimetre of grain; Ketterly writes at most ";
    append_fixed(text, kMaxCoreProfileRows, 0);
    text += " (a hundred metres of grain). Check the grain lengths.";
    return text;
}

std::string core_profile_csv(const std::vector<Grain>& grains) {
    std::string out =
        "grain,z_from_head_mm,z_from_head_in,z_in_grain_mm,core_d_max_mm,core_d_min_mm,core_d_max_in,core_d_min_in,"
        "shape\n";
    out.reserve(out.size() + 80 * static_cast<size_t>(std::min(core_profile_row_bound(grains), kMaxCoreProfileRows)));
    double offset = 0.0;
    for (size_t i = 0; i < grains.size(); ++i) {
        const Grain& grain = grains[i];
        if (!grain.sections.empty()) {
            std::vector<double> ends;
            double end = 0.0;
            // Stores the running end of each section, measured from the grain's head end, which
            // profile_row searches.
            for (const Section& s : grain.sections) ends.push_back(end += s.length);
            for (double z : stations(grain)) profile_row(out, i + 1, offset, z, grain, ends);
        }
        // Outside the condition, so a grain without sections still moves the later ones along and
        // keeps its number.
        offset += grain.length;
    }
    return out;
}

}  // namespace ketterly
