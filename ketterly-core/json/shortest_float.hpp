#pragma once
// The shortest decimal that reads back to a single-precision value, worked
// out with integers alone (the Schubfach method: one 64-bit multiplication
// per bound, a table of 77 powers of ten). The answers of the simulation
// write a few hundred thousand of these, so this is their hot path.
#include <cstdint>

namespace ketterly {

// value = digits × 10^exponent, with no trailing zero in digits (at most 9 of
// them). Among the shortest decimals inside the value's rounding interval it
// is the nearest to the value, ties to an even last digit, as std::to_chars
// chooses.
struct ShortestDecimal {
    uint32_t digits = 0;
    int exponent = 0;
};

// For a finite value above zero; the sign and zero are the caller's.
ShortestDecimal shortest_decimal(float value);

}  // namespace ketterly
