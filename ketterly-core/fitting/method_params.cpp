/*
 * Resolves a method's parameters in two passes over the same declarations, the first settling the
 * choices and the second the numbers. The order matters: a conditional number is tested against
 * the texts the first pass has stored.
 */
#include "fitting/method_params.hpp"

#include <cmath>
#include <variant>

namespace ketterly {

namespace {

// Infinity and NaN count as not given, so a default can still apply. The pointer refers into the
// caller's map.
const double* finite_given(const std::map<std::string, double>& numbers, std::string_view name) {
    auto it = numbers.find(std::string(name));
    if (it == numbers.end() || !std::isfinite(it->second)) return nullptr;
    return &it->second;
}

}  // namespace

ResolvedParams resolve_method_params(std::span<const MethodParam> params,
                                     const std::map<std::string, double>& numbers,
                                     const std::map<std::string, std::string>& texts) {
    ResolvedParams out;
    for (const MethodParam& p : params) {
        const auto* choice = std::get_if<ChoiceParam>(&p.kind);
        if (!choice) continue;
        const std::string name(p.name);
        // A given text is copied unchecked and outranks any number that would select another
        // choice.
        if (auto given = texts.find(name); given != texts.end()) {
            out.texts[name] = given->second;
            continue;
        }
        // Giving a value to a parameter that applies under one choice selects that choice.
        bool selected = false;
        // If given numbers select different choices, the first one declared wins.
        for (const MethodParam& q : params) {
            if (!std::holds_alternative<NumberParam>(q.kind) || !q.required_when) continue;
            if (q.required_when->param != p.name || !finite_given(numbers, q.name)) continue;
            out.texts[name] = std::string(q.required_when->equals);
            selected = true;
            break;
        }
        if (!selected && !choice->default_value.empty()) out.texts[name] = std::string(choice->default_value);
    }
    for (const MethodParam& p : params) {
        const auto* number = std::get_if<NumberParam>(&p.kind);
        if (!number) continue;
        if (p.required_when) {
            auto held = out.texts.find(std::string(p.required_when->param));
            // A choice left unresolved drops its dependent numbers, even those given.
            if (held == out.texts.end() || held->second != p.required_when->equals) continue;
        }
        // Tests the pointer, so a given 0.0 is kept over the default.
        if (const double* given = finite_given(numbers, p.name))
            out.numbers[std::string(p.name)] = *given;
        else if (number->default_value)
            out.numbers[std::string(p.name)] = *number->default_value;
    }
    return out;
}

}  // namespace ketterly
