#include "research/research_file.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "json/document_envelope.hpp"
#include "json/parse.hpp"
#include "json/record.hpp"
#include "json/text_places.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {
namespace {

struct ResultFile {
    std::string format;
    uint32_t version = 0;
    ResearchResult result;
};

// The envelope drops keys it does not know and so also reads from the array
// [format, version, result].
const RecordShape<ResultFile>& result_file_shape() {
    static const RecordShape<ResultFile> shape{
        "ResultFile",
        {
            required("format", &ResultFile::format, text_kind),
            required("version", &ResultFile::version, u32_kind),
            required("result", &ResultFile::result, kind_of(read_research_result, write_research_result)),
        }};
    return shape;
}

// The key a JSON pointer ends in ("/result/label" gives "label").
std::string last_key(std::string_view pointer) {
    const auto slash = pointer.rfind('/');
    const std::string_view segment = slash == std::string_view::npos ? pointer : pointer.substr(slash + 1);
    std::string key;
    for (size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] == '~' && i + 1 < segment.size()) {
            key += segment[i + 1] == '1' ? '/' : '~';
            ++i;
        } else {
            key += segment[i];
        }
    }
    return key;
}

// ---- where a refusal points in the text ----------------------------------
//
// When reading fails, the members of the envelope and the result are read one
// by one in file order, and the first refusal is pointed at where it stands,
// as the parser points at its own faults.

struct Fault {
    std::string what;
    size_t at = 0;  // the byte the refusal points at
};

// A faulty scalar is pointed at by its last byte, where reading it ended; a
// list or object by its first, since the fault lies somewhere inside.
size_t pointed_at(const TextPlace& placed, const Json& value) {
    return value.is_structured() || placed.end == placed.begin ? placed.begin : placed.end - 1;
}

constexpr std::string_view kTooManyElements = "a list has more elements than it takes";

// The reader's texts for a variant or a positional form that runs long, as
// this format words them.
std::string format_wording(std::string what) {
    if (what.ends_with("expected fewer elements in array")) return std::string(kTooManyElements);
    if (what.ends_with(", expected string or map") || what == "invalid value: map, expected map with a single key")
        return "it has something other than a value where a value should be";
    return what;
}

using FaultInside = std::function<std::optional<Fault>(const Json&, const TextPlace&)>;

// The first refusal met reading `v` as `shape` member by member in file
// order; then the first missing member. `inside` looks into member
// `descend` when it fails, for a place nearer the fault.
template <class R>
std::optional<Fault> first_fault(const RecordShape<R>& shape, const Json& v, const TextPlace& placed,
                                 size_t descend = SIZE_MAX, const FaultInside& inside = {}) {
    const size_t n = shape.members.size();
    R scratch{};
    auto read_member = [&](size_t i, const Json& value, const TextPlace& at) -> std::optional<Fault> {
        auto st = shape.members[i].read(value, scratch);
        if (st) return std::nullopt;
        if (i == descend && inside)
            if (auto nearer = inside(value, at)) return nearer;
        return Fault{format_wording(st.error()), pointed_at(at, value)};
    };
    const size_t last = placed.end > placed.begin ? placed.end - 1 : placed.begin;
    if (v.is_object()) {
        for (const PlacedMember& m : placed.members) {
            size_t i = 0;
            while (i < n && shape.members[i].key != m.key) ++i;
            if (i == n || !v.contains(m.key)) continue;
            if (auto fault = read_member(i, v.at(m.key), m.value.front())) return fault;
        }
        for (const auto& m : shape.members)
            if (m.presence == Presence::required && !v.contains(m.key))
                return Fault{"it has no \"" + std::string(m.key) + "\" entry", last};
        return std::nullopt;
    }
    if (v.is_array() && !shape.extra) {
        for (size_t i = 0; i < n && i < v.size() && i < placed.members.size(); ++i)
            if (auto fault = read_member(i, v[i], placed.members[i].value.front())) return fault;
        for (size_t i = v.size(); i < n; ++i)
            if (shape.members[i].presence == Presence::required)
                return Fault{invalid_length(i, struct_with_elements(shape.name, n)).message, last};
        if (v.size() > n)
            return Fault{std::string(kTooManyElements), n < placed.members.size() ? placed.members[n].key_end : last};
        return std::nullopt;
    }
    return Fault{invalid_type(v, "struct " + std::string(shape.name)).message, pointed_at(placed, v)};
}

// The place of the member a JSON pointer names, the last of its key when the
// key repeats; as deep as the skim noted.
size_t repeated_member_at(const TextPlace& root, std::string_view pointer) {
    const TextPlace* at = &root;
    size_t found = root.begin;
    while (!pointer.empty()) {
        pointer.remove_prefix(1);  // '/'
        const size_t slash = pointer.find('/');
        const std::string key = last_key(pointer.substr(0, slash));
        pointer = slash == std::string_view::npos ? std::string_view{} : pointer.substr(slash);
        const PlacedMember* match = nullptr;
        for (const PlacedMember& m : at->members)
            if (m.key == key && (!match || pointer.empty())) match = &m;
        if (!match) return found;
        found = match->key_end > 0 ? match->key_end - 1 : match->key_end;
        at = &match->value.front();
    }
    return found;
}

// The refusal of a text that parsed but does not read as a result file, with
// the line and column it points at.
std::string located_refusal(std::string_view text, const Json& parsed, const std::vector<std::string>& repeated,
                            const std::string& refused) {
    const TextPlace root = place_text(text, 2);
    std::optional<Fault> fault;
    if (!refused.empty()) {
        // The envelope's result is looked into for the member that failed.
        const size_t result_member = 2;
        fault = first_fault(result_file_shape(), parsed, root, result_member,
                            [](const Json& result, const TextPlace& at) {
                                return first_fault(research_result_shape(), result, at);
                            });
        if (!fault) fault = Fault{refused, root.begin};
    }
    if (!repeated.empty()) {
        Fault twice{"it has \"" + last_key(repeated.front()) + "\" twice", repeated_member_at(root, repeated.front())};
        if (!fault || twice.at < fault->at) fault = twice;
    }
    return fault->what + json_text_position(text, fault->at);
}

}  // namespace

Result<ResearchResult> read_result_file(std::string_view text) {
    // The envelope is read with the record, which also reads the array form.
    // Producers write each member once; a repeat would silently hide one of
    // two values.
    static constexpr DocumentRules rules{
        .envelope = {.format = research_file_format,
                     .highest = research_file_version,
                     .other_kind = "This is not a Ketterly research result.",
                     .no_version = "This is not a Ketterly research result: it has no version.",
                     .newer = "This research result is from a newer version; update Ketterly to open it.",
                     // The record has read the version as a whole number already.
                     .version_required = false,
                     .array_form = true},
        .not_json = "This is not a Ketterly research result: {fault}",
        .unreadable = "This is not a Ketterly research result: {fault}",
        .record_first = true,
        .placed_fault = located_refusal,
    };
    auto file = read_document(text, rules, result_file_shape());
    if (!file) return std::move(file).take_error();
    if (auto st = validate_research_result(file->result); !st) return std::move(st).take_error();
    return std::move(file->result);
}

Result<ResearchResult> open_result_file(const std::filesystem::path& path) {
    auto bytes = read_whole_file(path, kMaxResearchFileBytes);
    if (!bytes) return fail("Could not read the file: " + bytes.error());
    if (!is_utf8(*bytes)) return fail("Could not read the file: stream did not contain valid UTF-8");
    return read_result_file(*bytes);
}

}  // namespace ketterly
