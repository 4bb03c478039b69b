#include "geometry/section_shape.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/shape_parts.hpp"

namespace ketterly {

using namespace shape_parts;

namespace {

// core_radius_at_angle with the outline's constants worked out once.
double planned_radius(const SectionShape& s, const OutlinePlan& plan, double theta) {
    if (s.kind == CoreShape::star) return star_radius(plan.star, theta);
    if (s.kind == CoreShape::finocyl) return plan.fins.radius(theta);
    return core_radius_at_angle(s, theta);
}

// A polygon of `steps` chords through the outline r(θ)·(cos θ, sin θ).
double polar_polygon_perimeter(const SectionShape& s, int steps) {
    const double dt = 2.0 * std::numbers::pi / steps;
    const OutlinePlan plan = outline_plan(s);
    double sum = 0.0;
    auto point = [&](int k) {
        const double t = k * dt;
        const double r = planned_radius(s, plan, t);
        return PlanePoint{r * std::cos(t), r * std::sin(t)};
    };
    PlanePoint prev = point(0);
    for (int k = 1; k <= steps; ++k) {
        const PlanePoint p = point(k);
        sum += std::sqrt((p.x - prev.x) * (p.x - prev.x) + (p.y - prev.y) * (p.y - prev.y));
        prev = p;
    }
    return sum;
}

}  // namespace

// Dims compare member by member, so a NaN never equals and counts as a taper.
bool is_tapered(const Section& section) { return section.end && *section.end != section.start; }

SectionShape section_shape_at(const Section& section, double od, double t) {
    t = std::min(std::max(t, 0.0), 1.0);
    const Dims& a = section.start;
    const Dims& b = section.end ? *section.end : section.start;
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return {lerp(a.core_d, b.core_d), lerp(a.tip_d, b.tip_d), lerp(a.width, b.width), lerp(a.offset, b.offset),
            od, section.count, section.kind};
}

std::pair<size_t, double> locate_section(const Grain& grain, double z) {
    const auto& secs = grain.sections;
    if (secs.empty()) return {0, 0.0};
    double s = 0.0;
    size_t chosen = secs.size() - 1;
    double start = 0.0;
    for (size_t i = 0; i < secs.size(); ++i) {
        start = s;
        if (z < s + secs[i].length) {
            chosen = i;
            break;
        }
        if (i + 1 < secs.size()) s += secs[i].length;
    }
    const double t = (z - start) / secs[chosen].length;
    return {chosen, std::min(std::max(t, 0.0), 1.0)};
}

SectionShape grain_shape_at(const Grain& grain, double z) {
    if (grain.sections.empty()) return {0, 0, 0, 0, grain.od, 0, CoreShape::solid};
    const auto [i, t] = locate_section(grain, z);
    return section_shape_at(grain.sections[i], grain.od, t);
}

std::vector<double> section_start_offsets(const std::vector<Section>& sections, double start) {
    std::vector<double> out;
    out.reserve(sections.size());
    double z = start;
    for (const auto& s : sections) {
        out.push_back(z);
        z += s.length;
    }
    return out;
}

double core_radius_at_angle(const SectionShape& s, double theta) {
    switch (s.kind) {
        case CoreShape::round: return s.core_d / 2.0;
        case CoreShape::star: return star_radius(s, theta);
        case CoreShape::finocyl: return finocyl_radius(s, theta);
        case CoreShape::moon: return moon_radius(s, theta);
        case CoreShape::d_grain: return d_grain_radius(s, theta);
        case CoreShape::c_slot: return c_slot_radius(s, theta);
        case CoreShape::solid: return 0.0;
    }
    return 0.0;
}

PlanePoint core_boundary_point(const SectionShape& s, double theta) {
    if (s.kind == CoreShape::c_slot) return c_slot_boundary_point(s, theta);
    if (s.kind == CoreShape::moon) return moon_boundary_point(s, theta);
    const double r = core_radius_at_angle(s, theta);
    return {r * std::cos(theta), r * std::sin(theta)};
}

double port_area(const SectionShape& s) {
    switch (s.kind) {
        case CoreShape::round:
        case CoreShape::moon: return round_port_area(s);
        case CoreShape::star: return star_port_area(s);
        case CoreShape::finocyl: return finocyl_port_area(s);
        case CoreShape::d_grain: return d_grain_port_area(s);
        case CoreShape::c_slot: return c_slot_port_area(s);
        case CoreShape::solid: return 0.0;
    }
    return 0.0;
}

double core_perimeter(const SectionShape& s) {
    switch (s.kind) {
        case CoreShape::round:
        case CoreShape::moon: return round_perimeter(s);
        case CoreShape::star:
        case CoreShape::finocyl: return polar_polygon_perimeter(s, 8192);
        case CoreShape::d_grain: return d_grain_perimeter(s);
        case CoreShape::c_slot: return c_slot_perimeter(s);
        case CoreShape::solid: return 0.0;
    }
    return 0.0;
}

bool raster_cell_is_port(const SectionShape& s, double x, double y) {
    return raster_cell_is_port(s, outline_plan(s), x, y);
}

bool raster_cell_is_port(const SectionShape& s, const OutlinePlan& plan, double x, double y) {
    switch (s.kind) {
        case CoreShape::round: return round_raster_port(s, x, y);
        case CoreShape::star: return star_raster_port(plan.star, x, y);
        case CoreShape::finocyl: {
            const double r = plan.fins.radius(std::atan2(y, x));
            return r * r > x * x + y * y;
        }
        case CoreShape::moon: return moon_raster_port(s, x, y);
        case CoreShape::d_grain: return d_grain_raster_port(s, x, y);
        case CoreShape::c_slot: return c_slot_raster_port(s, x, y);
        case CoreShape::solid: return false;
    }
    return false;
}

namespace {

// Two doubles worked on together: each lane gets exactly the rounding the
// same operation on one double gets.
using Pair = double __attribute__((vector_size(16)));

// std::floor for the small quotients of an angle by a sector, by truncation.
double floor_small(double q) {
    if (!(std::fabs(q) < 4503599627370496.0)) return std::floor(q);
    const double n = static_cast<double>(static_cast<int64_t>(q));
    return n > q ? n - 1.0 : n;
}

// core_boundary_point for the many evaluations of one boundary search. A star's
// outline is a straight edge in each half sector: the point at angle phi is
// where the ray meets that edge, r = f·rt / (A cos phi + B sin phi), with the
// edge's coefficients worked out once per half sector. That needs one sine and
// cosine per point instead of two and no remainder.
class OutlineWalker {
public:
    OutlineWalker(const SectionShape& s, const OutlinePlan& plan) : s_(s), fins_(plan.fins), edge_(plan.star) {
        if (s.kind == CoreShape::star) {
            a_ = edge_.sector;
            h_ = a_ / 2.0;
            inv_a_ = 1.0 / a_;
        }
    }

