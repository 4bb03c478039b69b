#pragma once
// The RASP engine file (.eng): a motor's thrust curve as the plain text that
// rocket flight simulators read. Everything here is a pure function of its
// arguments; the export command picks the curve and the dimensions.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ballistics/sim_result.hpp"
#include "design/motor.hpp"

namespace ketterly {

struct CurvePoint {
    double t = 0.0;       // s
    double thrust = 0.0;  // N
};

// The indices, ascending, of the points kept when the curve is thinned to at
// most `max_points` (2 or more): the first and last always, then greedily the
// point farthest (vertically, relative to the peak thrust) from the polyline
// of those kept so far, until none is 0.001 of the peak away. A curve of
// `max_points` or fewer is kept whole.
std::vector<size_t> reduce_thrust_curve(const std::vector<CurvePoint>& points, size_t max_points);

// Fixed-point with `places` decimals (nearest, exact ties to even), then
// trailing zeros and a trailing point removed: 12.50 -> "12.5", 38.0 -> "38".
std::string trimmed_decimal(double value, int places);

// One field of the header line: the words joined by "-", no ";"; the
// fallback, unchanged, when nothing is left.
std::string eng_motor_name(std::string_view text, std::string_view fallback);

// One comment line: each carriage return and line feed becomes a blank.
std::string eng_comment_text(std::string_view text);

// The time and thrust texts of points[index], or none when its time, at four
// decimals, does not come after `last_time` (which it then becomes).
std::optional<std::pair<std::string, std::string>> eng_point_texts(const std::vector<CurvePoint>& points, size_t index,
                                                                  double& last_time);

// The thrust curve of a result as the file carries it: the steps of positive
// time, thrusts below zero made zero, the first step's thrust held from
// 0.0001 s and the last step's until 0.0001 s before the burn's end, where
// the curve closes at zero thrust.
std::vector<CurvePoint> eng_curve_points(const SimResult& result);

// What the file's comments say it carries: the thrust curve, and where the
// diameter, the length and the loaded mass came from, each as words after
// "Diameter: ", "length: " and "Loaded mass: " ("Ketterly's estimate, the
// widest grain plus 6 mm").
inline constexpr std::string_view kPropellantMassAloneWords = "the propellant mass alone";

struct EngSources {
    std::string curve = "the standard simulation, without erosive burning";
    std::string diameter = "as given";
    std::string length = "as given";
    std::string loaded_mass = "as given";
};

// The whole file. A diameter or length (mm) that is not finite and above
// zero is taken from the grains, and its comment says so in place of the
// source given; the total mass written is never below the propellant mass,
// and when it is the propellant's the comment says that. Never fails.
std::string write_eng(const Motor& motor, const SimResult& result, std::string_view designation, double diameter_mm,
                      double length_mm, std::string_view delays, double loaded_mass_kg,
                      const EngSources& sources = {});

}  // namespace ketterly
