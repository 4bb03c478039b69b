#pragma once
// The burn-back of one grain in one plane: for a square grid over the grain's
// cross-section, the web at which the flame reaches each propellant cell.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "design/motor.hpp"
#include "support/result.hpp"

namespace ketterly {

// n × n values, row j (y) by column i (x) at j·n + i: NaN on port and outside
// cells, else the burn distance (m). The plane at z is clamped to the grain.
// The grain must have passed validation; n >= 1.
std::vector<float> cross_section_field(const Grain& grain, double z, size_t n);

// The `cross_section` answer as compact JSON text {"n": …, "cells": […]}:
// n clamped to 32 … 400, port and outside cells null. Refuses a grain index
// beyond the stack with "No such grain." and an invalid grain with its
// validation sentence; the rest of the design is not checked.
Result<std::string> cross_section_command(const Motor& motor, uint64_t grain, double z, uint64_t n);

}  // namespace ketterly
