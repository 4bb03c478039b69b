/*
 * Converts star grains between openMotor's bowed points and Ketterly's straight-sided star by
 * equating port areas. Both directions rest on the numeric area, which samples the outline's
 * radius. Reading a star solves directly for the valley, while writing one bisects on the point
 * width.
 */
#include "interop/openmotor_star.hpp"

#include <cmath>
#include <numbers>

#include "interop/number_text.hpp"

namespace ketterly {

namespace {

// Every area costs 4000 radius calls, each looping over all points, and the match below may ask
// for up to 200 areas.
constexpr int kSteps = 4000;

}  // namespace

double openmotor_star_radius(const OpenMotorStar& star, double theta) {
    const double n = static_cast<double>(star.count);
    const double slope = star.half_width / star.point_length;
    double radius = 0.0;
    for (std::uint32_t k = 0; k < star.count; ++k) {
        const double phi = theta - 2.0 * std::numbers::pi * static_cast<double>(k) / n;
        // On the point's axis the sine is 0 and r equals the point length: 0.005 / (0.005 / 0.02)
        // = 0.02. At right angles it is 0.005 / 1.25 = 0.004.
        double r = star.half_width / (std::fabs(std::sin(phi)) + slope);
        const double c = std::cos(phi);
        if (c < 0.0) r = std::min(r, star.back / -c);
        if (std::isnan(r)) continue;
        radius = std::max(radius, r);
    }
    return radius;
}

double openmotor_star_area(const OpenMotorStar& star) {
    const double n = static_cast<double>(star.count);
    const double step = (std::numbers::pi / n) / kSteps;
    double sum = 0.0;
    for (int j = 0; j < kSteps; ++j) {
        const double r = openmotor_star_radius(star, (j + 0.5) * step);
        sum += r * r;
    }
    // There are 2n mirrored half periods, each worth the sum of r² · step / 2, so the twos cancel.
    return n * step * sum;
}

std::optional<StarDiameters> star_from_openmotor(std::uint32_t count, double point_length, double point_width,
                                                 double diameter) {
    const OpenMotorStar star{count, point_width / 2.0, point_length, 0.025 * (diameter / 2.0)};
    const double area = openmotor_star_area(star);
    const double n = static_cast<double>(count);
    // Ketterly's star is 2n triangles with sides valley and tip and angle pi/n between them, so
    // its area is n · valley · tip · sin(pi/n).
    const double valley = area / (n * point_length * std::sin(std::numbers::pi / n));
    // Written as a negation so that a NaN valley is refused too.
    if (!(valley > 0.0 && point_length > valley)) return std::nullopt;
    return StarDiameters{2.0 * valley, 2.0 * point_length};
}

OpenMotorPoints match_openmotor_star(double core_d, double tip_d, std::uint32_t count, double od,
                                     std::vector<std::string>& notes, UnitSystem units) {
    const double n = static_cast<double>(count);
    const double target = n * std::sin(std::numbers::pi / n) * (core_d / 2.0) * (tip_d / 2.0);
    const double length = tip_d * 0.5;
    const double back = od * 0.025 * 0.5;
    const double tolerance = length * 1e-15;

    // Area grows with half width, which is what lets bisection work.
    double lo = 0.0, hi = 1000.0 * length;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) * 0.5;
        if (openmotor_star_area({count, mid, length, back}) < target) lo = mid;
        else hi = mid;
        if (hi - lo < tolerance) break;
    }
    const OpenMotorStar matched{count, (lo + hi) * 0.5, length, back};
    const double openmotor_valley = 2.0 * openmotor_star_radius(matched, std::numbers::pi / n);
    notes.push_back(
        "openMotor draws star points with slightly bowed sides where Ketterly's are straight, so the stars cannot "
        "match exactly. They are written with the same tips and the same port area; openMotor's valleys come out " +
        sig_length_text(openmotor_valley, 4, units) + " across against Ketterly's " + sig_length_text(core_d, 4, units) +
        ".");
    // The sum is twice the midpoint, so it is the full width, not the half.
    return {length, lo + hi};
}

}  // namespace ketterly