    // The outline point at angle phi, given sp = sin phi and cp = cos phi.
    PlanePoint point(double phi, double sp, double cp) const {
        if (s_.kind == CoreShape::round) {
            const double r = s_.core_d / 2.0;
            return {r * cp, r * sp};
        }
        if (s_.kind == CoreShape::finocyl) {
            const double r = fins_.radius(phi);
            return {r * cp, r * sp};
        }
        if (s_.kind != CoreShape::star) return core_boundary_point(s_, phi);
        const HalfSector& side = half_sector_at(phi);
        const double r = star_edge_distance(edge_, side.a * cp + side.b * sp);
        return {r * cp, r * sp};
    }

    // Whether radii() serves this shape: the outline point is r·(cos, sin).
    bool has_radii() const {
        return s_.kind == CoreShape::round || s_.kind == CoreShape::finocyl || s_.kind == CoreShape::star;
    }

    // The radii point() uses, for two angles at once, lane by lane the same
    // operations.
    Pair radii(Pair phi, Pair sp, Pair cp) const {
        if (s_.kind == CoreShape::round) {
            const double r = s_.core_d / 2.0;
            return Pair{r, r};
        }
        if (s_.kind == CoreShape::finocyl) return Pair{fins_.radius(phi[0]), fins_.radius(phi[1])};
        const HalfSector& s0 = half_sector_at(phi[0]);
        const double a0 = s0.a, b0 = s0.b;
        const HalfSector& s1 = half_sector_at(phi[1]);
        const Pair g = Pair{a0, s1.a} * cp + Pair{b0, s1.b} * sp;
        Pair r = edge_.f * edge_.tip_r / g;
        if (std::fabs(g[0]) < 1e-300) r[0] = edge_.tip_r;
        if (std::fabs(g[1]) < 1e-300) r[1] = edge_.tip_r;
        return r;
    }

    // A star's side coefficients (A, B) shared by every angle from lo to hi,
    // when both ends lie in the same half sector: the sector number and the
    // half are worked out by rounded operations that never fall as the angle
    // rises, so the angles between lie there too.
    bool one_side(double lo, double hi, double& a, double& b) const {
        if (s_.kind != CoreShape::star) return false;
        const double n_lo = floor_small(lo * inv_a_), n_hi = floor_small(hi * inv_a_);
        if (!(n_lo == n_hi) || (lo - n_lo * a_ > h_) != (hi - n_hi * a_ > h_)) return false;
        const HalfSector& side = half_sector_at(lo);
        a = side.a;
        b = side.b;
        return true;
    }

