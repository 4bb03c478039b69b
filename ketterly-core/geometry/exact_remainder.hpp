#pragma once
// std::fmod(x, y) for the small quotients of folding an angle into a sector,
// without the library's bit-by-bit long division.
//
// The remainder x − n·y, with n the true truncated quotient, is always a
// representable double, so one fused multiply-add with that n gives it
// exactly. The quotient worked out by division is off by at most one for
// quotients below 2^20, and the sign and size of the fused result tell which
// way: the true n leaves a result in [0, y), n + 1 one below zero and n − 1
// one at or above y. Anything else (large quotients, NaN, infinities, y not
// above zero) goes to the library.
#include <cmath>
#include <cstdint>
#include <limits>

namespace ketterly {

// exact_remainder for a y known to be above zero and finite, with
// limit = 1048576.0 * y worked out once for many x.
inline double exact_remainder_below(double x, double y, double limit) {
    const double ax = std::fabs(x);
    if (!(ax < limit)) return std::fmod(x, y);
    // Truncation by conversion: the quotient is below 2^20 + 1.
    double n = static_cast<double>(static_cast<int64_t>(ax / y));
    double r = std::fma(-n, y, ax);
    if (r < 0.0) {
        n -= 1.0;
        r = std::fma(-n, y, ax);
    } else if (r >= y) {
        n += 1.0;
        r = std::fma(-n, y, ax);
    }
    return std::copysign(r, x);
}

// The true truncated quotient of x ≥ 0 by y, under the conditions of
// exact_remainder_below; NaN where they do not hold.
inline double exact_quotient_below(double x, double y, double limit) {
    if (!(x >= 0.0 && x < limit)) return std::numeric_limits<double>::quiet_NaN();
    double n = static_cast<double>(static_cast<int64_t>(x / y));
    const double r = std::fma(-n, y, x);
    if (r < 0.0)
        n -= 1.0;
    else if (r >= y)
        n += 1.0;
    return n;
}

inline double exact_remainder(double x, double y) {
    if (!(y > 0.0) || !(y < 1e300)) return std::fmod(x, y);
    return exact_remainder_below(x, y, 1048576.0 * y);
}

}  // namespace ketterly
