#pragma once
// The shortest round-trip digits std::to_chars gives a double, as digits and
// a power of ten without trailing zeros: the reference the tests and the fuzz
// target hold the integer-only digit search to. Allocates nothing, since the
// sweeps compare millions of them.
#include <charconv>
#include <cstdint>

#include "json/shortest_double.hpp"

namespace ketterly {

// For a finite double above zero.
inline ShortestDecimal64 digits_from_to_chars(double v) {
    char sci[48];
    const char* end = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific).ptr;
    const char* p = sci;
    uint64_t digits = 0;
    int count = 0;
    for (; *p != 'e'; ++p) {
        if (*p == '.') continue;
        digits = digits * 10 + static_cast<uint64_t>(*p - '0');
        ++count;
    }
    int exponent = 0;
    std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, exponent);
    exponent -= count - 1;
    while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    return {digits, exponent};
}

}  // namespace ketterly
