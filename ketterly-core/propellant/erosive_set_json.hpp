#pragma once
// Reading and writing published burn-rate laws and erosive-burning parameter
// sets, and splitting a set's parameters by kind.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

// Object only; unknown keys kept.
Result<BurnRateLaw> read_burn_rate_law(const Json& value);
Result<ErosiveSet> read_erosive_set(const Json& value);

// The calibration block: an object. Members are taken out by name (some under
// fallback names); what is left, including members of the wrong kind, becomes
// the block's kept members.
Result<ErosiveSetCalibration> read_erosive_calibration(const Json& value);
// A validation row: an object, read like the calibration block.
Result<ErosiveSetValidationRow> read_erosive_validation_row(const Json& value);

// The texts among the elements of an array, in order; other elements skipped.
std::vector<std::string> collect_json_texts(const Json& array);
// The first candidate member of `members` (an object) that holds a text: its
// text, and the member is taken out. Candidates of another kind stay.
std::optional<std::string> first_text_member(Json& members, std::initializer_list<std::string_view> candidates);
// The texts of the calibration's "test_ids" array, else of its "tests" array;
// that array is taken out. None, and nothing taken, when neither is an array.
std::optional<std::vector<std::string>> collect_calibration_test_ids(Json& members);

OrderedJson write_burn_rate_law(const BurnRateLaw& law);
OrderedJson write_erosive_calibration(const ErosiveSetCalibration& calibration);
OrderedJson write_erosive_validation_row(const ErosiveSetValidationRow& row);
OrderedJson write_erosive_set(const ErosiveSet& set);

// The propellant's erosive set for a method: the first whose code equals
// `method` exactly. Readiness, predictions and the burn-law notices all take
// it from here, so they judge the same constants the prediction runs with.
const ErosiveSet* erosive_set_for(const Propellant& propellant, std::string_view method);

// The set's finite numeric parameters and its text parameters; other values go to neither.
ParamValues split_erosive_params(const ErosiveSet& set);
// The values with `number` under `name` in `numbers`, replacing one there.
ParamValues with_number_param(ParamValues values, std::string_view name, double number);

}  // namespace ketterly
