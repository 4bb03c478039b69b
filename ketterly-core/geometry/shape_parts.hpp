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
// The star's StarEdge (outline_plan.hpp) from its dimensions.
StarEdge star_edge(const SectionShape& s);
// The distance along the ray whose f cos t − e sin t is g.
double star_edge_distance(const StarEdge& edge, double g);
double star_radius(const SectionShape& s, double theta);
double star_radius(const StarEdge& edge, double theta);
double star_port_area(const SectionShape& s);
bool star_raster_port(const StarEdge& edge, double x, double y);
Finding check_star(const SectionShape& s, double od);

// Finocyl: a round bore with rectangular fins.
uint32_t finocyl_fins(uint32_t count);
double finocyl_radius(const SectionShape& s, double theta);
// FinocylOutline (outline_plan.hpp) prepares finocyl_radius for many angles.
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
