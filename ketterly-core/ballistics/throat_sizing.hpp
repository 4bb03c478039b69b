#pragma once
// Turns the nozzle's sizing rule and erosion model into numbers: the throat
// diameter at ignition and the constants of the throat-growth law.
#include <cstddef>
#include <vector>

#include "burn_map/burn_map.hpp"
#include "design/motor.hpp"
#include "support/cancel_token.hpp"
#include "support/result.hpp"

namespace ketterly {

// The throat diameter grows by (rate + coefficient * P) * dt over a step of
// length dt at chamber pressure P.
struct ThroatGrowth {
    double rate = 0.0;         // m/s
    double coefficient = 0.0;  // m/(s*Pa)
};

// Burning area (m^2) of the whole stack at each web step of the map: the slope
// of every slice's table, summed.
std::vector<double> burning_area_steps(const BurnMap& map);

// Throat diameter at ignition (m): `throat_d` when fixed, else sized from the
// burning area (initial or peak Kn) or from the burn-rate law (peak pressure).
double sized_throat_diameter(const Motor& motor, const BurnMap& map);

// The sized throat for callers that go on to compute with it: refused with a
// sentence when a sizing rule gives no usable diameter (zero, negative or not
// a number), which would otherwise run through as a result full of nulls.
Result<double> usable_throat_diameter(const Motor& motor, const BurnMap& map);

// The growth law of the nozzle's erosion model; `d0` is the sized throat. A
// measured end diameter is matched by fitting the pressure coefficient over
// four marches from `d0`, which a raised `stop` ends: the growth is then none,
// and a run that goes on to march with the same stop ends at its first step.
ThroatGrowth resolve_throat_erosion(const Motor& motor, const BurnMap& map, double d0,
                                    const CancelToken* stop = nullptr);

// How many throats this thread has sized: lets a test hold a run to sizing
// its throat once.
size_t throats_sized_on_this_thread();

}  // namespace ketterly
