#include "json/document_envelope.hpp"

#include <algorithm>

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

// The member `key` of an object, or null.
const Json* member_of(const Json& doc, std::string_view key) {
    if (!doc.is_object()) return nullptr;
    const auto found = doc.find(key);
    return found == doc.end() ? nullptr : &*found;
}

bool is_text(const Json* value, std::string_view text) {
    return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

// The envelope's key a document of the kind gives twice, its format or its
// version, or none. Which of the two values its writer meant cannot be told,
// whichever stands last: a document that names the kind last may have been
// another kind first. The array form gives each once, by its place.
std::optional<std::string_view> envelope_key_given_twice(const detail::ParsedDocument& parsed,
                                                         const EnvelopeRules& rules) {
    if (!names_format(parsed.value, rules.format, rules.format_key)) return std::nullopt;
    for (std::string_view key : {rules.format_key, rules.version_key}) {
        const std::string pointer = pointer_within("", key);
        if (std::find(parsed.repeated.begin(), parsed.repeated.end(), pointer) != parsed.repeated.end()) return key;
    }
    return std::nullopt;
}

// An envelope's key given twice makes a damaged document, told in the kind's
// words for a member given twice, else for a record that does not read, else
// for a document without a version, else for one of another kind. The
// readers that only look say nothing of it, as of anything they pass over.
std::string envelope_twice_sentence(const DocumentRules& rules, std::string_view key) {
    const EnvelopeRules& envelope = rules.envelope;
    if (!rules.repeated_key.empty()) {
        const std::string pointer = pointer_within("", key);
        // A kind that names its repeats names this one too, though the record never reads it.
        const std::string name =
            rules.repeated_name ? rules.repeated_name(pointer).value_or(std::string(key)) : pointer;
        return filled_in(rules.repeated_key, "{key}", name);
    }
    if (rules.unreadable != DocumentRules{}.unreadable)
        return filled_in(rules.unreadable, "{fault}", "duplicate field `" + std::string(key) + "`");
    if (!envelope.no_version.empty()) return std::string(envelope.no_version);
    return std::string(envelope.other_kind);
}

}  // namespace

bool names_format(const Json& doc, std::string_view format, std::string_view key) {
    return is_text(member_of(doc, key), format);
}

Result<DocumentEnvelope> check_envelope(DocumentEnvelope seen, const EnvelopeRules& rules) {
    if (seen.format != rules.format) return fail(std::string(rules.other_kind));
    if (seen.version > rules.highest) return fail(newer_sentence(seen, rules));
    if (seen.version < rules.lowest) return fail(std::string(rules.no_version));
    return seen;
}

namespace {

// What a document of the kind says of itself: its tag and version, the
// version `lowest` where it states none (nullopt for a document of another
// kind); `stated` tells whether it stated one.
struct SeenEnvelope {
    DocumentEnvelope envelope;
    bool stated = false;
};
std::optional<SeenEnvelope> seen_envelope(const Json& doc, const EnvelopeRules& rules) {
    const Json* tag = member_of(doc, rules.format_key);
    const Json* version = member_of(doc, rules.version_key);
    const Json* generator = member_of(doc, "generator");
    if (rules.array_form && doc.is_array()) {
        tag = doc.empty() ? nullptr : &doc[0];
        version = doc.size() < 2 ? nullptr : &doc[1];
    }
    if (!is_text(tag, rules.format)) return std::nullopt;
    SeenEnvelope seen{{std::string(rules.format), rules.lowest, {}}};
    // The parser keeps a plain whole number as unsigned, and nothing else.
    if (version && version->is_number_unsigned()) {
        seen.envelope.version = version->get<uint64_t>();
        seen.stated = true;
    }
    if (generator && generator->is_string()) seen.envelope.generator = generator->get<std::string>();
    return seen;
}

}  // namespace

Result<DocumentEnvelope> read_document_envelope(const Json& doc, const EnvelopeRules& rules) {
    std::optional<SeenEnvelope> seen = seen_envelope(doc, rules);
    if (!seen) return fail(std::string(rules.other_kind));
    if (!seen->stated && rules.version_required) return fail(std::string(rules.no_version));
    return check_envelope(std::move(seen->envelope), rules);
}

