#pragma once
// The liner exposure as compact JSON: z, r_case, touch_web, exposed_at,
// burn_end, end_exposed_at; an absent time or a number that is not finite is
// written as null.
#include <string>

#include "liner/liner_exposure.hpp"

namespace ketterly {

void append_liner_exposure(std::string& out, const LinerExposure& liner);

}  // namespace ketterly
