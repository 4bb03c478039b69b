#pragma once
// The envelope every Brennock document carries: its format tag
// "brennock.<kind>", an integer version and the program that wrote it. One
// reader checks it for every kind of document; each kind brings its own
// sentences, since the programs of the family word their refusals apiece.
//
// read_document is the one road from a shared file's bytes to its record:
// parsed (leading byte-order marks skipped), the envelope checked, repeated
// keys refused where the kind refuses them, the record read by its shape.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.hpp"
#include "json/record.hpp"
#include "support/result.hpp"

namespace ketterly {

struct DocumentEnvelope {
    std::string format;     // "brennock.<kind>"
    uint64_t version = 0;
    std::string generator;  // empty when the document names none
};

// What one reader accepts, and the sentences it refuses with.
struct EnvelopeRules {
    std::string_view format;  // the tag the document must carry
    uint64_t highest = 1;     // the newest version this program reads
    uint64_t lowest = 0;      // older than this counts as no version known
    std::string_view other_kind;  // not an object, no format, or another one
    std::string_view no_version;  // absent, not a plain whole number, or below `lowest`
    // A version above `highest`. "{version}" becomes the version read,
    // "{highest}" the newest one read here, and "{writer}" a blank and the
    // generator in parentheses when the document names one, else nothing.
    std::string_view newer;
    // The envelope's keys: the test stand's records say "schema" and
    // "schema_version" for them.
    std::string_view format_key = "format";
    std::string_view version_key = "version";
    // False for kinds whose older writers left the version out: a document
    // without a plain whole version then reads as version `lowest`, and only a
    // newer one is refused.
    bool version_required = true;
};

// True when `doc` is an object whose "format" (or `key`) is the text `format`.
bool names_format(const Json& doc, std::string_view format, std::string_view key = "format");

// Checks an envelope already read (from a record, say) against the rules;
// answers it unchanged or the reader's sentence.
Result<DocumentEnvelope> check_envelope(DocumentEnvelope seen, const EnvelopeRules& rules);

// Reads and checks the envelope of a parsed document. Only a whole number
// written without sign, fraction or exponent states a version: 3, not 3.0,
// -1 or "3".
Result<DocumentEnvelope> read_document_envelope(const Json& doc, const EnvelopeRules& rules);

// How one kind of shared document is read besides its envelope.
struct DocumentRules {
    EnvelopeRules envelope;
    // Text that is no JSON; "{fault}" becomes the parser's clause with its place.
    std::string_view not_json;
    // A member given twice; "{key}" becomes its JSON pointer ("/case/id"). Empty
    // for kinds that keep the last value, as the parser does.
    std::string_view repeated_key;
    // A record that does not read; "{fault}" becomes the record reader's words.
    std::string_view unreadable = "{fault}";
    // For kinds that refuse only some repeats: the name `repeated_key` gives a
    // member given twice, from its JSON pointer, or none for a repeat let be
    // (a key the record skips or keeps). Null: every repeat, by its pointer.
    std::optional<std::string> (*repeated_name)(std::string_view pointer) = nullptr;
};

// The rules of a reader that only looks at documents of a kind, whatever
// their version, and says nothing of those it passes over.
constexpr DocumentRules any_version_of(std::string_view format, std::string_view format_key = "format",
                                       std::string_view version_key = "version") {
    return {.envelope = {.format = format,
                         .highest = UINT64_MAX,
                         .format_key = format_key,
                         .version_key = version_key,
                         .version_required = false}};
}

// `sentence` with every "{name}" replaced by `with`.
std::string filled_in(std::string_view sentence, std::string_view name, std::string_view with);

// The parsed document once its envelope holds and no member is repeated where
// the kind refuses that; otherwise the reader's sentence.
Result<Json> read_document_value(std::string_view bytes, const DocumentRules& rules);

// Whether `bytes` are a document of the kind `rules` accept, for a listing
// that passes over another program's files sharing a folder with its own.
bool is_document_of(std::string_view bytes, const DocumentRules& rules);

// The same, read on into the record its shape declares.
template <class R>
Result<R> read_document(std::string_view bytes, const DocumentRules& rules, const RecordShape<R>& shape) {
    auto doc = read_document_value(bytes, rules);
    if (!doc) return std::move(doc).take_error();
    auto record = read_record(shape, *doc);
    if (!record) return fail(filled_in(rules.unreadable, "{fault}", record.error()));
    return record;
}

namespace detail {
// The parsed document (null for text that is no JSON) and the reader's
// sentence when it refuses it: the one check behind the readers here.
struct CheckedDocument {
    Json value;
    Status verdict;
};
CheckedDocument check_document(std::string_view bytes, const DocumentRules& rules);
}  // namespace detail

// A document read leniently (read_record_leniently), with the reader's
// sentence when it refuses the document.
template <class R>
struct LenientDocument {
    R record;  // as far as the document gives it, refused or not
    ReadNotes notes;
    Status verdict;
};

// The document read leniently by its shape, the record read even from a
// refused document, so that a reader can tell what a file it passes over or
// refuses says of itself. Text that is no JSON gives the default record.
template <class R>
LenientDocument<R> read_document_leniently(std::string_view bytes, const DocumentRules& rules,
                                           const RecordShape<R>& shape) {
    auto checked = detail::check_document(bytes, rules);
    LenientDocument<R> out;
    out.record = read_record_leniently(shape, checked.value, out.notes);
    out.verdict = std::move(checked.verdict);
    return out;
}

}  // namespace ketterly
