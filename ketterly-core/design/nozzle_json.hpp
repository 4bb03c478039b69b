#pragma once
// Reading and writing the nozzle of a motor design, with its throat sizing
// (tagged by "mode" with its number in "value") and throat erosion (tagged by
// "mode" with the mode's own member beside it).
#include <string_view>

#include "design/nozzle.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

Result<Nozzle> read_nozzle(const Json& v);
Result<ThroatSizing> read_throat_sizing(const Json& v);
Result<ThroatErosion> read_throat_erosion(const Json& v);
Result<ThroatSizingMode> throat_sizing_mode_from_text(std::string_view text);
Result<ThroatErosionMode> throat_erosion_mode_from_text(std::string_view text);

// The written nozzle leaves out an erosion of mode none.
OrderedJson write_nozzle(const Nozzle& nozzle);
// {"mode"} for fixed, else {"mode", "value"}.
OrderedJson write_throat_sizing(const ThroatSizing& sizing);
// {"mode"} for none, else {"mode", own member}.
OrderedJson write_throat_erosion(const ThroatErosion& erosion);

}  // namespace ketterly
