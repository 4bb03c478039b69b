#pragma once
// How numbers are written into other programs' motor files and into the notes
// and messages about them.
#include <string>

#include "support/unit_words.hpp"

namespace ketterly {

// `value` rounded to `digits` significant digits in fixed-point notation (never
// an exponent, at most 15 decimals, whole-number digits never rounded away),
// trailing zeros and point dropped: 1234.567 → "1235", 0.0123456 → "0.01235".
// Zero and values that are not finite give "0".
std::string sig_digits_text(double value, int digits);

// A length in a note with `digits` significant digits, in the unit system the
// user chose: "254 mm", or "10 in".
std::string sig_length_text(double m, int digits, UnitSystem units);

// The nearest whole number without a decimal point; an exact half goes to the
// even neighbour.
std::string whole_number_text(double value);

// A number for a message or note: the exponent form with three decimals for
// magnitudes below 0.001 or from 1000000 up ("1.000e-8", "7.000e7"), otherwise
// 4 significant digits.
std::string range_number_text(double x);

// The same forms as range_number_text, with as many more digits as it takes
// for the text to read back as x exactly: limits such as 1.000001 must not
// print as "1".
std::string exact_range_number_text(double x);

// A finite number as a YAML float that always has a decimal point: the
// shortest digits that read back as the same double, plain ("0.1", "45.0",
// "1000000000.0") or, from 1e16 up and below 1e-4, in exponent form
// ("2.0e+16", "1.0e-5", "3.5e-5").
std::string number_text(double x);

}  // namespace ketterly
