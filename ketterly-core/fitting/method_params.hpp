#pragma once
// A method's whole parameter set from the values given, the conditions
// between parameters and the declared defaults: what a fit reports and what
// a validation runs the method with.
#include <map>
#include <span>
#include <string>

#include "erosive/method_descriptor.hpp"

namespace ketterly {

struct ResolvedParams {
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;

    bool operator==(const ResolvedParams&) const = default;
};

// Choices first: the text given, else the condition a given finite number
// selects, else the default. Then the numbers that apply under the resolved
// choices: the finite number given, else the default. Names the method does
// not declare are dropped; parameters left without a value are left out.
ResolvedParams resolve_method_params(std::span<const MethodParam> params,
                                     const std::map<std::string, double>& numbers,
                                     const std::map<std::string, std::string>& texts);

}  // namespace ketterly
