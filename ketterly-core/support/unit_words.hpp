#pragma once
// Quantities written into sentences in the unit system the user chose on the
// page: SI (mm, MPa, kg/(m2 s), g, °C) or imperial (in, psi, lb/in²·s, lb,
// °F), with the page's unit texts. Each function takes the decimals of its SI
// form; the imperial form keeps about the same precision.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ketterly {

enum class UnitSystem { si, imperial };

// The page's names of the systems, "si" and "imperial".
const std::vector<std::pair<std::string_view, UnitSystem>>& unit_system_names();

// "12 mm" with mm_decimals 0, or "0.47 in" (two decimals more).
std::string length_words(double m, int mm_decimals, UnitSystem units);
// The same for a length that may be very small, given with more decimals where
// those would show fewer than two significant figures: an overhang of
// 0.0127 mm reads "0.013 mm" or "0.00050 in", never "0.0 mm".
std::string fine_length_words(double m, int mm_decimals, UnitSystem units);
// "4.01 MPa" with mpa_decimals 2, or "582 psi" (two decimals fewer, at least none).
std::string pressure_words(double pa, int mpa_decimals, UnitSystem units);
// "700 kg/(m2 s)" with decimals 0, or "1.00 lb/in²·s" (two decimals more).
std::string flux_words(double kg_per_m2_s, int decimals, UnitSystem units);
// "273 g" with g_decimals 0, or "0.6020 lb" (four decimals more).
std::string mass_words(double kg, int g_decimals, UnitSystem units);
// "20 to 25 °C" or "68 to 77 °F", whole degrees.
std::string temperature_span_words(double low_c, double high_c, UnitSystem units);

// SI values in the imperial units the page shows: in, psi, lb/in²·s, in²·s/lb, °F, ft/s.
double inches_of(double m);
double psi_of(double pa);
double lb_per_in2_s_of(double kg_per_m2_s);
// The inverse of a mass flux, m² s/kg, in in² s/lb.
double in2_s_per_lb_of(double m2_s_per_kg);
double fahrenheit_of(double kelvin);
double feet_per_second_of(double m_per_s);

// The unit a drill set is sized in, read from its step: a whole number of
// 1/64000 in (thousandths and sixty-fourths of an inch) is an inch set, a whole
// number of hundredths of a millimetre a metric one. A step that is both, or
// neither, says nothing, and the page's choice stands.
UnitSystem drill_unit_system(double increment_m, UnitSystem page);

}  // namespace ketterly
