/*
 * Turns the bytes of a propellant document into a checked record, and a record back into indented
 * text. Reading and writing go through one record shape, so the two cannot drift apart in member
 * names. A second, looser pair of shapes serves the listing header, which can answer for a
 * document the full reader refuses. A full read goes from the envelope to the record, then to
 * validation, then to the schema comparison; the first refusal ends it, while an unknown schema
 * only adds a warning.
 */
#include "propellant/propellant_document.hpp"

#include <cmath>

#include "json/document_envelope.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "propellant/burn_law.hpp"
#include "propellant/propellant_json.hpp"
#include "support/text.hpp"

namespace ketterly {
namespace {

// The whole file; its envelope is checked before it is read.
struct PropellantFile {
    // write_propellant_document fills this struct by position, so the order of the members must
    // match the order of the values there.
    std::string format;
    uint64_t version = 0;
    std::string generator;
    // Empty stands for absent: the shape leaves the member out when writing, so a record without
    // erosive data gets no `eb_schema` at all.
    std::string eb_schema;
    Propellant propellant;
};

const RecordShape<PropellantFile>& propellant_file_shape() {
    static const RecordShape<PropellantFile> shape{
        "PropellantFile",
        {
            required("format", &PropellantFile::format, text_kind),
            required("version", &PropellantFile::version, usize_kind),
            defaulted("generator", &PropellantFile::generator, text_kind),
            defaulted("eb_schema", &PropellantFile::eb_schema, text_kind, left_out_when_empty),
            required("propellant", &PropellantFile::propellant, kind_of(read_propellant, write_propellant)),
        }};
    return shape;
}

// What a listing reads of a file: a few members, each absent when of another
// type or blank.
struct HeaderRecord {
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<uint32_t> revision;  // one too large for the full reader is left out rather than cut down
};
struct HeaderFile {
    std::optional<std::string> generator;
    std::optional<HeaderRecord> propellant;
};

// Makes a blank text an error, which the lenient header read then treats as an absent member. A
// name of "  " is listed as no name, while " N " keeps its spaces, since nothing is trimmed.
Result<std::string> read_non_blank_text(const Json& v) {
    auto text = read_text(v);
    if (text && is_blank(*text)) return invalid_value(describe_unexpected(v), "a text that is not blank");
    return text;
}
constexpr auto non_blank_text_kind = kind_of(read_non_blank_text, text_kind.write);

const RecordShape<HeaderRecord>& header_record_shape() {
    static const RecordShape<HeaderRecord> shape{"HeaderRecord",
                                                 {optional("id", &HeaderRecord::id, non_blank_text_kind),
                                                  optional("name", &HeaderRecord::name, non_blank_text_kind),
                                                  optional("revision", &HeaderRecord::revision, u32_kind)}};
    return shape;
}

// The generator has the plain text kind, so a blank one comes through as it stands, unlike a blank
// id or name.
const RecordShape<HeaderFile>& header_file_shape() {
    static const RecordShape<HeaderFile> shape{
        "HeaderFile",
        {optional("generator", &HeaderFile::generator, text_kind),
         optional("propellant", &HeaderFile::propellant, record_of(header_record_shape()))}};
    return shape;
}

// Where in the written record the first number that is not finite stands,
// as a member path ("tabs[0].a"); empty when every number is finite.
std::string first_non_finite(const OrderedJson& v, const std::string& path) {
    // The outermost value must be an object or an array: a bare number there has an empty path,
    // which reads as "nothing found".
    if (v.is_number_float()) return std::isfinite(v.get<double>()) ? "" : path;
    if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) {
            auto found = first_non_finite(v[i], path + "[" + std::to_string(i) + "]");
            if (!found.empty()) return found;
        }
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            // The first key gets no leading dot. For a NaN in the second range the path grows from
            // "tabs" to "tabs[1]" to "tabs[1].n".
            auto found = first_non_finite(it.value(), path.empty() ? it.key() : path + "." + it.key());
            if (!found.empty()) return found;
        }
    }
    return "";
}

}  // namespace

