#pragma once
// The gate in front of every computation on a design: the first problem that
// makes a design unusable, as one sentence for the user. The order of the
// checks decides which problem is reported.
#include <optional>
#include <string>

#include "design/motor.hpp"
#include "geometry/section_shape.hpp"

namespace ketterly {

// True when the grain has no core at its head end (first section solid, or
// round starting at zero diameter): an end burner, whose gas leaves only
// through its nozzle-end face.
bool starts_without_core(const Grain& grain);

// The dimension checks of one section end; `od` is the grain's diameter.
std::optional<std::string> check_section_core(const SectionShape& shape, double od);

// One grain: its size, the mix of core shapes, the order of solid sections,
// its faces, every section end and the sum of the section lengths.
std::optional<std::string> validate_grain(const Grain& grain);

// A whole design: grains (numbered from 1 when there are several), the
// propellant, then the nozzle and its throat sizing.
std::optional<std::string> validate_motor(const Motor& motor);

// A throat diameter worked out by a sizing rule must be a usable size; the
// check that follows sizing, since validation can't know it beforehand.
std::optional<std::string> check_sized_throat(const Nozzle& nozzle, double throat_d);

}  // namespace ketterly
