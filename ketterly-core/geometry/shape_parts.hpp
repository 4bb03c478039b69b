#pragma once
// The geometry each core shape contributes, one file per shape. The public
// operations of section_shape.hpp dispatch to these by kind.
//
// Beside its geometry each shape has the check of one section end's
// dimensions (od is the grain's diameter), with the sentence for the user.
#include <optional>
#include <string>

#include "geometry/section_shape.hpp"

namespace ketterly::shape_parts {

using Finding = std::optional<std::string>;

// Shared by the checks: finite and above zero, and the two sentences every
// shape with a core diameter uses ("Round", "Star", "Finocyl", "Moon").
bool finite_positive(double v);
std::string core_diameter_message(const char* shape_word);
std::string reaches_outside_message(const char* shape_word);

// Far more star points or fins than any grain has; beyond this the polar
// sampling of perimeters and rasters can no longer resolve a sector.
inline constexpr uint32_t kMostPointsOrFins = 100;

// Star: straight sides from each point tip to the neighbouring valleys.
uint32_t star_points(uint32_t count);
// The side in the half sector beside the tip on +x, from the tip (tip_r, 0)
// to the valley (rv cos h, rv sin h): the ray at angle t in [0, h] meets it
// at f·tip_r / (f cos t − e sin t).
struct StarEdge {
    double sector = 0.0;  // 2π / points
    double tip_r = 0.0;
    double f = 0.0;  // rv sin h
    double e = 0.0;  // rv cos h − tip_r
};
StarEdge star_edge(const SectionShape& s);
// The distance along the ray whose f cos t − e sin t is g.
double star_edge_distance(const StarEdge& edge, double g);
double star_radius(const SectionShape& s, double theta);
double star_port_area(const SectionShape& s);
bool star_raster_port(const SectionShape& s, double x, double y);
Finding check_star(const SectionShape& s, double od);

// Finocyl: a round bore with rectangular fins.
uint32_t finocyl_fins(uint32_t count);
double finocyl_radius(const SectionShape& s, double theta);
// finocyl_radius with the shape's constants worked out once, for the many
// angles of one outline, giving the same bits. Two angle bounds let most
// angles skip the sine and cosine: from `core_from` on (in the folded angle's
// size) the fin's sides lie inside the bore circle, so the bore wins; below
// `tip_below` the fin's tip wins over its sides and beats the bore, and needs
// only the cosine. Both sit a relative 1e-9 inside the true crossings, far
// more than the library's sine, cosine and arcsine can err; between them the
// full comparison runs. A shape whose numbers do not allow a proof (NaN,
// zero, a fin as wide as the bore) sets no bounds.
struct FinocylOutline {
    explicit FinocylOutline(const SectionShape& s);
    double radius(double theta) const;

    double sector = 0.0, half_sector = 0.0;
    double rc = 0.0, half_tip = 0.0, half_width = 0.0;
    double core_from = 0.0;  // +∞ when unset
    double tip_below = 0.0;  // 0 when unset
    double side_above = 0.0;  // the sides win over the tip (+∞ when unset)
};
double finocyl_port_area(const SectionShape& s);
Finding check_finocyl(const SectionShape& s, double od);

// Round bore.
double round_port_area(const SectionShape& s);
double round_perimeter(const SectionShape& s);
bool round_raster_port(const SectionShape& s, double x, double y);
Finding check_round(const SectionShape& s, double od);

// Moon: a round bore off the axis.
double moon_radius(const SectionShape& s, double theta);
PlanePoint moon_boundary_point(const SectionShape& s, double theta);
bool moon_raster_port(const SectionShape& s, double x, double y);
double moon_plane_distance(const SectionShape& s, double x, double y);
Finding check_moon(const SectionShape& s, double od);

// D grain: the part of the disc beyond a flat.
double d_grain_radius(const SectionShape& s, double theta);
double d_grain_port_area(const SectionShape& s);
double d_grain_perimeter(const SectionShape& s);
bool d_grain_raster_port(const SectionShape& s, double x, double y);
double d_grain_plane_distance(const SectionShape& s, double x, double y);
Finding check_d_grain(const SectionShape& s, double od);

// C-slot: a slot cut from the outer surface.
double c_slot_radius(const SectionShape& s, double theta);
PlanePoint c_slot_boundary_point(const SectionShape& s, double theta);
double c_slot_port_area(const SectionShape& s);
double c_slot_perimeter(const SectionShape& s);
bool c_slot_raster_port(const SectionShape& s, double x, double y);
double c_slot_plane_distance(const SectionShape& s, double x, double y);
Finding check_c_slot(const SectionShape& s, double od);

}  // namespace ketterly::shape_parts
