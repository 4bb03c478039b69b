#include "json/document_envelope.hpp"

#include "support/text.hpp"

namespace ketterly {
namespace {

void replace_all(std::string& text, std::string_view key, std::string_view with) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + with.size()))
        text.replace(at, key.size(), with);
}

std::string newer_sentence(const DocumentEnvelope& seen, const EnvelopeRules& rules) {
    std::string sentence(rules.newer);
    const std::string writer = is_blank(seen.generator) ? std::string() : " (" + seen.generator + ")";
    // The writer goes in last: a generator's own text is never taken for a placeholder.
    replace_all(sentence, "{version}", std::to_string(seen.version));
    replace_all(sentence, "{highest}", std::to_string(rules.highest));
    replace_all(sentence, "{writer}", writer);
    return sentence;
}

}  // namespace

bool names_format(const Json& doc, std::string_view format) {
    if (!doc.is_object()) return false;
    const auto tag = doc.find("format");
    return tag != doc.end() && tag->is_string() && tag->get_ref<const std::string&>() == format;
}

Result<DocumentEnvelope> check_envelope(DocumentEnvelope seen, const EnvelopeRules& rules) {
    if (seen.format != rules.format) return fail(std::string(rules.other_kind));
    if (seen.version > rules.highest) return fail(newer_sentence(seen, rules));
    if (seen.version < rules.lowest) return fail(std::string(rules.no_version));
    return seen;
}

Result<DocumentEnvelope> read_document_envelope(const Json& doc, const EnvelopeRules& rules) {
    if (!names_format(doc, rules.format)) return fail(std::string(rules.other_kind));
    const auto version = doc.find("version");
    // The parser keeps a plain whole number as unsigned, and nothing else.
    if (version == doc.end() || !version->is_number_unsigned()) return fail(std::string(rules.no_version));
    DocumentEnvelope seen{std::string(rules.format), version->get<uint64_t>(), {}};
    if (const auto generator = doc.find("generator"); generator != doc.end() && generator->is_string())
        seen.generator = generator->get<std::string>();
    return check_envelope(std::move(seen), rules);
}

}  // namespace ketterly
