#pragma once
// A research result: an erosive-burning result produced outside Ketterly (a
// model run or a measured firing) that a design keeps in its `research` list.
// Ketterly computes nothing into it; it reads, keeps, judges and writes it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "research/along_core.hpp"
#include "research/review.hpp"

namespace ketterly {

enum class ResultKind { modeled, measured };

// The propellant (and its revision) a research result was made for.
struct ResultPropellant {
    std::optional<std::string> id;
    std::optional<uint32_t> revision;
    std::string name;

    bool operator==(const ResultPropellant&) const = default;
};

// A curve point: time in s, then the value.
using TimeValue = std::array<double, 2>;

struct ResearchResult {
    std::string label;
    ResultKind kind = ResultKind::modeled;
    std::optional<std::string> model;  // research model id of a modeled result
    bool demonstration = false;        // synthetic numbers for trying the display
    ResultPropellant propellant;
    std::string produced_by;
    std::string produced_on;  // free text, never parsed
    std::string source;
    std::vector<std::string> assumptions;
    std::string uncertainty;
    std::optional<Validation> validation;
    std::vector<TimeValue> thrust;    // [s, N], in file order
    std::vector<TimeValue> pressure;  // [s, Pa], in file order
    std::optional<AlongCore> along_core;

    bool operator==(const ResearchResult&) const = default;
};

}  // namespace ketterly
