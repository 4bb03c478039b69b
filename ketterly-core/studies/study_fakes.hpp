#pragma once
// Made-up landscapes for the tests of the studies: points scored by a plain
// function of the values, so that solving, the simplex, the search and the
// finishing can be checked without simulating a motor.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "json/parse.hpp"
#include "studies/point_evaluation.hpp"

namespace ketterly::study_fakes {

// A JSON text the test writes itself; a typo fails the test.
inline Json parsed(const std::string& text) {
    auto v = parse_json(text);
    return v ? *v : Json("unreadable test JSON: " + text);
}

// Goals written out in full, curve last.
inline Objective objective(ObjectiveKind kind, Metric metric = Metric::total_impulse, double value = 0.0,
                           std::vector<CurvePoint> curve = {}) {
    return {kind, metric, value, std::move(curve)};
}
inline GeneralGoal general_goal(GoalKind kind, Metric metric = Metric::total_impulse, double value = 0.0,
                                std::vector<CurvePoint> curve = {}) {
    return {kind, metric, value, std::move(curve)};
}

// An ok, feasible point whose summary's total impulse is `impulse` and whose
// score is `score`.
inline StudyPoint point(const std::vector<double>& values, double impulse, double score, bool erosive = false) {
    StudyPoint p;
    p.values = values;
    p.ok = true;
    p.feasible = true;
    p.score = score;
    p.violation = 0.0;
    p.erosive = erosive;
    SimSummary s;
    s.total_impulse = impulse;
    p.summary = s;
    return p;
}

struct Call {
    std::vector<double> values;
    bool erosive = false;
    Resolution resolution = Resolution::draft;
};

// Evaluates by `f` and keeps every call, in call order (which, for the
// parallel phases of a study, is the order the pool reached them).
struct Recorder {
    std::function<StudyPoint(const std::vector<double>&, bool, Resolution)> f;
    std::vector<std::vector<double>> calls;
    std::vector<Call> details;
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();

    PointEvaluator evaluator() {
        return [this](const std::vector<double>& values, bool erosive, Resolution resolution) {
            {
                std::lock_guard lock(*mutex);
                calls.push_back(values);
                details.push_back({values, erosive, resolution});
            }
            return f(values, erosive, resolution);
        };
    }
};

// Sets the stop token once `after` evaluations have been made, as Stop
// pressed while the last of them was simulating.
inline PointEvaluator stopping_after(size_t after, CancelToken cancel, PointEvaluator inner) {
    auto made = std::make_shared<std::atomic<size_t>>(0);
    return [=](const std::vector<double>& values, bool erosive, Resolution resolution) {
        StudyPoint p = inner(values, erosive, resolution);
        if (++*made >= after) cancel.cancel();
        return p;
    };
}

}  // namespace ketterly::study_fakes
