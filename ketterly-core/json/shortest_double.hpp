#pragma once
// The shortest decimal that reads back to a double, worked out with integers
// alone (the Schubfach method: two 64-bit multiplications per bound, a table
// of 617 powers of ten to 128 bits). Every number of an answer or a record
// on disk is written through this, so it is kept free of std::to_chars'
// general formatting.
#include <cstdint>

namespace ketterly {

// value = digits × 10^exponent, with no trailing zero in digits (at most 17
// of them). Among the shortest decimals inside the value's rounding interval
// it is the nearest to the value, ties to an even last digit, as
// std::to_chars chooses.
struct ShortestDecimal64 {
    uint64_t digits = 0;
    int exponent = 0;
};

// For a finite value above zero; the sign and zero are the caller's.
ShortestDecimal64 shortest_decimal(double value);

}  // namespace ketterly
