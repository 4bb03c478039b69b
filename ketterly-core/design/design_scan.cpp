#include "design/design_scan.hpp"

#include <algorithm>
#include <string>

#include "design/design_file.hpp"
#include "design/motor_json.hpp"
#include "json/document_envelope.hpp"
#include "json/record.hpp"
#include "support/folder_listing.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {
namespace {

bool has_design_extension(const std::filesystem::path& path) {
    // extension() leaves out names that only begin with a point, and "..".
    const std::string ext = path.filename().extension().string();
    return ext.size() == 4 && ext[0] == '.' && equals_ignoring_ascii_case(std::string_view(ext).substr(1), "kty");
}

// What the scan reads of a file: a motor that reads, whatever else the file
// holds or says of itself.
struct ScannedFile {
    std::optional<Motor> motor;
};

const RecordShape<ScannedFile>& scanned_file_shape() {
    static const RecordShape<ScannedFile> shape{
        "ScannedFile", {optional("motor", &ScannedFile::motor, kind_of(read_motor, write_motor))}};
    return shape;
}

// The motor of one candidate file, when it has one that reads.
std::optional<Motor> motor_of_file(const std::filesystem::path& path) {
    auto text = read_whole_file(path, kMaxDesignFileBytes);
    if (!text) return std::nullopt;
    // Read by the design-file reader's road, so a file it opens is never
    // missed here (a leading byte-order mark included).
    return read_document_leniently(*text, any_json_text, scanned_file_shape()).record.motor;
}

std::vector<Motor> scan_designs(const std::filesystem::path& folder, const std::vector<std::string>& wanted_ids,
                                bool own_files_only) {
    std::vector<Motor> found;
    if (wanted_ids.empty()) return found;
    auto entries = list_folder(folder);
    if (!entries) return found;
    for (const FolderEntry& entry : *entries) {
        if (!has_design_extension(entry.name)) continue;
        if (own_files_only && !entry.is_plain_file()) continue;
        auto motor = motor_of_file(folder / entry.name);
        if (motor && motor->id && std::find(wanted_ids.begin(), wanted_ids.end(), *motor->id) != wanted_ids.end())
            found.push_back(std::move(*motor));
    }
    return found;
}

}  // namespace

std::vector<Motor> designs_with_ids(const std::filesystem::path& folder, const std::vector<std::string>& wanted_ids) {
    return scan_designs(folder, wanted_ids, false);
}

std::vector<Motor> own_designs_with_id(const std::filesystem::path& folder, std::string_view wanted_id) {
    return scan_designs(folder, {std::string(wanted_id)}, true);
}

}  // namespace ketterly
