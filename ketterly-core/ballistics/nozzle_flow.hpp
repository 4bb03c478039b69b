#pragma once
// Ideal one-dimensional isentropic nozzle of a gas with constant gamma: the
// relations the simulation needs for thrust, the nozzle check and the
// suggested exit diameter.

#include <optional>

namespace ketterly {

// Exit pressure below this share of the ambient pressure separates the flow
// from the nozzle wall.
inline constexpr double kSeparationPressureShare = 0.35;

// A/A* at Mach number `mach`.
double area_ratio_at_mach(double mach, double gamma);

// The supersonic Mach number at area ratio `eps` (> 1): a bracket doubled from
// 2 up to 1024 at most, then 80 bisections between 1 and the bracket.
double exit_mach_number(double eps, double gamma);

// pe/pc for area ratio `eps`; an area ratio of 1 or less is a sonic exit.
double exit_pressure_ratio(double eps, double gamma);

// The area ratio that expands ideally from `pc` down to `p` (pc > p); the Mach
// number is held at 1 or more.
double expansion_area_ratio(double pc, double p, double gamma);

// The area ratio the nozzle is cut back to where its flow separates from the
// wall (the exit pressure below kSeparationPressureShare of `pa`), or none
// when it flows full: no air outside, or the exit pressure high enough.
std::optional<double> separation_area_ratio(double gamma, double eps, double exit_ratio, double pc, double pa);

// Thrust coefficient with its pressure term. With a positive ambient pressure
// an overexpanded nozzle is cut back to where the flow separates. The result
// may be negative; callers clamp the thrust.
double thrust_coefficient(double gamma, double eps, double pc, double pa);
// The same with `exit_ratio` = exit_pressure_ratio(eps, gamma) worked out by
// the caller, who keeps it while eps stays the same: its Mach number takes
// some eighty powers.
double thrust_coefficient(double gamma, double eps, double exit_ratio, double pc, double pa);
// The thrust coefficient of the whole exit against `pa`, never cut back: what
// a model without flow separation gives.
double full_exit_thrust_coefficient(double gamma, double eps, double exit_ratio, double pc, double pa);

}  // namespace ketterly
