#pragma once
// Dotted paths into a design's JSON form: how a study variable names a
// quantity of the design ("nozzle.throat_d", "grains.0.sections.1.length"),
// and how one list of values is written into the request's design.
#include <optional>
#include <string_view>
#include <vector>

#include "design/motor.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

struct Request;

// The number at a path, or none. A section "end" that is null reads as its
// "start".
std::optional<double> number_at_path(const Json& motor_value, std::string_view path);

// Writes `x` (null when not finite) as the member named by the last
// component; a null section "end" on the way becomes a copy of its "start".
// Refused with "No design setting called {path}." when a step cannot be
// taken; nothing is rolled back.
Status set_number_at_path(Json& motor_value, std::string_view path, double x);

// The request's motor with the i-th value written at every path of the i-th
// variable (values beyond the variables, or variables beyond the values, are
// left alone). A section's length is taken from its neighbour so the grain
// keeps its length; a grain's length scales its sections; a written throat
// diameter fixes the throat.
Result<Motor> apply_study_variable(const Request& request, const std::vector<double>& values);

}  // namespace ketterly

namespace ketterly {

// True for "grains.{index}.length": a path that changes the stack's length.
bool is_grain_length_path(std::string_view path);

}  // namespace ketterly
