#pragma once
// The shortest decimal that reads back to a single-precision value, worked
// out with integers alone (the Schubfach method: one 64-bit multiplication
// per bound, a table of 77 powers of ten). The answers of the simulation
// write a few hundred thousand of these, so this is their hot path: the
// search is inline here for the writer of the lists.
#include <bit>
#include <cstdint>

#include "json/schubfach.hpp"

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

namespace shortest_float_detail {

// floor(10^e × 2^(63 − floor(log2 10^e))) + 1 for e = -31..45: 10^e scaled to
// 64 bits and rounded up, so that a product with it never falls short.
inline constexpr uint64_t kPow10[77] = {
    0x81CEB32C4B43FCF5, 0xA2425FF75E14FC32, 0xCAD2F7F5359A3B3F, 0xFD87B5F28300CA0E,
    0x9E74D1B791E07E49, 0xC612062576589DDB, 0xF79687AED3EEC552, 0x9ABE14CD44753B53,
    0xC16D9A0095928A28, 0xF1C90080BAF72CB2, 0x971DA05074DA7BEF, 0xBCE5086492111AEB,
    0xEC1E4A7DB69561A6, 0x9392EE8E921D5D08, 0xB877AA3236A4B44A, 0xE69594BEC44DE15C,
    0x901D7CF73AB0ACDA, 0xB424DC35095CD810, 0xE12E13424BB40E14, 0x8CBCCC096F5088CC,
    0xAFEBFF0BCB24AAFF, 0xDBE6FECEBDEDD5BF, 0x89705F4136B4A598, 0xABCC77118461CEFD,
    0xD6BF94D5E57A42BD, 0x8637BD05AF6C69B6, 0xA7C5AC471B478424, 0xD1B71758E219652C,
    0x83126E978D4FDF3C, 0xA3D70A3D70A3D70B, 0xCCCCCCCCCCCCCCCD, 0x8000000000000001,
    0xA000000000000001, 0xC800000000000001, 0xFA00000000000001, 0x9C40000000000001,
    0xC350000000000001, 0xF424000000000001, 0x9896800000000001, 0xBEBC200000000001,
    0xEE6B280000000001, 0x9502F90000000001, 0xBA43B74000000001, 0xE8D4A51000000001,
    0x9184E72A00000001, 0xB5E620F480000001, 0xE35FA931A0000001, 0x8E1BC9BF04000001,
    0xB1A2BC2EC5000001, 0xDE0B6B3A76400001, 0x8AC7230489E80001, 0xAD78EBC5AC620001,
    0xD8D726B7177A8001, 0x878678326EAC9001, 0xA968163F0A57B401, 0xD3C21BCECCEDA101,
    0x84595161401484A1, 0xA56FA5B99019A5C9, 0xCECB8F27F4200F3B, 0x813F3978F8940985,
    0xA18F07D736B90BE6, 0xC9F2C9CD04674EDF, 0xFC6F7C4045812297, 0x9DC5ADA82B70B59E,
    0xC5371912364CE306, 0xF684DF56C3E01BC7, 0x9A130B963A6C115D, 0xC097CE7BC90715B4,
    0xF0BDC21ABB48DB21, 0x96769950B50D88F5, 0xBC143FA4E250EB32, 0xEB194F8E1AE525FE,
    0x92EFD1B8D0CF37BF, 0xB7ABC627050305AE, 0xE596B7B0C643C71A, 0x8F7E32CE7BEA5C70,
    0xB35DBF821AE4F38C,
};
inline constexpr int kPow10First = -31;

using schubfach::floor_log10_pow2;
using schubfach::floor_log10_three_quarters_pow2;
using schubfach::floor_log2_pow10;

// x × g / 2^64 rounded to odd: the integer part, with its lowest bit set when
// anything is left over (g's rounding up adds less than 2^32 to the product).
inline uint32_t round_to_odd(uint64_t g, uint32_t x) {
    const unsigned __int128 p = static_cast<unsigned __int128>(g) * x;
    const auto high = static_cast<uint32_t>(p >> 64);
    const auto rest = static_cast<uint32_t>(static_cast<uint64_t>(p) >> 32);
    return high | (rest > 1 ? 1u : 0u);
}


// For each biased exponent, what the search needs of it when the value is not
// a power of two: the scaled power of ten, the shift that lines the value up
// with it, and the decimal exponent k, worked out once from the functions
// above.
struct ExponentStep {
    uint64_t g = 0;
    int h = 0;
    int k = 0;
};

inline constexpr auto kExponentSteps = [] {
    struct Table {
        ExponentStep step[256];
    } t{};
    for (int biased = 0; biased < 256; ++biased) {
        const int q = biased == 0 ? 1 - 150 : biased - 150;
        const int k = floor_log10_pow2(q);
        t.step[biased] = {kPow10[-k - kPow10First], q + floor_log2_pow10(-k) + 1, k};
    }
    return t;
}();

}  // namespace shortest_float_detail

// The same decimal before its trailing zeros are taken off: digits (below
// 2 × 10^8) may end in zeros, which a writer drops as it lays the digits out.
inline ShortestDecimal shortest_decimal_with_zeros(float value) {
    using namespace shortest_float_detail;
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t fraction = bits & 0x7fffffu;
    const int biased = static_cast<int>(bits >> 23) & 0xff;

    uint32_t c = fraction | (biased != 0 ? 0x800000u : 0u);
    const bool even = (c & 1) == 0;
    // At a power of two the value below is nearer than the value above.
    const bool lower_closer = fraction == 0 && biased > 1;
    const uint32_t cbl = 4 * c - 2 + (lower_closer ? 1 : 0);
    const uint32_t cb = 4 * c;
    const uint32_t cbr = 4 * c + 2;

    ExponentStep step = kExponentSteps.step[biased];
    if (lower_closer) {
        const int q = biased - 150;
        step.k = floor_log10_three_quarters_pow2(q);
        step.h = q + floor_log2_pow10(-step.k) + 1;
        step.g = kPow10[-step.k - kPow10First];
    }
    const int k = step.k;
    const int h = step.h;
    const uint64_t g = step.g;

    const uint32_t vbl = round_to_odd(g, cbl << h);
    const uint32_t vb = round_to_odd(g, cb << h);
    const uint32_t vbr = round_to_odd(g, cbr << h);
    const uint32_t lower = vbl + (even ? 0 : 1);
    const uint32_t upper = vbr - (even ? 0 : 1);

    return schubfach::choose_digits<ShortestDecimal>(vb, lower, upper, k);
}

}  // namespace ketterly