    // radii() for two finocyl angles holding the same whole number of
    // sectors, n·sector = n_hi + n_lo (FinocylOutline::one_sector).
    Pair radii_in_sector(double n_hi, double n_lo, Pair phi) const {
        Pair t = (phi - n_hi) - n_lo;
        const double half = fins_.sector / 2.0;
        if (t[0] > half) t[0] -= fins_.sector;
        if (t[1] > half) t[1] -= fins_.sector;
        return Pair{fins_.radius_folded(t[0]), fins_.radius_folded(t[1])};
    }

    // Whether the angles from lo to hi hold one whole number of sectors of a
    // finocyl, with that many sectors as n_hi + n_lo.
    bool one_sector(double lo, double hi, double& n_hi, double& n_lo) const {
        return s_.kind == CoreShape::finocyl && fins_.one_sector(lo, hi, n_hi, n_lo);
    }

    // radii() for two angles of one side of a star.
    Pair radii_on_side(double a, double b, Pair sp, Pair cp) const {
        const Pair g = a * cp + b * sp;
        Pair r = edge_.f * edge_.tip_r / g;
        if (std::fabs(g[0]) < 1e-300) r[0] = edge_.tip_r;
        if (std::fabs(g[1]) < 1e-300) r[1] = edge_.tip_r;
        return r;
    }

private:
    // In sector n (angles n·a to (n+1)·a) the rising half uses t = phi - n·a
    // and the falling half t = (n+1)·a - phi; f cos t - e sin t expands to
    // A cos phi + B sin phi.
    struct HalfSector {
        double half = std::numeric_limits<double>::quiet_NaN();  // n·a or (n+1)·a, with the side below
        double a = 0.0, b = 0.0;
    };

    const HalfSector& half_sector_at(double phi) const {
        const double n = floor_small(phi * inv_a_);
        const bool falling = phi - n * a_ > h_;
        const double base = falling ? n + 1.0 : n;
        HalfSector& e = cache_[falling];
        if (e.half != base) {
            double sb, cb;
            ::sincos(base * a_, &sb, &cb);
            e.half = base;
            const double f = edge_.f, c = edge_.e;
            if (falling) {
                e.a = f * cb - c * sb;
                e.b = f * sb + c * cb;
            } else {
                e.a = f * cb + c * sb;
                e.b = f * sb - c * cb;
            }
        }
        return e;
    }

    const SectionShape& s_;
    const FinocylOutline& fins_;
    StarEdge edge_;
    double a_ = 0, h_ = 0, inv_a_ = 0;
    mutable HalfSector cache_[2];
};

// The sine and cosine of centre + d from the centre's, sc and cc, by short
// series in d: one angle, or lanes of them (with the centre's per lane or
// shared), the same operations either way.
template <class V, class S>
[[gnu::always_inline]] inline void near_sin_cos(const V& d, const S& sc, const S& cc, V& sp, V& cp) {
    const V d2 = d * d;
    const V sd =
        d * (1.0 + d2 * (-1.0 / 6.0 +
                         d2 * (1.0 / 120.0 +
                               d2 * (-1.0 / 5040.0 +
                                     d2 * (1.0 / 362880.0 + d2 * (-1.0 / 39916800.0 + d2 * (1.0 / 6227020800.0)))))));
    const V cd =
        1.0 + d2 * (-0.5 + d2 * (1.0 / 24.0 +
                                 d2 * (-1.0 / 720.0 +
                                       d2 * (1.0 / 40320.0 +
                                             d2 * (-1.0 / 3628800.0 +
                                                   d2 * (1.0 / 479001600.0 + d2 * (-1.0 / 87178291200.0)))))));
    sp = sc * cd + cc * sd;
    cp = cc * cd - sc * sd;
}

// Sine and cosine of angles close to a centre angle: every angle a boundary
// search visits lies within about w of theta, so one sincos of the centre and
// a short series for the offset replace a library call per point. The series
// are exact to rounding for offsets up to 0.3 rad; farther angles (only near
// the axis, where w is wide) take the library call.
class AngleNear {
public:
    explicit AngleNear(double centre) : centre_(centre) { ::sincos(centre, &sc_, &cc_); }
    // With the centre's sine and cosine already known.
    AngleNear(double centre, double sin_centre, double cos_centre)
        : centre_(centre), sc_(sin_centre), cc_(cos_centre) {}

