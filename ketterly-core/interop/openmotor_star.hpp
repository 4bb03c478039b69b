#pragma once
// openMotor's star grain against Ketterly's. openMotor's points have slightly
// bowed sides and stop a little behind the axis; Ketterly's star has straight
// sides from tips to valleys. The two are matched by keeping the tips and the
// port area.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/unit_words.hpp"

namespace ketterly {

// The modelled openMotor star: `count` points of half base width `half_width`
// and length `point_length`, stopping `back` behind the axis along each
// point's direction.
struct OpenMotorStar {
    std::uint32_t count = 0;
    double half_width = 0.0;
    double point_length = 0.0;
    double back = 0.0;
};

// The port's radius at angle `theta` from point 0's axis (at least 0).
double openmotor_star_radius(const OpenMotorStar& star, double theta);

// The port area by the midpoint rule over 4000 steps of half a point period.
double openmotor_star_area(const OpenMotorStar& star);

// Ketterly's star with the same tips and port area as an openMotor point set
// (`point_length`, `point_width`, grain `diameter`): core_d and tip_d, or
// nothing when the points are too wide to leave a valley inside the tips.
struct StarDiameters {
    double core_d = 0.0;
    double tip_d = 0.0;
};
std::optional<StarDiameters> star_from_openmotor(std::uint32_t count, double point_length, double point_width,
                                                 double diameter);

// The openMotor point length and width for Ketterly's star, and the note
// telling how far apart the valleys come out, in `units`.
struct OpenMotorPoints {
    double point_length = 0.0;
    double point_width = 0.0;
};
OpenMotorPoints match_openmotor_star(double core_d, double tip_d, std::uint32_t count, double od,
                                     std::vector<std::string>& notes, UnitSystem units = UnitSystem::si);

}  // namespace ketterly
