#include "propellant/propellant_json.hpp"

#include "json/record_reader.hpp"
#include "json/write.hpp"
#include "propellant/composition_json.hpp"
#include "propellant/erosive_set_json.hpp"
#include "propellant/gas_json.hpp"
#include "propellant/json_list.hpp"
#include "propellant/provenance_json.hpp"

namespace ketterly {
namespace {

const RecordShape<BurnTab>& burn_tab_shape() {
    static const RecordShape<BurnTab> shape{
        "BurnTab",
        {
            required("a", &BurnTab::a, read_f64),
            required("n", &BurnTab::n, read_f64),
            defaulted("min_pressure", &BurnTab::min_pressure, read_f64),
            defaulted("max_pressure", &BurnTab::max_pressure, read_f64),
        }};
    return shape;
}

const RecordShape<BurnTest>& burn_test_shape() {
    static const RecordShape<BurnTest> shape{
        "BurnTest",
        {
            required("pressure", &BurnTest::pressure, read_f64),
            required("rate", &BurnTest::rate, read_f64),
            optional("mass_flux", &BurnTest::mass_flux, read_f64),
        }};
    return shape;
}

const RecordShape<Propellant>& propellant_shape() {
    static const RecordShape<Propellant> shape{
        "Propellant",
        {
            required("name", &Propellant::name, read_text),
            required("density", &Propellant::density, read_f64),
            required("tabs", &Propellant::tabs, list_of(read_burn_tab)),
            required("gamma", &Propellant::gamma, read_f64),
            required("molar_mass", &Propellant::molar_mass, read_f64),
            required("chamber_t", &Propellant::chamber_t, read_f64),
            optional("cstar", &Propellant::cstar, read_f64),
            defaulted("cstar_efficiency", &Propellant::cstar_efficiency, read_f64),
            defaulted("tests", &Propellant::tests, list_of(read_burn_test)),
            defaulted("notes", &Propellant::notes, read_text),
            defaulted("source", &Propellant::source, read_text),
            optional("id", &Propellant::id, read_text),
            optional("revision", &Propellant::revision, read_u32),
            optional("gas", &Propellant::gas, read_gas),
            optional("composition", &Propellant::composition, read_composition),
            optional("provenance", &Propellant::provenance, read_provenance),
            defaulted("properties", &Propellant::properties, map_of(read_quantity)),
            defaulted("burn_rate_laws", &Propellant::burn_rate_laws, list_of(read_burn_rate_law)),
            defaulted("erosive_sets", &Propellant::erosive_sets, list_of(read_erosive_set)),
            optional("notice", &Propellant::notice, read_text),
        },
        &Propellant::extra};
    return shape;
}

}  // namespace

Result<BurnTab> read_burn_tab(const Json& value) { return read_record(burn_tab_shape(), value); }
Result<BurnTest> read_burn_test(const Json& value) { return read_record(burn_test_shape(), value); }
Result<Propellant> read_propellant_value(const Json& value) { return read_record(propellant_shape(), value); }

OrderedJson burn_tab_to_json(const BurnTab& tab) {
    OrderedJson out = OrderedJson::object();
    out["a"] = tab.a;
    out["n"] = tab.n;
    out["min_pressure"] = tab.min_pressure;
    out["max_pressure"] = tab.max_pressure;
    return out;
}

OrderedJson burn_test_to_json(const BurnTest& test) {
    OrderedJson out = OrderedJson::object();
    out["pressure"] = test.pressure;
    out["rate"] = test.rate;
    if (test.mass_flux) out["mass_flux"] = *test.mass_flux;
    return out;
}

OrderedJson propellant_to_json(const Propellant& p) {
    OrderedJson out = OrderedJson::object();
    out["name"] = p.name;
    out["density"] = p.density;
    out["tabs"] = list_to_json(p.tabs, burn_tab_to_json);
    out["gamma"] = p.gamma;
    out["molar_mass"] = p.molar_mass;
    out["chamber_t"] = p.chamber_t;
    out["cstar"] = or_null(p.cstar);
    out["cstar_efficiency"] = p.cstar_efficiency;
    out["tests"] = list_to_json(p.tests, burn_test_to_json);
    out["notes"] = p.notes;
    out["source"] = p.source;
    if (p.id) out["id"] = *p.id;
    if (p.revision) out["revision"] = *p.revision;
    if (p.gas) out["gas"] = gas_to_json(*p.gas);
    if (p.composition) out["composition"] = composition_to_json(*p.composition);
    if (p.provenance) out["provenance"] = provenance_to_json(*p.provenance);
    if (!p.properties.empty()) {
        OrderedJson properties = OrderedJson::object();
        for (const auto& [key, quantity] : p.properties) properties[key] = quantity_to_json(quantity);
        out["properties"] = std::move(properties);
    }
    if (!p.burn_rate_laws.empty()) out["burn_rate_laws"] = list_to_json(p.burn_rate_laws, burn_rate_law_to_json);
    if (!p.erosive_sets.empty()) out["erosive_sets"] = list_to_json(p.erosive_sets, erosive_set_to_json);
    if (p.notice) out["notice"] = *p.notice;
    append_extra(out, p.extra);
    return out;
}

std::string write_propellant_json(const Propellant& propellant) { return to_compact(propellant_to_json(propellant)); }

Json propellant_summary_to_value(const Propellant& propellant) { return to_value(propellant_to_json(propellant)); }

std::string write_propellant_pretty(const Propellant& propellant, int depth) {
    return to_pretty(propellant_to_json(propellant), "  ", depth);
}

}  // namespace ketterly
