/*
 * Reads a basis from JSON through one record shape per struct, and writes it back member by
 * member. The shape of the whole basis uses the readers of its two parts as field readers, so
 * their rules hold inside it too.
 */
#include "firings/basis.hpp"

#include "json/record_reader.hpp"

namespace ketterly {
namespace {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const RecordShape<BasisPropellant>& propellant_shape() {
    static const RecordShape<BasisPropellant> shape{
        "BasisPropellant",
        {
            required("id", &BasisPropellant::id, read_text),
            required("revision", &BasisPropellant::revision, read_u32),
            defaulted("name", &BasisPropellant::name, read_text),
        },
    };
    return shape;
}

const RecordShape<BasisLaw>& law_shape() {
    static const RecordShape<BasisLaw> shape{
        "BasisLaw",
        {
            required("a_mm_s", &BasisLaw::a_mm_s, read_f64),
            required("n", &BasisLaw::n, read_f64),
            required("p_ref_Pa", &BasisLaw::p_ref_Pa, read_f64),
        },
    };
    return shape;
}

const RecordShape<Basis>& basis_shape() {
    static const RecordShape<Basis> shape{
        "Basis",
        {
            required("propellant", &Basis::propellant, read_basis_propellant),
            required("law", &Basis::law, read_basis_law),
        },
    };
    return shape;
}

}  // namespace

Result<BasisPropellant> read_basis_propellant(const Json& v) { return read_record(propellant_shape(), v); }

Result<BasisLaw> read_basis_law(const Json& v) { return read_record(law_shape(), v); }

// The basis as a whole may be absent; once it is there, both of its members are required.
Result<std::optional<Basis>> read_basis_arg(const Json& v) { return optional_of(record_of(basis_shape()))(v); }

// Does not use the shapes, so a new field has to be added here as well as there. The name is
// written even when it is empty.
OrderedJson write_basis(const Basis& basis) {
    OrderedJson propellant = OrderedJson::object();
    propellant["id"] = basis.propellant.id;
    propellant["revision"] = basis.propellant.revision;
    propellant["name"] = basis.propellant.name;
    OrderedJson law = OrderedJson::object();
    law["a_mm_s"] = basis.law.a_mm_s;
    law["n"] = basis.law.n;
    law["p_ref_Pa"] = basis.law.p_ref_Pa;
    OrderedJson out = OrderedJson::object();
    out["propellant"] = std::move(propellant);
    out["law"] = std::move(law);
    return out;
}

}  // namespace ketterly
