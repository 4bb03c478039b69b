#pragma once
// Values of one quantity along the motor at a series of times, as an outside
// producer of a research result gives them.
#include <optional>
#include <string>
#include <vector>

namespace ketterly {

// One moment of an along-core result. The lists are kept as given: nothing
// here requires them to have equal lengths or rising positions.
struct AlongFrame {
    double t = 0.0;                          // s
    std::vector<double> z;                   // positions from the head end, m
    std::vector<double> values;              // the quantity at each position
    std::optional<std::vector<double>> low;  // lower bound at each position
    std::optional<std::vector<double>> high; // upper bound at each position

    bool operator==(const AlongFrame&) const = default;
};

struct AlongCore {
    std::string quantity;  // free text naming the quantity
    std::string unit;      // free text; empty when the quantity has none
    std::vector<AlongFrame> frames;

    bool operator==(const AlongCore&) const = default;
};

}  // namespace ketterly
