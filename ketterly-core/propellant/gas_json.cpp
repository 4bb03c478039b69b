#include "propellant/gas_json.hpp"

#include "json/record_reader.hpp"

namespace ketterly {
namespace {

const RecordShape<GasStation>& gas_station_shape() {
    static const RecordShape<GasStation> shape{
        "GasStation",
        {
            required("viscosity", &GasStation::viscosity, read_f64),
            required("conductivity", &GasStation::conductivity, read_f64),
            required("prandtl", &GasStation::prandtl, read_f64),
            required("cp", &GasStation::cp, read_f64),
            required("gas_molar_mass", &GasStation::gas_molar_mass, read_f64),
            required("condensed_mass_fraction", &GasStation::condensed_mass_fraction, read_f64),
        }};
    return shape;
}

const RecordShape<Gas>& gas_shape() {
    static const RecordShape<Gas> shape{
        "Gas",
        {
            optional("chamber", &Gas::chamber, read_gas_station),
            optional("throat", &Gas::throat, read_gas_station),
            optional("exit", &Gas::exit, read_gas_station),
        }};
    return shape;
}

}  // namespace

Result<GasStation> read_gas_station(const Json& value) { return read_record(gas_station_shape(), value); }
Result<Gas> read_gas(const Json& value) { return read_record(gas_shape(), value); }

OrderedJson gas_station_to_json(const GasStation& station) {
    OrderedJson out = OrderedJson::object();
    out["viscosity"] = station.viscosity;
    out["conductivity"] = station.conductivity;
    out["prandtl"] = station.prandtl;
    out["cp"] = station.cp;
    out["gas_molar_mass"] = station.gas_molar_mass;
    out["condensed_mass_fraction"] = station.condensed_mass_fraction;
    return out;
}

OrderedJson gas_to_json(const Gas& gas) {
    OrderedJson out = OrderedJson::object();
    if (gas.chamber) out["chamber"] = gas_station_to_json(*gas.chamber);
    if (gas.throat) out["throat"] = gas_station_to_json(*gas.throat);
    if (gas.exit) out["exit"] = gas_station_to_json(*gas.exit);
    return out;
}

}  // namespace ketterly
