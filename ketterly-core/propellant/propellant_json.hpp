#pragma once
// Reading and writing the propellant record. One reader serves every path (a
// propellant document, the propellant of a design, a command argument); one
// writer builds the record's members in order, from which the indented text,
// the compact text and the in-memory value are made.
#include <string>

#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

// Object, or array of a, n[, min_pressure[, max_pressure]]; unknown keys dropped.
Result<BurnTab> read_burn_tab(const Json& value);
// Object, or array of pressure, rate[, mass_flux]; unknown keys dropped.
Result<BurnTest> read_burn_test(const Json& value);
// Object only; unknown keys kept. A value that is not an object is refused
// as "invalid type: …, expected struct Propellant".
Result<Propellant> read_propellant(const Json& value);

OrderedJson write_burn_tab(const BurnTab& tab);
OrderedJson write_burn_test(const BurnTest& test);
// The record's members in declaration order with their omissions, then its
// kept members. A non-finite number is written as null.
OrderedJson write_propellant(const Propellant& propellant);

// Compact text, as command answers carry it.
std::string write_propellant_compact(const Propellant& propellant);
// The in-memory value, keys in byte order (the design content hash is made from it).
Json propellant_summary_to_value(const Propellant& propellant);
// Indented text of the record as a member value standing at `depth`.
std::string write_propellant_pretty(const Propellant& propellant, int depth = 0);

}  // namespace ketterly