    double sin_centre() const { return sc_; }
    double cos_centre() const { return cc_; }

    void sin_cos(double phi, double& sp, double& cp) const {
        const double d = phi - centre_;
        if (!(std::fabs(d) <= 0.3)) {
            ::sincos(phi, &sp, &cp);
            return;
        }
        series(d, sp, cp);
    }

    // Whether the series serves phi. The offset phi - centre never falls as
    // phi rises, so when it serves both ends of an interval it serves all of it.
    bool reaches(double phi) const { return std::fabs(phi - centre_) <= 0.3; }

    // sin_cos for two angles at once, lane by lane the same operations; false
    // (and nothing worked out) when either lies beyond the series' reach.
    bool sin_cos(Pair phi, Pair& sp, Pair& cp) const {
        const Pair d = phi - centre_;
        if (!(std::fabs(d[0]) <= 0.3) || !(std::fabs(d[1]) <= 0.3)) return false;
        series(d, sp, cp);
        return true;
    }

    // The same for two angles known to be in reach.
    void sin_cos_in_reach(Pair phi, Pair& sp, Pair& cp) const { series(phi - centre_, sp, cp); }

private:
    template <class V>
    void series(V d, V& sp, V& cp) const {
        near_sin_cos(d, sc_, cc_, sp, cp);
    }

