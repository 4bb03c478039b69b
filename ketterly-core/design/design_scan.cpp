#include "design/design_scan.hpp"

#include <string>
#include <system_error>

#include "design/design_file.hpp"
#include "design/motor_json.hpp"
#include "support/read_file.hpp"
#include "support/text.hpp"

namespace ketterly {
namespace {

bool has_design_extension(const std::filesystem::path& path) {
    // extension() leaves out names that only begin with a point, and "..".
    const std::string ext = path.filename().extension().string();
    return ext.size() == 4 && ext[0] == '.' && equals_ignoring_ascii_case(std::string_view(ext).substr(1), "kty");
}

// The motor of one candidate file, when it has one that reads.
std::optional<Motor> motor_of_file(const std::filesystem::path& path) {
    auto text = read_whole_file(path, kMaxDesignFileBytes);
    if (!text) return std::nullopt;
    // Parsed as the design-file reader parses, so a file it opens is never
    // missed here (a leading byte-order mark included).
    auto doc = parse_design_text(*text);
    if (!doc || !doc->is_object()) return std::nullopt;
    const auto member = doc->find("motor");
    if (member == doc->end()) return std::nullopt;
    auto motor = read_motor(*member);
    if (!motor) return std::nullopt;
    return std::move(*motor);
}

}  // namespace

std::optional<Motor> find_design_by_id(std::filesystem::directory_iterator& listing, std::string_view wanted_id) {
    const std::filesystem::directory_iterator end;
    while (listing != end) {
        const std::filesystem::path path = listing->path();
        std::error_code ec;
        listing.increment(ec);
        if (ec) listing = end;  // the listing cannot go on; what was examined stands
        if (!has_design_extension(path)) continue;
        auto motor = motor_of_file(path);
        if (motor && motor->id && *motor->id == wanted_id) return motor;
    }
    return std::nullopt;
}

}  // namespace ketterly
