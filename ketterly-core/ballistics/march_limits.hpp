#pragma once
// How long the march repeats a step while the erosive ratios settle.

namespace ketterly {

inline constexpr double kSettleTolerance = 1e-10;  // largest change of a ratio between passes
inline constexpr unsigned kPassLimit = 50;         // passes per step

}  // namespace ketterly
