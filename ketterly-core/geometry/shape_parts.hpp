#pragma once
// The geometry each core shape contributes, one file per shape. The public
// operations of section_shape.hpp dispatch to these by kind.
#include "geometry/section_shape.hpp"

namespace ketterly::shape_parts {

inline constexpr double kPi = 3.141592653589793;

// Star: straight sides from each point tip to the neighbouring valleys.
uint32_t star_points(uint32_t count);
double star_radius(const SectionShape& s, double theta);
double star_port_area(const SectionShape& s);
bool star_raster_port(const SectionShape& s, double x, double y);

// Finocyl: a round bore with rectangular fins.
uint32_t finocyl_fins(uint32_t count);
double finocyl_radius(const SectionShape& s, double theta);
double finocyl_port_area(const SectionShape& s);

// Round bore.
double round_port_area(const SectionShape& s);
double round_perimeter(const SectionShape& s);
bool round_raster_port(const SectionShape& s, double x, double y);

// Moon: a round bore off the axis.
double moon_radius(const SectionShape& s, double theta);
PlanePoint moon_boundary_point(const SectionShape& s, double theta);
bool moon_raster_port(const SectionShape& s, double x, double y);
double moon_plane_distance(const SectionShape& s, double x, double y);

// D grain: the part of the disc beyond a flat.
double d_grain_radius(const SectionShape& s, double theta);
double d_grain_port_area(const SectionShape& s);
double d_grain_perimeter(const SectionShape& s);
bool d_grain_raster_port(const SectionShape& s, double x, double y);
double d_grain_plane_distance(const SectionShape& s, double x, double y);

// C-slot: a slot cut from the outer surface.
double c_slot_radius(const SectionShape& s, double theta);
PlanePoint c_slot_boundary_point(const SectionShape& s, double theta);
double c_slot_port_area(const SectionShape& s);
double c_slot_perimeter(const SectionShape& s);
bool c_slot_raster_port(const SectionShape& s, double x, double y);
double c_slot_plane_distance(const SectionShape& s, double x, double y);

}  // namespace ketterly::shape_parts
