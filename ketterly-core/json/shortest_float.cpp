/*
 * Strips trailing zeros from the search's result: 1200 × 10^-2 becomes 12 × 10^0.
 */
#include "json/shortest_float.hpp"

namespace ketterly {

ShortestDecimal shortest_decimal(float value) {
    ShortestDecimal d = shortest_decimal_with_zeros(value);
    // Zero digits would loop forever, so value must exceed zero.
    while (d.digits % 10 == 0) {
        d.digits /= 10;
        ++d.exponent;
    }
    return d;
}

}  // namespace ketterly
