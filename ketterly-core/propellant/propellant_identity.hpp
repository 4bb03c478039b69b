#pragma once
// Propellant identity (the ids the propellant program gives) and edited
// copies: a propellant changed in Ketterly drops its id and revision and
// remembers, in its kept member `edited_from`, the published revision it came
// from.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

// The published revision an edited copy came from.
struct EditedFrom {
    std::string id;
    std::optional<uint32_t> revision;
    std::string name;

    bool operator==(const EditedFrom&) const = default;
};

// "bkp_" followed by 24 lower-case hexadecimal digits, nothing trimmed.
bool is_propellant_id(std::string_view text);

// The kept member `edited_from`, when present and well formed.
std::optional<EditedFrom> read_edited_from(const Propellant& propellant);

// The burn-rate law the ranges are compared with: the first active law, else
// the first law; null when there is none. Points into the propellant.
const BurnRateLaw* law_in_force(const Propellant& propellant);

// x and y agree within the relative tolerance t: |x − y| <= t · max(|x|, |y|,
// 1e-300). A difference that is not a number (both infinite alike, or a NaN
// side) agrees; an infinite difference never does.
bool agree_within(double x, double y, double t);

// The law's coefficient in the form of a burn-rate range: r = a·P^n, r in m/s
// and P in Pa.
double law_coefficient_si(const BurnRateLaw& law);

// The law gives the range's a and n, both within 1e-6.
bool law_matches_tab(const BurnRateLaw& law, const BurnTab& tab);

// The edited copy of a propellant: id and revision removed (an id recorded in
// `edited_from` with its revision and the name), and the law in force brought
// in line with the first burn-rate range when it no longer gives it.
Propellant mark_propellant_edited(Propellant propellant);

// The `propellant_edited` command: reads the argument `propellant` from the
// call's argument object and answers with the edited record as compact JSON
// text, or the error text.
Result<std::string> propellant_edited(const Json& args);

}  // namespace ketterly
