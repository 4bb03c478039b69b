/*
 * Reduces the propellant library to the highest revision per id, then compares that map with the
 * propellant each listed design names.
 */
#include "library/propellant_revisions.hpp"

#include "propellant_library/library_folder.hpp"

namespace ketterly {

std::map<std::string, std::uint32_t> newest_propellant_revisions(const std::filesystem::path& folder) {
    std::map<std::string, std::uint32_t> newest;
    for (const auto& e : list_propellant_library(folder).entries) {
        const Propellant& propellant = e.propellant;
        if (!propellant.id || !propellant.revision) continue;
        auto [slot, added] = newest.emplace(*propellant.id, *propellant.revision);
        // emplace leaves an existing slot alone, so repeated ids need this step: revisions 2, 5, 3
        // store 2, rise to 5 and stay there.
        if (!added && *propellant.revision > slot->second) slot->second = *propellant.revision;
    }
    return newest;
}

void mark_propellants_behind(DesignListing& listing, const std::map<std::string, std::uint32_t>& newest) {
    for (auto& e : listing.entries) {
        if (!e.propellant_id) continue;
        auto found = newest.find(*e.propellant_id);
        if (found == newest.end()) continue;
        // An equal or higher revision in the design leaves the entry unmarked.
        if (e.propellant_revision.value_or(0) < found->second) e.propellant_behind = found->second;
    }
}

}  // namespace ketterly
