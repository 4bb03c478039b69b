#include "research/research_file.hpp"

#include <string>
#include <vector>

#include "json/document_envelope.hpp"
#include "json/parse.hpp"
#include "json/record.hpp"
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

bool is_utf8(std::string_view text) {
    char32_t code;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence_at(text, i, code);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

Error not_a_result(const std::string& why) { return fail("This is not a Ketterly research result: " + why); }

}  // namespace

Result<ResearchResult> read_result_file(std::string_view text) {
    std::vector<std::string> repeated;
    auto parsed = parse_json(text, repeated);
    if (!parsed) return not_a_result(parsed.error());
    // Producers write each member once; a repeat would silently hide one of
    // two values.
    if (!repeated.empty()) return not_a_result("duplicate field `" + last_key(repeated.front()) + "`");
    auto file = read_record(result_file_shape(), *parsed);
    if (!file) return not_a_result(file.error());
    // The envelope comes from the record, which also reads the array form.
    static constexpr EnvelopeRules envelope{
        .format = research_file_format,
        .highest = research_file_version,
        .other_kind = "This is not a Ketterly research result.",
        .no_version = "This is not a Ketterly research result: it has no version.",
        .newer = "This research result is from a newer version; update Ketterly to open it.",
    };
    if (auto checked = check_envelope({file->format, file->version, {}}, envelope); !checked)
        return std::move(checked).take_error();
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
