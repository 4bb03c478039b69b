#include "library/propellant_revisions.hpp"

#include "files/file_names.hpp"
#include "files/read_file.hpp"
#include "propellant/propellant_document.hpp"

namespace ketterly {

std::map<std::string, std::uint32_t> newest_propellant_revisions(const std::filesystem::path& folder) {
    std::map<std::string, std::uint32_t> newest;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return newest;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!has_extension(it->path().filename().string(), "bkprop")) continue;
        auto bytes = read_whole_file(it->path());
        if (!bytes) continue;
        auto propellant = parse_propellant(*bytes);
        if (!propellant || !propellant->id || !propellant->revision) continue;
        auto [slot, added] = newest.emplace(*propellant->id, *propellant->revision);
        if (!added && *propellant->revision > slot->second) slot->second = *propellant->revision;
    }
    return newest;
}

void mark_propellants_behind(DesignListing& listing, const std::map<std::string, std::uint32_t>& newest) {
    for (auto& e : listing.entries) {
        if (!e.propellant_id) continue;
        auto found = newest.find(*e.propellant_id);
        if (found == newest.end()) continue;
        if (e.propellant_revision.value_or(0) < found->second) e.propellant_behind = found->second;
    }
}

}  // namespace ketterly