    double centre_, sc_ = 0.0, cc_ = 1.0;
};

}  // namespace

namespace {

bool has_closed_form_distance(CoreShape kind) {
    return kind == CoreShape::moon || kind == CoreShape::c_slot || kind == CoreShape::d_grain;
}

double squared_distance_to(const BoundarySearch& b, const PlanePoint& p) {
    const double dx = b.x - p.x, dy = b.y - p.y;
    return dx * dx + dy * dy + b.dz * b.dz;
}

}  // namespace

OutlinePlan outline_plan(const SectionShape& s) {
    OutlinePlan plan;
    if (s.kind == CoreShape::star) plan.star = star_edge(s);
    if (s.kind == CoreShape::finocyl) plan.fins = FinocylOutline(s);
    return plan;
}

BoundaryScan boundary_scan(const SectionShape& s, double theta, double w) {
    BoundaryScan scan;
    scan.theta = theta;
    scan.w = w;
    if (has_closed_form_distance(s.kind)) return scan;
    scan.plan = outline_plan(s);
    const OutlineWalker outline(s, scan.plan);
    const AngleNear angles(theta);
    scan.sin_theta = angles.sin_centre();
    scan.cos_theta = angles.cos_centre();
    auto at = [&](double phi) {
        double sp, cp;
        angles.sin_cos(phi, sp, cp);
        return outline.point(phi, sp, cp);
    };
    scan.points[0] = at(theta);
    for (int m = 0; m <= 24; ++m) scan.points[1 + m] = at(theta - w + 2.0 * w * m / 24.0);
    return scan;
}

BoundarySearch begin_boundary_search(const SectionShape& s, const OutlinePlan& plan, const BoundaryScan& scan,
                                     double x, double y, double dz) {
    BoundarySearch b;
    b.shape = &s;
    b.plan = &plan;
    b.x = x;
    b.y = y;
    b.dz = dz;
    b.theta = scan.theta;
    b.sin_theta = scan.sin_theta;
    b.cos_theta = scan.cos_theta;
    if (has_closed_form_distance(s.kind)) return b;
    // The coarse scan along the outline near theta; golden-section
    // refinement follows. Squared distances for the comparisons; one square
    // root at the end.
    const double theta = scan.theta, w = scan.w;
    // The distances first, none waiting on another, then the first nearest.
    double d2[25];
    for (int m = 0; m <= 24; ++m) d2[m] = squared_distance_to(b, scan.points[1 + m]);
    double best2 = squared_distance_to(b, scan.points[0]);
    int best_m = -1;
    for (int m = 0; m <= 24; ++m)
        if (d2[m] < best2) {
            best2 = d2[m];
            best_m = m;
        }
    const double best_phi = best_m < 0 ? theta : theta - w + 2.0 * w * best_m / 24.0;
    b.best2 = best2;
    b.lo = best_phi - 2.0 * w / 24.0;
    b.hi = best_phi + 2.0 * w / 24.0;
    return b;
}

namespace {

// The end of a search refined to [lo, hi]: the nearer of the scan's best
// point and the interval's middle.
double settled_distance(const BoundarySearch& b, const OutlineWalker& outline, const AngleNear& angles, double lo,
                        double hi) {
    double sp, cp;
    const double phi = (lo + hi) / 2.0;
    angles.sin_cos(phi, sp, cp);
    const double best = std::sqrt(b.best2);
    const double last = std::sqrt(squared_distance_to(b, outline.point(phi, sp, cp)));
    return std::isnan(last) ? best : std::min(best, last);
}

// A round core's refinement needs only the series: its radius is one number.
bool refines_in_lanes(const BoundarySearch& b) {
    if (b.shape->kind != CoreShape::round) return false;
    const AngleNear angles(b.theta, b.sin_theta, b.cos_theta);
    return angles.reaches(b.lo) && angles.reaches(b.hi);
}

// One search's distance, its refinement on its own.
double search_distance(const BoundarySearch& b) {
    const SectionShape& s = *b.shape;
    const double x = b.x, y = b.y, dz = b.dz;
    auto with_axial = [dz](double f) { return std::sqrt(dz * dz + f * f); };
    switch (s.kind) {
        case CoreShape::moon: return with_axial(moon_plane_distance(s, x, y));
        case CoreShape::c_slot: return with_axial(c_slot_plane_distance(s, x, y));
        case CoreShape::d_grain: return with_axial(d_grain_plane_distance(s, x, y));
        default: break;
    }
    const OutlineWalker outline(s, *b.plan);
    const AngleNear angles(b.theta, b.sin_theta, b.cos_theta);
    auto dist2 = [&](double phi) {
        double sp, cp;
        angles.sin_cos(phi, sp, cp);
        return squared_distance_to(b, outline.point(phi, sp, cp));
    };
    // Both points of a step at once where the series serves them. Every
    // point of the refinement lies between the ends of the first interval,
    // which only narrows: when the series serves both ends (and, on a star,
    // both lie on one side) no point needs checking.
    double lo = b.lo, hi = b.hi;
    auto refine = [&](auto&& radii_in_reach) {
        for (int it = 0; it < 24; ++it) {
            const double v = (hi - lo) * 0.61803398875;
            const Pair phi{hi - v, lo + v};
            Pair sp, cp;
            angles.sin_cos_in_reach(phi, sp, cp);
            const Pair r = radii_in_reach(phi, sp, cp);
            const Pair dx = x - r * cp, dy = y - r * sp;
            const Pair d = dx * dx + dy * dy + dz * dz;
            if (d[0] < d[1])
                hi = lo + v;
            else
                lo = hi - v;
        }
    };
    double side_a = 0.0, side_b = 0.0;
    if (outline.has_radii() && angles.reaches(lo) && angles.reaches(hi)) {
        if (outline.one_side(lo, hi, side_a, side_b))
            refine([&](Pair, Pair sp, Pair cp) { return outline.radii_on_side(side_a, side_b, sp, cp); });
        else if (outline.one_sector(lo, hi, side_a, side_b))
            refine([&](Pair phi, Pair, Pair) { return outline.radii_in_sector(side_a, side_b, phi); });
        else
            refine([&](Pair phi, Pair sp, Pair cp) { return outline.radii(phi, sp, cp); });
    } else {
        const bool pairs = outline.has_radii();
        for (int it = 0; it < 24; ++it) {
            const double v = (hi - lo) * 0.61803398875;
            const double p0 = hi - v, p1 = lo + v;
            double d0, d1;
            Pair sp, cp;
            if (pairs && angles.sin_cos(Pair{p0, p1}, sp, cp)) {
                const Pair r = outline.radii(Pair{p0, p1}, sp, cp);
                const Pair dx = x - r * cp, dy = y - r * sp;
                const Pair d = dx * dx + dy * dy + dz * dz;
                d0 = d[0];
                d1 = d[1];
            } else {
                d0 = dist2(p0);
                d1 = dist2(p1);
            }
            if (d0 < d1)
                hi = lo + v;
            else
                lo = hi - v;
        }
    }
    return settled_distance(b, outline, angles, lo, hi);
}

// Eight searches at a time, as two halves of four lanes of doubles (a 256-bit
// register each where the processor has AVX), the halves' steps side by side
// so that neither waits on the other. g++ keeps wider lanes in memory and turns their
// comparisons into a branch per lane.
constexpr size_t kLanes = 8, kHalf = 4;
using Quad = double __attribute__((vector_size(8 * kHalf)));
using QuadMask = decltype(Quad{} < Quad{});  // all bits set in a lane that holds

// On a round core of radius r the squared distance from (x, y) to the
// outline point at angle p is ρ² + r² − 2rρ·cos(p − φ) + dz², with (ρ, φ) the
// point's polar coordinates. Of a step's two points p0 < p1 the first is the
// nearer exactly when sin(m) > 0, m = (p0 + p1)/2 − φ, and the two distances
// differ by 4rρ·|sin m|·sin(s), s = (p1 − p0)/2. Where that difference is
// more than twice what rounding can move each worked-out distance, the
// worked-out comparison must come out the same way, so the step needs no
// distances: a search's first steps mostly, before its interval is narrow
// enough for rounding to decide.
struct SureSteps {
    double phi = 0.0;  // φ, within π of the search's centre angle
    double tie = std::numeric_limits<double>::infinity();  // the bound on |m|·s; +∞: never sure
};

SureSteps sure_steps(double x, double y, double r, double dz2, double centre) {
    constexpr double u = std::numeric_limits<double>::epsilon() / 2.0;
    // The series' sine and cosine of a point's angle lie within this of the
    // true ones (about eight roundings; twice that).
    constexpr double kSinCosError = 2e-15;
    SureSteps out;
    out.phi = std::atan2(y, x);
    if (out.phi - centre > std::numbers::pi) out.phi -= 2.0 * std::numbers::pi;
    if (centre - out.phi > std::numbers::pi) out.phi += 2.0 * std::numbers::pi;
    const double rho = std::sqrt(x * x + y * y);
    const double reach = (rho + r) * (1.0 + 1e-12);  // bounds |x − r cos p| and |y − r sin p|
    const double coordinate = r * kSinCosError + 3.0 * u * reach;
    const double rounding = 5.0 * reach * coordinate + 4.0 * u * (2.0 * reach * reach + dz2);
    // For |m| ≤ π/2, |sin m| ≥ (2/π)·|m|, and sin s ≥ (2/π)·s; four times
    // the bound as a margin.
    const double pi2 = std::numbers::pi * std::numbers::pi;
    const double tie = 4.0 * 2.0 * rounding * pi2 / (16.0 * r * rho * (1.0 - 1e-9));
    if (std::isfinite(tie) && tie > 0.0) out.tie = tie;
    return out;
}

// A golden-section step of four round searches on [lo, hi]: its points p0
// and p1, and lane by lane whether its comparison is sure (sure_steps) and,
// if so, whether it takes p0's side.
[[gnu::always_inline]] inline void sure_step(const Quad& lo, const Quad& hi, const Quad& phi, const Quad& tie,
                                             Quad& p0, Quad& p1, QuadMask& sure, QuadMask& take) {
    // Bounds the rounding of m and φ.
    constexpr double kAngleSlack = 1e-13;
    // Below (π/2)², where the bound on the sine holds.
    constexpr double kRightAngle2 = 2.46;
    const Quad v = (hi - lo) * 0.61803398875;
    p0 = hi - v;
    p1 = lo + v;
    const Quad m = (p0 + p1) * 0.5 - phi;
    const Quad s = (p1 - p0) * 0.5;
    // (|m| − slack)·s > tie, as (|m|·s)² > (tie + slack·s)², with |m| < π/2
    // and s > 0.
    const Quad ms = m * s, least = tie + kAngleSlack * s;
    sure = (least * least < ms * ms) & (m * m < kRightAngle2) & (s > 0.0);
    take = m > 0.0;  // a sure lane takes p0 when m > 0
}

// Whether every lane of both halves is set.
[[gnu::always_inline]] inline bool all_set(const QuadMask* mask) {
    const QuadMask both = mask[0] & mask[1];
    return (both[0] & both[1] & both[2] & both[3]) != 0;
}

// The refinements of eight round searches (refines_in_lanes) side by side:
// each lane does what search_distance does for one, step for step (on a
// round core its radii are the radius, and the series serves every angle),
// so every lane's bits are its own search's. Chains of steps that do not
// wait on each other, and no branch on a comparison but one: a step whose
// every lane is sure of its comparison (sure_steps) works out no distance.
[[gnu::always_inline]] inline void refine_round_lanes(const BoundarySearch* const* b, double* out) {
    Quad x[2], y[2], dz2[2], r[2], centre[2], sc[2], cc[2], lo[2], hi[2], phi[2], tie[2];
    for (size_t l = 0; l < kLanes; ++l) {
        const size_t h = l / kHalf, q = l % kHalf;
        const double dz = b[l]->dz;
        x[h][q] = b[l]->x;
        y[h][q] = b[l]->y;
        dz2[h][q] = dz * dz;
        r[h][q] = b[l]->shape->core_d / 2.0;
        centre[h][q] = b[l]->theta;
        sc[h][q] = b[l]->sin_theta;
        cc[h][q] = b[l]->cos_theta;
        lo[h][q] = b[l]->lo;
        hi[h][q] = b[l]->hi;
        const SureSteps sure = sure_steps(x[h][q], y[h][q], r[h][q], dz * dz, centre[h][q]);
        phi[h][q] = sure.phi;
        tie[h][q] = sure.tie;
    }
    auto narrow = [&](const Quad* p0, const Quad* p1, const QuadMask* take) {
        for (size_t h = 0; h < 2; ++h) {
            hi[h] = take[h] ? p1[h] : hi[h];
            lo[h] = take[h] ? lo[h] : p0[h];
        }
    };
    int it = 0;
    // The first steps, while every lane is sure: no distances, and few
    // numbers held.
    for (; it < 24; ++it) {
        Quad p0[2], p1[2];
        QuadMask sure[2], take[2];
        for (size_t h = 0; h < 2; ++h) sure_step(lo[h], hi[h], phi[h], tie[h], p0[h], p1[h], sure[h], take[h]);
        if (!all_set(sure)) break;
        narrow(p0, p1, take);
    }
    for (; it < 24; ++it) {
        Quad p0[2], p1[2];
        QuadMask sure[2], take[2];
        for (size_t h = 0; h < 2; ++h) sure_step(lo[h], hi[h], phi[h], tie[h], p0[h], p1[h], sure[h], take[h]);
        if (!all_set(sure))
            for (size_t h = 0; h < 2; ++h) {
                Quad sp0, cp0, sp1, cp1;
                near_sin_cos(p0[h] - centre[h], sc[h], cc[h], sp0, cp0);
                near_sin_cos(p1[h] - centre[h], sc[h], cc[h], sp1, cp1);
                const Quad dx0 = x[h] - r[h] * cp0, dy0 = y[h] - r[h] * sp0;
                const Quad dx1 = x[h] - r[h] * cp1, dy1 = y[h] - r[h] * sp1;
                const Quad d0 = dx0 * dx0 + dy0 * dy0 + dz2[h];
                const Quad d1 = dx1 * dx1 + dy1 * dy1 + dz2[h];
                take[h] = sure[h] ? take[h] : d0 < d1;
            }
        narrow(p0, p1, take);
    }
    for (size_t l = 0; l < kLanes; ++l) {
        const size_t h = l / kHalf, q = l % kHalf;
        const OutlineWalker outline(*b[l]->shape, *b[l]->plan);
        const AngleNear angles(b[l]->theta, b[l]->sin_theta, b[l]->cos_theta);
        out[l] = settled_distance(*b[l], outline, angles, lo[h][q], hi[h][q]);
    }
}

// The same with the processor's 256-bit operations where it has them: each
// lane's additions, products, quotients and comparisons round as with the
// 128-bit ones (and with no fused multiply-add, which would not), so the
// bits are the same.
[[gnu::target("avx")]] void refine_round_lanes_avx(const BoundarySearch* const* b, double* out) {
    refine_round_lanes(b, out);
}

void refine_round_lanes_plain(const BoundarySearch* const* b, double* out) { refine_round_lanes(b, out); }

using LaneRefiner = void (*)(const BoundarySearch* const*, double*);

LaneRefiner lane_refiner() {
    static const LaneRefiner chosen = __builtin_cpu_supports("avx") ? refine_round_lanes_avx : refine_round_lanes_plain;
    return chosen;
}

}  // namespace

void boundary_search_distances(const BoundarySearch* searches, size_t n, double* out) {
    // Round searches gather eight at a time; a last group short of eight
    // repeats its first search in the empty lanes.
    const LaneRefiner refine = lane_refiner();
    const BoundarySearch* group[kLanes];
    double* group_out[kLanes];
    size_t in_group = 0;
    auto run_group = [&](size_t count) {
        double got[kLanes];
        for (size_t l = count; l < kLanes; ++l) group[l] = group[0];
        refine(group, got);
        for (size_t l = 0; l < count; ++l) *group_out[l] = got[l];
    };
    for (size_t i = 0; i < n; ++i) {
        if (!refines_in_lanes(searches[i])) {
            out[i] = search_distance(searches[i]);
            continue;
        }
        group[in_group] = &searches[i];
        group_out[in_group] = &out[i];
        if (++in_group == kLanes) {
            run_group(kLanes);
            in_group = 0;
        }
    }
    if (in_group > 0) run_group(in_group);
}

double section_boundary_distance(const SectionShape& s, const BoundaryScan& scan, double x, double y, double dz) {
    const BoundarySearch b = begin_boundary_search(s, scan.plan, scan, x, y, dz);
    return search_distance(b);
}

double section_boundary_distance(const SectionShape& s, double x, double y, double dz, double theta, double w) {
    return section_boundary_distance(s, boundary_scan(s, theta, w), x, y, dz);
}

namespace {

struct Point3 {
    double x, y, z;
};

double triangle_area(const Point3& a, const Point3& b, const Point3& c) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

// The outline point the triangulated wall of a tapered section uses.
PlanePoint wall_point(const SectionShape& s, double phi) {
    if (s.kind == CoreShape::solid) return {0.0, 0.0};
    return core_boundary_point(s, phi);
}

double tapered_wall_area(const Section& sec, double od) {
    const double r = od / 2.0;
    const double len = sec.length;
    const SectionShape a = section_shape_at(sec, od, 0.0), b = section_shape_at(sec, od, 1.0);
    if (sec.kind == CoreShape::round) {
        const double r0 = a.core_d / 2.0, r1 = b.core_d / 2.0;
        return std::numbers::pi * (r0 + r1) * std::sqrt(len * len + (r1 - r0) * (r1 - r0));
    }
    if (sec.kind == CoreShape::d_grain) {
        const double delta = b.offset - a.offset;
        double sum = 0.0;
        for (int k = 0; k < 256; ++k) {
            const double o = a.offset + std::min(1.0, (k + 0.5) / 256.0) * delta;
            sum += 2.0 * std::sqrt(std::max(r * r - o * o, 0.0));
        }
        return len * std::sqrt(1.0 + (delta / len) * (delta / len)) * (1.0 / 256.0) * sum;
    }
    constexpr int slices = 48, steps = 1440;
    const double dz = len / slices;
    double area = 0.0;
    std::vector<PlanePoint> ring_a(steps + 1), ring_b(steps + 1);
    for (int i = 0; i < slices; ++i) {
        const SectionShape sa = section_shape_at(sec, od, std::min(1.0, double(i) / slices));
        const SectionShape sb = section_shape_at(sec, od, std::min(1.0, double(i + 1) / slices));
        for (int k = 0; k <= steps; ++k) {
            const double phi = k * 2.0 * std::numbers::pi / steps;
            ring_a[k] = wall_point(sa, phi);
            ring_b[k] = wall_point(sb, phi);
        }
        for (int k = 0; k < steps; ++k) {
            const Point3 p00{ring_a[k].x, ring_a[k].y, 0.0}, p01{ring_a[k + 1].x, ring_a[k + 1].y, 0.0};
            const Point3 p11{ring_b[k + 1].x, ring_b[k + 1].y, dz}, p10{ring_b[k].x, ring_b[k].y, dz};
            area += triangle_area(p00, p01, p11) + triangle_area(p00, p11, p10);
        }
    }
    return area;
}

}  // namespace

double grain_burn_surface(const Grain& grain) {
    const double r = grain.od / 2.0;
    double surface = 0.0;
    for (const auto& sec : grain.sections) {
        if (is_tapered(sec))
            surface += tapered_wall_area(sec, grain.od);
        else
            surface += core_perimeter(section_shape_at(sec, grain.od, 0.0)) * sec.length;
    }
    for (size_t i = 0; i + 1 < grain.sections.size(); ++i) {
        const double end_area = port_area(section_shape_at(grain.sections[i], grain.od, 1.0));
        const double next_area = port_area(section_shape_at(grain.sections[i + 1], grain.od, 0.0));
        surface += std::fabs(end_area - next_area);
    }
    const double disc = std::numbers::pi * r * r;
    if (!grain.inhibit_top) surface += disc - port_area(grain_shape_at(grain, 0.0));
    if (!grain.inhibit_bottom) surface += disc - port_area(grain_shape_at(grain, grain.length));
    return surface;
}

double grain_propellant_volume(const Grain& grain) {
    const double r = grain.od / 2.0;
    double port = 0.0;
    for (const auto& sec : grain.sections) {
        if (!is_tapered(sec)) {
            port += port_area(section_shape_at(sec, grain.od, 0.0)) * sec.length;
            continue;
        }
        double sum = 0.0;
        for (int i = 0; i <= 64; ++i) {
            const double w = (i == 0 || i == 64) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
            sum += w * port_area(section_shape_at(sec, grain.od, std::min(1.0, i / 64.0)));
        }
        port += (1.0 / 64.0) / 3.0 * sec.length * sum;
    }
    return grain.length * std::numbers::pi * r * r - port;
}

}  // namespace ketterly
