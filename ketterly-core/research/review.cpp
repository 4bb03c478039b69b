/*
 * Converts the review block of a research result between JSON and its structs. Each record shape
 * pairs member names with struct fields and the reader for each value. The shape of the whole
 * block reaches the other two through the public value readers, so evidence and applicability are
 * read alike whether they arrive alone or inside a block. The writers list the same members by
 * hand, so a new member has to be added to its shape and to its writer.
 */
#include "research/review.hpp"

#include "json/record_reader.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

// Built on the first call and then shared, so the reference handed out stays valid between reads.
const RecordShape<Evidence>& evidence_shape() {
    static const RecordShape<Evidence> shape{
        "Evidence",
        {
            required("description", &Evidence::description, read_text),
            defaulted("reference", &Evidence::reference, read_text),
        },
    };
    return shape;
}

const RecordShape<Applicability>& applicability_shape() {
    static const RecordShape<Applicability> shape{
        "Applicability",
        {
            optional("min_pressure", &Applicability::min_pressure, read_f64),
            optional("max_pressure", &Applicability::max_pressure, read_f64),
            optional("max_mass_flux", &Applicability::max_mass_flux, read_f64),
            defaulted("notes", &Applicability::notes, read_text),
        },
    };
    return shape;
}

// Evidence and applicability go through the public readers declared in the header, which are
// defined further down.
const RecordShape<Validation>& validation_shape() {
    static const RecordShape<Validation> shape{
        "Validation",
        {
            defaulted("evidence", &Validation::evidence, read_evidence_value),
            defaulted("applicability", &Validation::applicability, read_applicability_value),
            defaulted("reviewed_by", &Validation::reviewed_by, read_text),
            defaulted("reviewed_on", &Validation::reviewed_on, read_text),
        },
    };
    return shape;
}

}  // namespace

Result<std::vector<Evidence>> read_evidence_value(const Json& v) {
    return list_of(record_of(evidence_shape()))(v);
}

Result<Applicability> read_applicability_value(const Json& v) { return read_record(applicability_shape(), v); }

Result<std::optional<Validation>> read_review(const Json& v) {
    return optional_of(record_of(validation_shape()))(v);
}

OrderedJson write_applicability(const Applicability& a) {
    OrderedJson out = OrderedJson::object();
    out["min_pressure"] = or_null(a.min_pressure);
    out["max_pressure"] = or_null(a.max_pressure);
    out["max_mass_flux"] = or_null(a.max_mass_flux);
    out["notes"] = a.notes;
    return out;
}

OrderedJson write_validation(const Validation& v) {
    // Starting from an explicit array keeps an empty evidence list as [] in the output instead of
    // null.
    OrderedJson evidence = OrderedJson::array();
    for (const auto& e : v.evidence) {
        OrderedJson entry = OrderedJson::object();
        entry["description"] = e.description;
        entry["reference"] = e.reference;
        evidence.push_back(std::move(entry));
    }
    OrderedJson out = OrderedJson::object();
    out["evidence"] = std::move(evidence);
    out["applicability"] = write_applicability(v.applicability);
    out["reviewed_by"] = v.reviewed_by;
    out["reviewed_on"] = v.reviewed_on;
    return out;
}

}  // namespace ketterly
