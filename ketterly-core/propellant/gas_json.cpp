/*
 * Reads and writes the gas block through two member tables, one for a station and one for the
 * block that holds up to three of them. Both directions use the same table, so a change to an
 * entry affects reading and writing alike.
 */
#include "propellant/gas_json.hpp"

#include "json/record.hpp"

namespace ketterly {
namespace {

// The order of the entries also fixes the meaning of the array form, so reordering them would
// change which number goes where.
const RecordShape<GasStation>& gas_station_shape() {
    static const RecordShape<GasStation> shape{
        "GasStation",
        {
            required("viscosity", &GasStation::viscosity, f64_kind),
            required("conductivity", &GasStation::conductivity, f64_kind),
            required("prandtl", &GasStation::prandtl, f64_kind),
            required("cp", &GasStation::cp, f64_kind),
            required("gas_molar_mass", &GasStation::gas_molar_mass, f64_kind),
            required("condensed_mass_fraction", &GasStation::condensed_mass_fraction, f64_kind),
        }};
    return shape;
}

// The nested calls build the station table before this one is finished. Neither table names a
// field for unknown members.
const RecordShape<Gas>& gas_shape() {
    static const RecordShape<Gas> shape{
        "Gas",
        {
            optional("chamber", &Gas::chamber, record_of(gas_station_shape())),
            optional("throat", &Gas::throat, record_of(gas_station_shape())),
            optional("exit", &Gas::exit, record_of(gas_station_shape())),
        }};
    return shape;
}

}  // namespace

Result<GasStation> read_gas_station(const Json& value) { return read_record(gas_station_shape(), value); }
Result<Gas> read_gas(const Json& value) { return read_record(gas_shape(), value); }

OrderedJson write_gas_station(const GasStation& station) { return write_record(gas_station_shape(), station); }
OrderedJson write_gas(const Gas& gas) { return write_record(gas_shape(), gas); }

}  // namespace ketterly
