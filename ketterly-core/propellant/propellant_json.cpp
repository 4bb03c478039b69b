/*
 * Describes the propellant record and its two row types as static tables of members that drive
 * both reading and writing. The public functions pair such a shape with read_record or
 * write_record, so one entry settles a member's key, JSON type and treatment when absent for both
 * directions. The compact, indented and in-memory forms start from the same write_propellant
 * result and so carry the same members.
 */
#include "propellant/propellant_json.hpp"

#include "json/record.hpp"
#include "json/write.hpp"
#include "propellant/composition_json.hpp"
#include "propellant/erosive_set_json.hpp"
#include "propellant/gas_json.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {
namespace {

// Entry order is also the order of positions in the array form: [0.0001, 0.35] sets a and n and
// leaves the pressures at the struct's defaults. Moving an entry would change the meaning of
// stored arrays.
const RecordShape<BurnTab>& burn_tab_shape() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const RecordShape<BurnTab> shape{
        "BurnTab",
        {
            required("a", &BurnTab::a, f64_kind),
            required("n", &BurnTab::n, f64_kind),
            defaulted("min_pressure", &BurnTab::min_pressure, f64_kind),
            defaulted("max_pressure", &BurnTab::max_pressure, f64_kind),
        }};
    return shape;
}

// An absent mass_flux is left out when written, not replaced by zero, so [2000000, 0.008] comes
// back as pressure and rate alone.
const RecordShape<BurnTest>& burn_test_shape() {
    static const RecordShape<BurnTest> shape{
        "BurnTest",
        {
            required("pressure", &BurnTest::pressure, f64_kind),
            required("rate", &BurnTest::rate, f64_kind),
            optional("mass_flux", &BurnTest::mass_flux, f64_kind),
        }};
    return shape;
}

// Entry order fixes the written order and which missing field is reported first. cstar is the one
// optional member written as null when absent; the others vanish. The last argument names the
// member that collects unknown keys.
const RecordShape<Propellant>& propellant_shape() {
    static const RecordShape<Propellant> shape{
        "Propellant",
        {
            required("name", &Propellant::name, text_kind),
            required("density", &Propellant::density, f64_kind),
            required("tabs", &Propellant::tabs, list_of(record_of(burn_tab_shape()))),
            required("gamma", &Propellant::gamma, f64_kind),
            required("molar_mass", &Propellant::molar_mass, f64_kind),
            required("chamber_t", &Propellant::chamber_t, f64_kind),
            optional("cstar", &Propellant::cstar, f64_kind, WhenAbsent::written_null),
            defaulted("cstar_efficiency", &Propellant::cstar_efficiency, f64_kind),
            defaulted("tests", &Propellant::tests, list_of(record_of(burn_test_shape()))),
            defaulted("notes", &Propellant::notes, text_kind),
            defaulted("source", &Propellant::source, text_kind),
            optional("id", &Propellant::id, text_kind),
            optional("revision", &Propellant::revision, u32_kind),
            optional("gas", &Propellant::gas, kind_of(read_gas, write_gas)),
            optional("composition", &Propellant::composition, kind_of(read_composition, write_composition)),
            optional("provenance", &Propellant::provenance, kind_of(read_provenance, write_provenance)),
            defaulted("properties", &Propellant::properties, map_of(kind_of(read_quantity, write_quantity)),
                      left_out_when_empty),
            defaulted("burn_rate_laws", &Propellant::burn_rate_laws,
                      list_of(kind_of(read_burn_rate_law, write_burn_rate_law)), left_out_when_empty),
            defaulted("erosive_sets", &Propellant::erosive_sets, list_of(kind_of(read_erosive_set, write_erosive_set)),
                      left_out_when_empty),
            optional("notice", &Propellant::notice, text_kind),
        },
        &Propellant::extra};
    return shape;
}

}  // namespace

Result<BurnTab> read_burn_tab(const Json& value) { return read_record(burn_tab_shape(), value); }
Result<BurnTest> read_burn_test(const Json& value) { return read_record(burn_test_shape(), value); }
Result<Propellant> read_propellant(const Json& value) { return read_record(propellant_shape(), value); }

OrderedJson write_burn_tab(const BurnTab& tab) { return write_record(burn_tab_shape(), tab); }
OrderedJson write_burn_test(const BurnTest& test) { return write_record(burn_test_shape(), test); }
OrderedJson write_propellant(const Propellant& propellant) { return write_record(propellant_shape(), propellant); }

std::string write_propellant_compact(const Propellant& propellant) { return to_compact(write_propellant(propellant)); }

// Declaration order is lost in this form, so reordering the shape's entries does not alter a hash
// made from the value.
Json propellant_summary_to_value(const Propellant& propellant) { return to_value(write_propellant(propellant)); }

std::string write_propellant_pretty(const Propellant& propellant, int depth) {
    return to_pretty(write_propellant(propellant), "  ", depth);
}

}  // namespace ketterly
