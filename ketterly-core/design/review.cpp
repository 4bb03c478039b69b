/*
 * Declares the JSON form of the review block and its parts, and reads and writes each through its
 * declaration. The shapes nest: the block's shape uses those for evidence and applicability, so a
 * change to either reaches the whole block.
 */
#include "design/review.hpp"

#include "json/record.hpp"

namespace ketterly {
namespace {

const RecordShape<Evidence>& evidence_shape() {
    static const RecordShape<Evidence> shape{
        "Evidence",
        {
            required("description", &Evidence::description, text_kind),
            defaulted("reference", &Evidence::reference, text_kind),
        },
    };
    return shape;
}

// The bounds may be missing or null, and both leave them empty; empty bounds are written as null.
// The order also fixes the array form: [1,null,2] sets the minimum pressure to 1 and the mass flux
// to 2.
const RecordShape<Applicability>& applicability_shape() {
    static const RecordShape<Applicability> shape{
        "Applicability",
        {
            optional("min_pressure", &Applicability::min_pressure, f64_kind, WhenAbsent::written_null),
            optional("max_pressure", &Applicability::max_pressure, f64_kind, WhenAbsent::written_null),
            optional("max_mass_flux", &Applicability::max_mass_flux, f64_kind, WhenAbsent::written_null),
            defaulted("notes", &Applicability::notes, text_kind),
        },
    };
    return shape;
}

// All four members have defaults, so {} reads as an empty block, but a null `evidence` or
// `applicability` is refused.
const RecordShape<Validation>& validation_shape() {
    static const RecordShape<Validation> shape{
        "Validation",
        {
            defaulted("evidence", &Validation::evidence, list_of(record_of(evidence_shape()))),
            defaulted("applicability", &Validation::applicability, record_of(applicability_shape())),
            defaulted("reviewed_by", &Validation::reviewed_by, text_kind),
            defaulted("reviewed_on", &Validation::reviewed_on, text_kind),
        },
    };
    return shape;
}

}  // namespace

Result<Evidence> read_evidence(const Json& v) { return read_record(evidence_shape(), v); }
Result<Applicability> read_applicability(const Json& v) { return read_record(applicability_shape(), v); }
Result<Validation> read_validation(const Json& v) { return read_record(validation_shape(), v); }

OrderedJson write_evidence(const Evidence& evidence) { return write_record(evidence_shape(), evidence); }
OrderedJson write_applicability(const Applicability& a) { return write_record(applicability_shape(), a); }
OrderedJson write_validation(const Validation& v) { return write_record(validation_shape(), v); }

}  // namespace ketterly
