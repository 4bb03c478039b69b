#pragma once
// The envelope every Brennock document carries: its format tag
// "brennock.<kind>", an integer version and the program that wrote it. One
// reader checks it for every kind of document; each kind brings its own
// sentences, since the programs of the family word their refusals apiece.
#include <cstdint>
#include <string>
#include <string_view>

#include "json/json.hpp"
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
};

// True when `doc` is an object whose "format" is the text `format`.
bool names_format(const Json& doc, std::string_view format);

// Checks an envelope already read (from a record, say) against the rules;
// answers it unchanged or the reader's sentence.
Result<DocumentEnvelope> check_envelope(DocumentEnvelope seen, const EnvelopeRules& rules);

// Reads and checks the envelope of a parsed document. Only a whole number
// written without sign, fraction or exponent states a version: 3, not 3.0,
// -1 or "3".
Result<DocumentEnvelope> read_document_envelope(const Json& doc, const EnvelopeRules& rules);

}  // namespace ketterly
