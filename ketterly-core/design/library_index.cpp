/*
 * Gathers design names from the shared index: the envelope reader checks the document's format,
 * the record is read leniently, and its entries are folded into a map from id to name. Nothing
 * here reports an error, so an empty map may mean a missing file, another kind of document or an
 * index without usable entries.
 */
#include "design/library_index.hpp"

#include <optional>
#include <vector>

#include "json/document_envelope.hpp"
#include "json/record.hpp"
#include "support/read_file.hpp"

namespace ketterly {
namespace {

// What the index tells of one design; its other members are not looked at.
struct IndexedDesign {
    std::optional<std::string> id;
    std::string name;
};

struct LibraryIndex {
    std::vector<IndexedDesign> motors;
};

// Neither member is required, so an entry lacking one still reads and is sorted out by the loop
// below.
const RecordShape<IndexedDesign>& indexed_design_shape() {
    static const RecordShape<IndexedDesign> shape{
        "IndexEntry",
        {optional("id", &IndexedDesign::id, text_kind), defaulted("name", &IndexedDesign::name, text_kind)}};
    return shape;
}

const RecordShape<LibraryIndex>& library_index_shape() {
    static const RecordShape<LibraryIndex> shape{
        "MotorIndex", {defaulted("motors", &LibraryIndex::motors, list_of(record_of(indexed_design_shape())))}};
    return shape;
}

}  // namespace

std::map<std::string, std::string> library_index_names(std::string_view bytes) {
    static constexpr DocumentRules rules = any_version_of(kLibraryIndexFormat);
    const auto read = read_document_leniently(bytes, rules, library_index_shape());
    std::map<std::string, std::string> names;
    if (!read.verdict) return names;
    // emplace leaves an existing id alone, so the first entry wins. Empty names must be skipped
    // before it, or "" would claim the id and hide a later "Beta".
    for (const IndexedDesign& design : read.record.motors)
        if (design.id && !design.name.empty()) names.emplace(*design.id, design.name);
    return names;
}

std::map<std::string, std::string> read_library_index_names(const std::filesystem::path& motors) {
    auto bytes = read_whole_file(motors / kLibraryIndexFile);
    if (!bytes) return {};
    return library_index_names(*bytes);
}

}  // namespace ketterly
