#pragma once
// A 64-bit FNV-1a hash for the tests that pin results bit for bit: work on
// the speed of a computation must leave every bit of its results as it was,
// and a hash holds many of them in one expected number.
#include <bit>
#include <cstdint>
#include <string_view>

namespace ketterly {

struct BitHash {
    std::uint64_t value = 14695981039346656037ull;

    void add_byte(unsigned char byte) { value = (value ^ byte) * 1099511628211ull; }
    // The word's eight bytes, lowest first.
    void add(std::uint64_t word) {
        for (int b = 0; b < 8; ++b) add_byte(static_cast<unsigned char>(word >> (8 * b)));
    }
    void add(double x) { add(std::bit_cast<std::uint64_t>(x)); }
    void add(float x) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(x))); }
    void add(std::string_view text) {
        for (char c : text) add_byte(static_cast<unsigned char>(c));
    }
};

}  // namespace ketterly
