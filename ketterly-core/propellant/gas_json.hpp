#pragma once
// Reading and writing the propellant's gas block.
#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

// Object or array of the six numbers, all required.
Result<GasStation> read_gas_station(const Json& value);
// Object or array of up to three stations (chamber, throat, exit); null stations are absent.
Result<Gas> read_gas(const Json& value);

OrderedJson write_gas_station(const GasStation& station);
// Present stations only; no station gives an empty object.
OrderedJson write_gas(const Gas& gas);

}  // namespace ketterly