Result<PropellantDocument> parse_propellant_document(std::string_view bytes) {
    // Every older version is read by the same rules.
    static constexpr DocumentRules rules{
        .envelope = {.format = propellant_format_tag,
                     .highest = propellant_format_version,
                     .other_kind = "This is not a Brennock propellant file.",
                     .no_version = "This propellant file does not state its version.",
                     .newer = "This propellant file is version {version}{writer}, a newer version than this Ketterly "
                              "reads (up to {highest}). Update Ketterly to open it."},
        .not_json = "This is not a Brennock propellant file: {fault}.",
        .unreadable = "This propellant file could not be read: {fault}.",
    };
    // Broken JSON, a foreign format tag, an absent version and a version above the highest each
    // get their own message from the rules. A fault in the members themselves is wrapped in
    // `unreadable`.
    auto file = read_document(bytes, rules, propellant_file_shape());
    if (!file) return std::move(file).take_error();

    PropellantDocument doc;
    doc.propellant = std::move(file->propellant);
    doc.generator = std::move(file->generator);
    doc.eb_schema = std::move(file->eb_schema);
    // Reads the generator from `doc`, so it must come after the moves above. Only an empty source
    // is filled; a single space counts as given.
    if (doc.propellant.source.empty()) doc.propellant.source = doc.generator;

    // Comes after the source is filled and before the schema is compared, so a record that fails
    // here is refused with no word about its schema.
    if (auto problem = validate_propellant(doc.propellant)) return fail(*problem);

    // Tests for equality and not for order: a non-empty schema other than the two known ones
    // warns, even one that differs only in a capital letter.
    if (!doc.eb_schema.empty() && doc.eb_schema != erosive_schema_previous && doc.eb_schema != erosive_schema_current)
        doc.warning = "Its erosive-burning data follows " + doc.eb_schema + ", which is newer than this Ketterly knows (" +
                      std::string(erosive_schema_current) +
                      "). The propellant reads; update Ketterly before trusting its erosive inputs.";
    return doc;
}

// The schema warning is dropped together with the rest of the envelope; a caller that has to show
// it needs parse_propellant_document.
Result<Propellant> parse_propellant(std::string_view bytes) {
    auto doc = parse_propellant_document(bytes);
    if (!doc) return std::move(doc).take_error();
    return std::move(doc->propellant);
}

std::optional<PropellantHeader> read_propellant_header(std::string_view bytes) {
    // Any object is looked into, whatever its format and version.
    auto read = read_document_leniently(bytes, any_json_text, header_file_shape());
    if (!read.verdict) return std::nullopt;
    PropellantHeader header;
    HeaderFile& file = read.record;
    header.generator = file.generator.value_or("");
    if (file.propellant) {
        header.id = std::move(file.propellant->id);
        header.name = std::move(file.propellant->name);
        header.revision = file.propellant->revision;
    }
    return header;
}

// Goes from the highest version down, so a record with both an id and a composition gets 3.
// Presence decides and not content: a revision of 0 still asks for 2.
uint32_t propellant_document_version(const Propellant& p) {
    bool measured_flux = false;
    for (const auto& t : p.tests) measured_flux = measured_flux || t.mass_flux.has_value();
    if (p.composition || p.provenance || measured_flux) return 3;
    if (p.gas || p.id || p.revision) return 2;
    return 1;
}

std::string_view propellant_document_schema(const Propellant& p) {
    return (!p.properties.empty() || !p.erosive_sets.empty()) ? erosive_schema_current : std::string_view{};
}

Result<std::string> write_propellant_document(const Propellant& propellant, std::string_view generator) {
    const PropellantFile file{std::string(propellant_format_tag), propellant_document_version(propellant),
                              std::string(generator), std::string(propellant_document_schema(propellant)), propellant};
    OrderedJson doc = write_record(propellant_file_shape(), file);
    // NaN and the infinities would be written as null, which no reader accepts
    // back: refuse before anything is written rather than leave a dead file.
    if (auto where = first_non_finite(doc["propellant"], ""); !where.empty())
        return fail("This propellant cannot be saved: its value at `" + where +
                    "` is not a finite number, and a propellant file written with it could not be opened again. "
                    "Nothing was written; correct the value and save again.");
    std::string text = to_pretty(doc);
    // The size is taken from the finished indented text, line breaks and spaces included, because
    // that is what a later read has to take in.
    if (text.size() > kMaxPropellantFileBytes)
        return fail(too_large_to_open_again_text("propellant", text.size(), kMaxPropellantFileBytes) +
                    "; shorten its notes (or other long texts) and save again. Nothing was written.");
    return text;
}

}  // namespace ketterly
