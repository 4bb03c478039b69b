#pragma once
// The compact JSON of a study's answers: an evaluated point and a search
// result. Numbers that are not finite are written as null.
#include <string>

#include "json/json.hpp"
#include "studies/finishing.hpp"
#include "studies/point_evaluation.hpp"

namespace ketterly {

// "curve_error" is left out for goals other than a curve; "error" and
// "summary" are null when absent.
OrderedJson write_study_point(const StudyPoint& point);

// "standard", "with_erosion" and "finish_note" are left out when absent.
OrderedJson write_optimize_result(const OptimizeResult& result);

std::string study_point_json_text(const StudyPoint& point);
std::string optimize_result_json_text(const OptimizeResult& result);

}  // namespace ketterly
