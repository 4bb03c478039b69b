#pragma once
// The envelope every Brennock document carries: its format tag
// "brennock.<kind>", an integer version and the program that wrote it. One
// reader checks it for every kind of document; each kind brings its own
// sentences, since the programs of the family word their refusals apiece.
//
// read_document is the one road from a shared file's bytes to its record:
// parsed (leading byte-order marks skipped), the envelope checked (a format
// or version given twice refused for every kind), repeated keys refused where the kind
// refuses them, the record read by its shape.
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
    // True for kinds whose record also reads from the array form: the
    // envelope may then be given as an array's first two elements,
    // [format, version, ...].
    bool array_form = false;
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
    // for kinds that keep the last value, as the parser does; their envelope's
    // format or version given twice is refused all the same.
    std::string_view repeated_key;
    // A record that does not read; "{fault}" becomes the record reader's words.
    std::string_view unreadable = "{fault}";
    // For kinds that refuse only some repeats: the name `repeated_key` gives a
    // member given twice, from its JSON pointer, or none for a repeat let be
    // (a key the record skips or keeps). Null: every repeat, by its pointer.
    std::optional<std::string> (*repeated_name)(std::string_view pointer) = nullptr;
    // False for texts looked into whatever they say of themselves, or that
    // carry no envelope at all: only text that is no JSON is refused.
    bool checks_envelope = true;
    // True for kinds whose record holds the envelope: the record is read
    // first, so that its fault is told before the envelope's and the repeats',
    // except that a document from a newer version is told so first.
    bool record_first = false;
    // For kinds that point at a fault's place in the text: given the text
    // (past any byte-order marks, where the parser's places count from), its
    // parsed value, the JSON pointers of the members given twice and the
    // record's fault (empty when the record read), the fault in the kind's
    // words with its place; `unreadable` holds it. Set, the record and every
    // repeat are told by it, whatever `repeated_key` says.
    std::string (*placed_fault)(std::string_view text, const Json& doc, const std::vector<std::string>& repeated,
                                const std::string& record_fault) = nullptr;
};

// The rules of a reader that looks into any JSON text: one that finds what it
// needs in a file whatever its tag, or reads a text with no envelope.
inline constexpr DocumentRules any_json_text{.checks_envelope = false};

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
// that passes over another program's files sharing a folder with its own;
// one that gives its format or version twice is of the kind, though damaged.
bool is_document_of(std::string_view bytes, const DocumentRules& rules);

namespace detail {
// The parsed document (null for text that is no JSON), the pointers of the
// members given twice when the kind looks at them (else those of the
// outermost object, where the envelope stands), and the reader's sentence for
// text that is no JSON.
struct ParsedDocument {
    Json value;
    std::vector<std::string> repeated;
    Status verdict;
};
ParsedDocument parse_document(std::string_view bytes, const DocumentRules& rules);
// The envelope and the repeats of a parsed document, as the kind checks them.
Status check_parsed(const ParsedDocument& parsed, const DocumentRules& rules);
// What is told before the record is read: all of check_parsed, or for kinds
// that read the record first, only a version newer than the reader's.
Status check_before_record(const ParsedDocument& parsed, const DocumentRules& rules);
// What is left to tell once the record is read: its fault (null when it
// read), and for kinds that read the record first, the envelope and repeats.
Status check_record(std::string_view bytes, const ParsedDocument& parsed, const DocumentRules& rules,
                    const std::string* record_fault);
}  // namespace detail

// The same, read on into the record its shape declares.
template <class R>
Result<R> read_document(std::string_view bytes, const DocumentRules& rules, const RecordShape<R>& shape) {
    auto parsed = detail::parse_document(bytes, rules);
    if (!parsed.verdict) return std::move(parsed.verdict).take_error();
    if (auto checked = detail::check_before_record(parsed, rules); !checked) return std::move(checked).take_error();
    auto record = read_record(shape, parsed.value);
    if (auto checked = detail::check_record(bytes, parsed, rules, record ? nullptr : &record.error()); !checked)
        return std::move(checked).take_error();
    return record;
}

// The document kept whole, its parsed value, for a reader that shows or
// passes on what it holds rather than reading a record of it.
struct WholeDocument {};
inline constexpr WholeDocument whole_document;
inline Result<Json> read_document(std::string_view bytes, const DocumentRules& rules, WholeDocument) {
    return read_document_value(bytes, rules);
}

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
    auto parsed = detail::parse_document(bytes, rules);
    LenientDocument<R> out;
    out.record = read_record_leniently(shape, parsed.value, out.notes);
    out.verdict = parsed.verdict ? detail::check_parsed(parsed, rules) : std::move(parsed.verdict);
    return out;
}

}  // namespace ketterly
