#pragma once
// The constants of a star's or finocyl's outline, worked out once and reused
// by every ray and boundary search on the same cross-section.
#include <limits>

namespace ketterly {

struct SectionShape;

namespace shape_parts {

// A star's side in the half sector beside the tip on +x, from the tip
// (tip_r, 0) to the valley (rv cos h, rv sin h): the ray at angle t in [0, h]
// meets it at f·tip_r / (f cos t − e sin t).
struct StarEdge {
    double sector = 0.0;  // 2π / points
    double tip_r = 0.0;
    double f = 0.0;  // rv sin h
    double e = 0.0;  // rv cos h − tip_r
};

// finocyl_radius with the shape's constants worked out once, for the many
// angles of one outline, giving the same bits. Two angle bounds let most
// angles skip the sine or the cosine: from `core_from` on (in the folded
// angle's size) the fin's sides lie inside the bore circle, so the bore wins;
// below `tip_below` the fin's tip wins over its sides and beats the bore, and
// needs only the cosine; above `side_above` the sides win over the tip and
// need only the sine. The bounds sit a relative 1e-9 inside the true
// crossings, far more than the library's sine, cosine, arcsine and arctangent
// can err; between them the full comparison runs. A shape whose numbers do
// not allow the argument (NaN, zero, a fin as wide as the bore) sets none.
struct FinocylOutline {
    FinocylOutline() = default;
    explicit FinocylOutline(const SectionShape& s);
    double radius(double theta) const;
    // The ray at an angle already folded into the half sectors beside a fin.
    double radius_folded(double t) const;
    // When every angle from lo to hi (0 ≤ lo ≤ hi) holds the same whole number
    // n of sectors, n·sector as hi + lo parts: the remainder of such an angle
    // phi is then exactly (phi − hi) − lo.
    bool one_sector(double lo, double hi, double& n_hi, double& n_lo) const;

    double sector = 0.0, half_sector = 0.0;
    double fold_limit = 0.0;  // 2^20 sectors: beyond, the library remainder
    double rc = 0.0, half_tip = 0.0, half_width = 0.0;
    double core_from = std::numeric_limits<double>::infinity();
    double tip_below = 0.0;
    double side_above = std::numeric_limits<double>::infinity();
};

}  // namespace shape_parts

// What a boundary search needs of the outline besides the shape itself.
struct OutlinePlan {
    shape_parts::StarEdge star;  // stars only
    shape_parts::FinocylOutline fins;  // finocyls only
};
OutlinePlan outline_plan(const SectionShape& s);

}  // namespace ketterly