std::string filled_in(std::string_view sentence, std::string_view name, std::string_view with) {
    std::string out(sentence);
    replace_all(out, name, with);
    return out;
}

namespace detail {

ParsedDocument parse_document(std::string_view bytes, const DocumentRules& rules) {
    // Repeats are noted everywhere only for kinds that look at them: the noting
    // costs the parser a path kept for every member of a large document. The
    // envelope's, in the outermost object, cost nothing.
    ParsedDocument out;
    const bool repeats_seen = !rules.repeated_key.empty() || rules.placed_fault;
    auto doc = repeats_seen             ? parse_json(bytes, out.repeated)
               : rules.checks_envelope ? parse_json(bytes, out.repeated, RepeatsNoted::outermost)
                                       : parse_json(bytes);
    if (!doc) out.verdict = fail(filled_in(rules.not_json, "{fault}", doc.error()));
    else out.value = std::move(*doc);
    return out;
}

Status check_parsed(const ParsedDocument& parsed, const DocumentRules& rules) {
    if (rules.checks_envelope) {
        if (const auto key = envelope_key_given_twice(parsed, rules.envelope))
            return fail(envelope_twice_sentence(rules, *key));
        if (auto checked = read_document_envelope(parsed.value, rules.envelope); !checked)
            return std::move(checked).take_error();
    }
    if (rules.repeated_key.empty() || rules.placed_fault) return {};
    for (const std::string& pointer : parsed.repeated) {
        const std::optional<std::string> name =
            rules.repeated_name ? rules.repeated_name(pointer) : std::optional<std::string>(pointer);
        if (name) return fail(filled_in(rules.repeated_key, "{key}", *name));
    }
    return {};
}

Status check_before_record(const ParsedDocument& parsed, const DocumentRules& rules) {
    if (!rules.record_first) return check_parsed(parsed, rules);
    // A newer version may have changed the record: whatever its record holds,
    // such a document is told as newer, as the envelope-first kinds tell it.
    if (!rules.checks_envelope || envelope_key_given_twice(parsed, rules.envelope)) return {};
    const std::optional<SeenEnvelope> seen = seen_envelope(parsed.value, rules.envelope);
    if (seen && seen->envelope.version > rules.envelope.highest)
        return fail(newer_sentence(seen->envelope, rules.envelope));
    return {};
}

Status check_record(std::string_view bytes, const ParsedDocument& parsed, const DocumentRules& rules,
                    const std::string* record_fault) {
    // Places count from after the byte-order marks, as the parser's do.
    if (rules.placed_fault && (record_fault || !parsed.repeated.empty()))
        return fail(filled_in(rules.unreadable, "{fault}",
                              rules.placed_fault(without_byte_order_marks(bytes), parsed.value, parsed.repeated,
                                                 record_fault ? *record_fault : std::string())));
    if (record_fault) return fail(filled_in(rules.unreadable, "{fault}", *record_fault));
    return rules.record_first ? check_parsed(parsed, rules) : Status{};
}

}  // namespace detail

Result<Json> read_document_value(std::string_view bytes, const DocumentRules& rules) {
    auto parsed = detail::parse_document(bytes, rules);
    if (!parsed.verdict) return std::move(parsed.verdict).take_error();
    if (auto checked = detail::check_parsed(parsed, rules); !checked) return std::move(checked).take_error();
    return std::move(parsed.value);
}

bool is_document_of(std::string_view bytes, const DocumentRules& rules) {
    const auto parsed = detail::parse_document(bytes, rules);
    if (!parsed.verdict) return false;
    // Damaged in its envelope, a document is of its kind still: it is its own
    // program's to refuse, not a file of the listing's own.
    if (rules.checks_envelope && envelope_key_given_twice(parsed, rules.envelope)) return true;
    return detail::check_parsed(parsed, rules).ok();
}

}  // namespace ketterly
