/*
 * Holds the number test and the refusal messages that the shape checks share.
 */
#include <cmath>

#include "geometry/shape_parts.hpp"

namespace ketterly::shape_parts {

// Infinity is above zero, so only isfinite turns it away.
bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

std::string core_diameter_message(const char* shape_word) {
    return std::string(shape_word) + " section: the core diameter must be above zero.";
}

std::string reaches_outside_message(const char* shape_word) {
    return std::string(shape_word) + " section: the core reaches the outside of the grain.";
}

}  // namespace ketterly::shape_parts
