/*
 * Declares the JSON form of a basis once, as record shapes that serve both reading and writing, so
 * that the two cannot drift apart in key names. The public functions only apply a shape.
 */
#include "firings/basis_json.hpp"

#include "json/record.hpp"

namespace ketterly {
namespace {

// The order of the fields is part of the format, since an array is read by position: ["x", 1, "n"]
// is id, revision, name. The name is last, so a shorter array can leave it out.
const RecordShape<BasisPropellant>& basis_propellant_shape() {
    static const RecordShape<BasisPropellant> shape{
        "BasisPropellant",
        {
            required("id", &BasisPropellant::id, text_kind),
            required("revision", &BasisPropellant::revision, u32_kind),
            defaulted("name", &BasisPropellant::name, text_kind, left_out_when_empty),
        },
    };
    return shape;
}

const RecordShape<BasisLaw>& basis_law_shape() {
    static const RecordShape<BasisLaw> shape{
        "BasisLaw",
        {
            required("a_mm_s", &BasisLaw::a_mm_s, f64_kind),
            required("n", &BasisLaw::n, f64_kind),
            required("p_ref_Pa", &BasisLaw::p_ref_Pa, f64_kind),
        },
    };
    return shape;
}

}  // namespace

// Outside the unnamed namespace because the header declares it for use by other records.
const RecordShape<Basis>& basis_shape() {
    static const RecordShape<Basis> shape{
        "Basis",
        {
            required("propellant", &Basis::propellant, record_of(basis_propellant_shape())),
            required("law", &Basis::law, record_of(basis_law_shape())),
        },
    };
    return shape;
}

Result<BasisPropellant> read_basis_propellant(const Json& v) { return read_record(basis_propellant_shape(), v); }

Result<BasisLaw> read_basis_law(const Json& v) { return read_record(basis_law_shape(), v); }

Result<Basis> read_basis(const Json& v) { return read_record(basis_shape(), v); }

Result<std::optional<Basis>> read_basis_arg(const Json& v) { return optional_of(record_of(basis_shape()))(v); }

OrderedJson write_basis(const Basis& basis) { return write_record(basis_shape(), basis); }

}  // namespace ketterly
