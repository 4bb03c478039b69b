#include "json/shortest_float.hpp"

#include <bit>

namespace ketterly {
namespace {

// floor(10^e × 2^(63 − floor(log2 10^e))) + 1 for e = -31..45: 10^e scaled to
// 64 bits and rounded up, so that a product with it never falls short.
constexpr uint64_t kPow10[77] = {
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
constexpr int kPow10First = -31;

// floor(e log2 10), floor(e log10 2) and floor(e log10 (3/4 × 2)) for the
// small |e| a float has, by fixed-point products.
constexpr int floor_log2_pow10(int e) { return (e * 1741647) >> 19; }
constexpr int floor_log10_pow2(int e) { return (e * 1262611) >> 22; }
constexpr int floor_log10_three_quarters_pow2(int e) { return (e * 1262611 - 524031) >> 22; }

// x × g / 2^64 rounded to odd: the integer part, with its lowest bit set when
// anything is left over (g's rounding up adds less than 2^32 to the product).
uint32_t round_to_odd(uint64_t g, uint32_t x) {
    const unsigned __int128 p = static_cast<unsigned __int128>(g) * x;
    const auto high = static_cast<uint32_t>(p >> 64);
    const auto rest = static_cast<uint32_t>(static_cast<uint64_t>(p) >> 32);
    return high | (rest > 1 ? 1u : 0u);
}

ShortestDecimal strip_zeros(uint32_t digits, int exponent) {
    while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    return {digits, exponent};
}

}  // namespace

ShortestDecimal shortest_decimal(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t fraction = bits & 0x7fffffu;
    const int biased = static_cast<int>(bits >> 23) & 0xff;

    uint32_t c = fraction;
    int q = 1 - 150;
    if (biased != 0) {
        c |= 0x800000u;
        q = biased - 150;
        // A whole number below 2^24 is its own shortest form.
        if (q <= 0 && q > -24 && (c & ((1u << -q) - 1)) == 0) return strip_zeros(c >> -q, 0);
    }

    const bool even = (c & 1) == 0;
    // At a power of two the value below is nearer than the value above.
    const bool lower_closer = fraction == 0 && biased > 1;
    const uint32_t cbl = 4 * c - 2 + (lower_closer ? 1 : 0);
    const uint32_t cb = 4 * c;
    const uint32_t cbr = 4 * c + 2;

    const int k = lower_closer ? floor_log10_three_quarters_pow2(q) : floor_log10_pow2(q);
    const int h = q + floor_log2_pow10(-k) + 1;
    const uint64_t g = kPow10[-k - kPow10First];

    const uint32_t vbl = round_to_odd(g, cbl << h);
    const uint32_t vb = round_to_odd(g, cb << h);
    const uint32_t vbr = round_to_odd(g, cbr << h);
    const uint32_t lower = vbl + (even ? 0 : 1);
    const uint32_t upper = vbr - (even ? 0 : 1);

    const uint32_t s = vb / 4;
    if (s >= 10) {
        // One digit fewer, when exactly one of its two neighbours is inside.
        const uint32_t sp = s / 10;
        const bool up_inside = lower <= 40 * sp;
        const bool wp_inside = 40 * sp + 40 <= upper;
        if (up_inside != wp_inside) return strip_zeros(sp + (wp_inside ? 1 : 0), k + 1);
    }
    const bool u_inside = lower <= 4 * s;
    const bool w_inside = 4 * s + 4 <= upper;
    if (u_inside != w_inside) return strip_zeros(s + (w_inside ? 1 : 0), k);
    // Both or neither: the nearer, ties to even.
    const uint32_t mid = 4 * s + 2;
    const bool round_up = vb > mid || (vb == mid && (s & 1) != 0);
    return strip_zeros(s + (round_up ? 1 : 0), k);
}

}  // namespace ketterly
