/*
 * Builds a grid of evenly spaced values from one or two variables, evaluates each grid point and
 * writes the results as JSON. The request is checked before the grid is built, so a refused sweep
 * evaluates nothing. The shorter overload only supplies the evaluator; the longer one does the
 * work through parallel_map. Stopped points stay in the list, and the JSON writer recognises them
 * by their error text.
 */
#include "studies/sweep.hpp"

#include <algorithm>
#include <string>

#include "json/record.hpp"
#include "json/write.hpp"
#include "propellant/burn_law.hpp"
#include "studies/parallel_map.hpp"
#include "studies/study_results.hpp"
#include "studies/study_search.hpp"

namespace ketterly {

// Needs n of at least 2: a single value would divide 0 by 0 and come out as NaN. From 10 to 20
// with n = 3 it gives 10, 15, 20; a max below min simply counts down.
std::vector<double> sweep_axis_values(const Variable& variable, uint64_t n) {
    std::vector<double> out;
    out.reserve(n);
    for (uint64_t i = 0; i < n; ++i)
        out.push_back((static_cast<double>(i) * (variable.max - variable.min)) / static_cast<double>(n - 1) +
                      variable.min);
    return out;
}

Result<std::vector<StudyPoint>> study_sweep(const Request& request, const StudyContext& context) {
    return study_sweep(request, context, study_point_evaluator(request, context.erosive, &context.cancel));
}

Result<std::vector<StudyPoint>> study_sweep(const Request& request, const StudyContext& context,
                                            const PointEvaluator& evaluate) {
    if (auto problem = validate_propellant(request.motor.propellant)) return fail(*problem);
    if (request.variables.empty() || request.variables.size() > 2)
        return fail("A sweep takes one or two things to vary.");
    KETTERLY_TRY(check_variable_size(request));
    KETTERLY_TRY(check_variable_paths(request));
    if (request.steps > kMaxSweepSteps)
        return fail("A sweep takes at most " + std::to_string(kMaxSweepSteps) + " steps per variable; " +
                    std::to_string(request.steps) + " were asked for.");
    // Zero or one step becomes two, which keeps the divisor n - 1 above zero and puts both ends of
    // the range in the grid.
    const uint64_t n = std::max<uint64_t>(request.steps, 2);

    std::vector<std::vector<double>> grid;
    const auto first = sweep_axis_values(request.variables[0], n);
    if (request.variables.size() == 1) {
        for (double a : first) grid.push_back({a});
    } else {
        const auto second = sweep_axis_values(request.variables[1], n);
        for (double a : first)
            for (double b : second) grid.push_back({a, b});
    }
    const bool use_erosive = request.model != StudyModel::standard;
    return parallel_map(grid, [&](const std::vector<double>& values) {
        return evaluate_sweep_point(request, values, use_erosive, context, evaluate);
    });
}

std::string sweep_json_text(const std::vector<StudyPoint>& points) {
    // A point that failed for another reason still counts as simulated: with 121 points of which
    // 118 were stopped, simulated is 3.
    const auto stopped = static_cast<uint64_t>(std::count_if(
        points.begin(), points.end(), [](const StudyPoint& p) { return !p.ok && p.error == kSweepPointStopped; }));
    const uint64_t simulated = points.size() - stopped;
    OrderedJson out = OrderedJson::object();
    append_member(out, "points", write_list(points, write_study_point));
    append_member(out, "simulated", simulated);
    append_member(out, "stopped", stopped > 0);
    return to_compact(out);
}

}  // namespace ketterly
