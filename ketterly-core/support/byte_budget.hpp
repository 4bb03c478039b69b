#pragma once
// A budget of bytes that a listing spends as it goes: on the files it reads
// of another program's folder, counted by their sizes before they are parsed,
// and on what it keeps for its answer. Nothing is taken that does not fit, so
// that neither many large files nor one file linked under many names can make
// a listing hold more than its budget allows; the listing says what it left.
#include <cstddef>
#include <cstdint>

namespace ketterly {

// The most bytes one listing reads of the files in other programs' folders:
// thousands of their documents as they write them, while what a listing
// holds of them stays within a few hundred megabytes however they are made.
inline constexpr std::uint64_t kListingBytes = 8 * 1024 * 1024;

struct ByteBudget {
    std::uint64_t total = kListingBytes;
    std::uint64_t left = kListingBytes;
    std::size_t refused = 0;  // how many takings did not fit

    ByteBudget() = default;
    explicit ByteBudget(std::uint64_t bytes) : total(bytes), left(bytes) {}
};

// Takes `bytes` and answers true when they fit in what is left; otherwise
// takes nothing, counts the refusal and answers false. A later, smaller
// taking may still fit.
bool take_bytes(ByteBudget& budget, std::uint64_t bytes);

}  // namespace ketterly
