// Feeds arbitrary bytes to the one reader of shared documents: it never fails
// outright, a document it takes carries the kind's tag and a version it reads,
// given once, a leading byte-order mark changes nothing, and a record it reads
// is written and read back as the same record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "json/document_envelope.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace {

using namespace ketterly;

// The record that the round trip at the end compares, with one optional member beside the required
// ones.
struct Sample {
    std::string format;
    uint32_t version = 0;
    std::string name;
    std::optional<double> size;
    Json extra;

    // Compares every field, `extra` included, so whatever writing or reading back loses shows as a
    // difference.
    bool operator==(const Sample&) const = default;
};

const RecordShape<Sample>& sample_shape() {
    static const RecordShape<Sample> shape{"Sample",
                                           {required("format", &Sample::format, text_kind),
                                            required("version", &Sample::version, u32_kind),
                                            required("name", &Sample::name, text_kind),
                                            optional("size", &Sample::size, f64_kind)},
                                           &Sample::extra};
    return shape;
}

// Takes versions 1 and 2 only, and refuses a member given twice.
constexpr DocumentRules kStrict{
    .envelope = {.format = "brennock.sample",
                 .highest = 2,
                 .lowest = 1,
                 .other_kind = "other",
                 .no_version = "no version",
                 .newer = "newer {version}{writer}"},
    .not_json = "no JSON: {fault}",
    .repeated_key = "twice: {key}",
    .unreadable = "unreadable: {fault}",
};

// Looks for other keys than the strict rules, lets the version be absent and has no words for a
// repeat, so one input tries both ways of reading.
constexpr DocumentRules kLenient{
    .envelope = {.format = "brennock.sample",
                 .highest = 2,
                 .other_kind = "other",
                 .newer = "newer",
                 .format_key = "schema",
                 .version_key = "schema_version",
                 .version_required = false},
    .not_json = "no JSON",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Built from the view's length, so zero bytes in the input are kept.
    const std::string marked = "\xEF\xBB\xBF" + std::string(bytes);
    for (const DocumentRules* rules : {&kStrict, &kLenient}) {
        auto doc = read_document_value(bytes, *rules);
        auto again = read_document_value(marked, *rules);
        if (bool(doc) != bool(again)) std::abort();
        if (!doc) {
            // The refusals must match to the letter, so a place named in one may not shift by the
            // mark's three bytes.
            if (doc.error() != again.error()) std::abort();
            continue;
        }
        if (!names_format(*doc, rules->envelope.format, rules->envelope.format_key)) std::abort();
        const auto version = doc->find(rules->envelope.version_key);
        // False for a missing, negative, fractional or quoted version. The lenient rules may take
        // such a document, so the bound below is checked only for an unsigned number: 3 aborts, 2
        // passes.
        const bool whole = version != doc->end() && version->is_number_unsigned();
        if (rules->envelope.version_required && !whole) std::abort();
        if (whole && version->get<uint64_t>() > rules->envelope.highest) std::abort();
        std::vector<std::string> repeated;
        // The document was taken above, so the same bytes must parse again, this time listing
        // repeated outermost members. Only a repeat of the version's key aborts here.
        if (!parse_json(bytes, repeated, RepeatsNoted::outermost)) std::abort();
        for (const std::string& pointer : repeated)
            if (pointer == pointer_within("", rules->envelope.version_key)) std::abort();
    }
    if (auto sample = read_document(bytes, kStrict, sample_shape())) {
        // The first reading may refuse the input, but once it gives a record, its written form
        // must be taken under the same rules.
        auto back = read_document(to_compact(write_record(sample_shape(), *sample)), kStrict, sample_shape());
        if (!back || !(*back == *sample)) std::abort();
    }
    return 0;
}
