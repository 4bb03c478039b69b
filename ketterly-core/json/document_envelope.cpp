#include "json/document_envelope.hpp"

#include "json/parse.hpp"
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

bool names_format(const Json& doc, std::string_view format, std::string_view key) {
    if (!doc.is_object()) return false;
    const auto tag = doc.find(key);
    return tag != doc.end() && tag->is_string() && tag->get_ref<const std::string&>() == format;
}

Result<DocumentEnvelope> check_envelope(DocumentEnvelope seen, const EnvelopeRules& rules) {
    if (seen.format != rules.format) return fail(std::string(rules.other_kind));
    if (seen.version > rules.highest) return fail(newer_sentence(seen, rules));
    if (seen.version < rules.lowest) return fail(std::string(rules.no_version));
    return seen;
}

Result<DocumentEnvelope> read_document_envelope(const Json& doc, const EnvelopeRules& rules) {
    if (!names_format(doc, rules.format, rules.format_key)) return fail(std::string(rules.other_kind));
    const auto version = doc.find(rules.version_key);
    DocumentEnvelope seen{std::string(rules.format), rules.lowest, {}};
    // The parser keeps a plain whole number as unsigned, and nothing else.
    if (version != doc.end() && version->is_number_unsigned()) seen.version = version->get<uint64_t>();
    else if (rules.version_required) return fail(std::string(rules.no_version));
    if (const auto generator = doc.find("generator"); generator != doc.end() && generator->is_string())
        seen.generator = generator->get<std::string>();
    return check_envelope(std::move(seen), rules);
}

std::string filled_in(std::string_view sentence, std::string_view name, std::string_view with) {
    std::string out(sentence);
    replace_all(out, name, with);
    return out;
}

namespace detail {

CheckedDocument check_document(std::string_view bytes, const DocumentRules& rules) {
    // Repeats are noted only for kinds that refuse them: the noting costs the
    // parser a path kept for every member of a large document.
    std::vector<std::string> repeated;
    auto doc = rules.repeated_key.empty() ? parse_json(bytes) : parse_json(bytes, repeated);
    if (!doc) return {Json(), fail(filled_in(rules.not_json, "{fault}", doc.error()))};
    CheckedDocument out{std::move(*doc), {}};
    if (auto checked = read_document_envelope(out.value, rules.envelope); !checked) {
        out.verdict = std::move(checked).take_error();
        return out;
    }
    if (rules.repeated_key.empty()) return out;
    for (const std::string& pointer : repeated) {
        const std::optional<std::string> name =
            rules.repeated_name ? rules.repeated_name(pointer) : std::optional<std::string>(pointer);
        if (!name) continue;
        out.verdict = fail(filled_in(rules.repeated_key, "{key}", *name));
        break;
    }
    return out;
}

}  // namespace detail

Result<Json> read_document_value(std::string_view bytes, const DocumentRules& rules) {
    auto checked = detail::check_document(bytes, rules);
    if (!checked.verdict) return std::move(checked.verdict).take_error();
    return std::move(checked.value);
}

bool is_document_of(std::string_view bytes, const DocumentRules& rules) { return read_document_value(bytes, rules).ok(); }

}  // namespace ketterly
