#pragma once
// Values of one quantity along the motor at a series of times, as an outside
// producer of a research result gives them.
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"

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

// The `along_core` member of a research result (its null is none, read by the
// result's declaration) and one of its frames. Unknown keys are skipped and
// not kept.
Result<AlongCore> read_along_core(const Json& v);
Result<AlongFrame> read_along_frame(const Json& v);

// Writers: `low` and `high` are left out of a frame when absent.
OrderedJson write_along_core(const AlongCore& along_core);
OrderedJson write_along_frame(const AlongFrame& frame);

}  // namespace ketterly
