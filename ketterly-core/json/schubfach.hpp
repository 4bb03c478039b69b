#pragma once
// What the shortest-decimal search (the Schubfach method) does alike at both
// widths: a float's, with 32-bit digits and powers of ten to 64 bits
// (shortest_float.hpp), and a double's, with 64-bit digits and powers to 128
// bits (shortest_double.cpp).
namespace ketterly::schubfach {

// floor(e log2 10), floor(e log10 2) and floor(e log10 (3/4 × 2)) for the
// |e| of a double or a float, by fixed-point products.
constexpr int floor_log2_pow10(int e) { return (e * 1741647) >> 19; }
constexpr int floor_log10_pow2(int e) { return (e * 1262611) >> 22; }
constexpr int floor_log10_three_quarters_pow2(int e) { return (e * 1262611 - 524031) >> 22; }

// The decimal chosen once the value and its interval are scaled to 10^k:
// `vb` is four times the value there, rounded to odd, and `lower`..`upper`
// the interval (both ends included), at the same scale. Among the shortest
// decimals inside it, the nearest to the value, ties to an even last digit;
// its digits may end in zeros. `Decimal` is the width's {digits, exponent}.
template <class Decimal, class U>
[[gnu::always_inline]] inline Decimal choose_digits(U vb, U lower, U upper, int k) {
    const U s = vb / 4;
    if (s >= 10) {
        // One digit fewer, when exactly one of its two neighbours is inside.
        const U sp = s / 10;
        const bool up_inside = lower <= 40 * sp;
        const bool wp_inside = 40 * sp + 40 <= upper;
        if (up_inside != wp_inside) return {sp + (wp_inside ? 1 : 0), k + 1};
    }
    const bool u_inside = lower <= 4 * s;
    const bool w_inside = 4 * s + 4 <= upper;
    if (u_inside != w_inside) return {s + (w_inside ? 1 : 0), k};
    // Both or neither: the nearer, ties to even.
    const U mid = 4 * s + 2;
    const bool round_up = vb > mid || (vb == mid && (s & 1) != 0);
    return {s + (round_up ? 1 : 0), k};
}

}  // namespace ketterly::schubfach
