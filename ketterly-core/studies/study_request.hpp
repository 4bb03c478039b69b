#pragma once
// The study request: the design a study starts from, the quantities it varies
// with their ranges, its goal, the targets and limits a good design keeps,
// and how its points are evaluated.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/grain.hpp"
#include "design/limits.hpp"
#include "design/motor.hpp"
#include "json/json.hpp"
#include "studies/erosive_spec.hpp"
#include "studies/solve_for.hpp"
#include "studies/study_goals.hpp"
#include "support/result.hpp"

namespace ketterly {

// One quantity a study varies. Every path receives the same value.
struct Variable {
    std::string label;
    std::vector<std::string> paths;  // dotted paths into the design's JSON form
    double min = 0.0;                // SI unit of the addressed member
    double max = 0.0;

    bool operator==(const Variable&) const = default;
};

// A range a metric must stay in; no bound on a side that is none.
struct Target {
    Metric metric = Metric::total_impulse;
    std::optional<double> min;
    std::optional<double> max;

    bool operator==(const Target&) const = default;
};

// A core shape a comparison tries.
struct Candidate {
    CoreShape kind = CoreShape::round;
    uint32_t count = 0;   // star points or fins
    uint64_t grains = 0;  // 0 keeps the design's own number

    bool operator==(const Candidate&) const = default;
};

struct Request {
    Motor motor;
    std::vector<Variable> variables;
    Objective objective;
    std::vector<Target> targets;
    bool limit_flux = true;
    bool limit_pressure = true;
    bool limit_port_throat = false;
    uint64_t steps = 11;  // values per variable in a sweep
    Resolution resolution = Resolution::draft;
    StudyModel model = StudyModel::standard;
    std::optional<ErosiveSpec> erosive;
    std::optional<SolveFor> solve;
};

// Objects (members in name order, unknown ones skipped) or arrays of the
// members in declaration order. Checks form only: what the values mean is
// the studies' business.
Result<Request> read_study_request(const Json& v);
Result<Variable> read_study_variable(const Json& v);
Result<Target> read_study_target(const Json& v);
Result<std::vector<Candidate>> read_candidates(const Json& v);

// {"label","paths","min","max"}; a bound that is not finite is written null.
OrderedJson write_study_variable(const Variable& variable);
// {"kind","count","grains"}.
OrderedJson write_candidate(const Candidate& candidate);

}  // namespace ketterly
